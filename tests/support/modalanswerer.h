#pragma once

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace mirabel::test {

// Answers the modal boxes a test provokes, as an operator would: it watches for the active
// modal widget and clicks the next queued button on it. Message boxes and progress
// dialogs are answered in the order they appear; every box seen is recorded.
class ModalAnswerer : public QObject
{
public:
    struct Seen
    {
        QString title;
        QString text;
    };

    explicit ModalAnswerer(QObject *parent = nullptr);

    // Queue a click on the button whose text (without '&') is buttonText, or on a
    // progress dialog's cancel button when buttonText is "Cancel".
    void answer(const QString &buttonText);
    // Queue a click on a message box's standard button.
    void answer(QMessageBox::StandardButton button);
    // Tick the message box's check box (for example "Don't show again") before clicking.
    void tickCheckBox(bool ticked) { m_tickCheckBox = ticked; }

    int pendingAnswers() const { return m_answers.size(); }
    const QList<Seen> &seen() const { return m_seen; }

private:
    struct Answer
    {
        QString text;
        QMessageBox::StandardButton standard = QMessageBox::NoButton;
    };

    void poll();
    bool answerMessageBox(QMessageBox *box, const Answer &answer);

    QTimer m_timer;
    QList<Answer> m_answers;
    QList<Seen> m_seen;
    QWidget *m_lastSeen = nullptr;
    bool m_tickCheckBox = false;
};

} // namespace mirabel::test
