#include "widgets/axisletter.h"

#include <QEvent>
#include <QFrame>
#include <QLineEdit>

namespace {

constexpr double letterScale = 0.8;
constexpr int gap = 3;

} // namespace

AxisLetter::AxisLetter(const QString &letter, QWidget *box)
    : QLabel(letter, box)
{
    setObjectName(QStringLiteral("lbl") + box->objectName().mid(3));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont small = box->font();
    small.setBold(true);
    small.setPointSizeF(qMax(6.0, small.pointSizeF() * letterScale));
    setFont(small);
    // Dimmer than the value, so the letter reads as its caption.
    setForegroundRole(QPalette::Dark);
    adjustSize();
    if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        const QMargins margins = edit->textMargins();
        edit->setTextMargins(margins.left() + width() + gap, margins.top(), margins.right(), margins.bottom());
    }
    box->installEventFilter(this);
    place();
}

bool AxisLetter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

// A line edit's letter sits on its text's line; a display's in its top corner, above the
// digits' middle.
void AxisLetter::place()
{
    const auto *box = parentWidget();
    const auto *frame = qobject_cast<const QFrame *>(box);
    const int inset = (frame ? frame->frameWidth() : 1) + gap;
    const int top = qobject_cast<const QLineEdit *>(box) ? (box->height() - height()) / 2 : inset - 1;
    move(inset + gap, top);
}
