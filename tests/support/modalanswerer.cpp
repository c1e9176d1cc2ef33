/*
 * Answers modal boxes from a timer instead of from the test's own calls, because a box shown with
 * exec() holds the test until something closes it. Queued answers wait in m_answers, and each tick
 * of poll() looks at the active modal widget, records it once and tries the oldest answer on it.
 * An answer leaves the queue only when it was used.
 */
#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QProgressDialog>

namespace mirabel::test {

ModalAnswerer::ModalAnswerer(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start(20);
}

void ModalAnswerer::answer(const QString &buttonText)
{
    m_answers.append({buttonText, QMessageBox::NoButton});
}

void ModalAnswerer::answer(QMessageBox::StandardButton button)
{
    m_answers.append({QString(), button});
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;

    // Ticks find the same box again until it closes, so the pointer keeps it from being recorded
    // twice.
    if (modal != m_lastSeen) {
        m_lastSeen = modal;
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            m_seen.append({box->windowTitle(), box->text()});
        else if (auto *progress = qobject_cast<QProgressDialog *>(modal))
            m_seen.append({progress->windowTitle(), progress->labelText()});
        else
            m_seen.append({modal->windowTitle(), QString()});
    }
    if (m_answers.isEmpty())
        return;

    const Answer next = m_answers.first();
    bool answered = false;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        answered = answerMessageBox(box, next);
    } else if (auto *progress = qobject_cast<QProgressDialog *>(modal)) {
        // An answer queued as a standard button has an empty text, so it stays queued while a
        // progress dialog is up.
        if (next.text == QLatin1String("Cancel")) {
            progress->cancel();
            answered = true;
        }
    }
    if (answered) {
        m_answers.removeFirst();
        // Forgotten so that the next box is recorded even if it is created at the same address.
        m_lastSeen = nullptr;
    }
}

bool ModalAnswerer::answerMessageBox(QMessageBox *box, const Answer &answer)
{
    QAbstractButton *target = nullptr;
    if (answer.standard != QMessageBox::NoButton) {
        target = box->button(answer.standard);
    } else {
        for (QAbstractButton *button : box->buttons()) {
            // The mnemonic mark is dropped first: "&Yes" matches "Yes".
            if (button->text().remove(QLatin1Char('&')) == answer.text) {
                target = button;
                break;
            }
        }
    }
    // False keeps the answer queued, and the next tick tries it again.
    if (!target)
        return false;
    if (m_tickCheckBox && box->checkBox())
        box->checkBox()->setChecked(true);
    target->click();
    return true;
}

} // namespace mirabel::test
