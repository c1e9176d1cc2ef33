#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QFileDialog;

namespace mirabel::test {

// Answers the window's open and save dialogs: a path is chosen and accepted, an empty
// answer cancels. Dialog titles are recorded. A dialog that does not close on its answer
// is cancelled after a while, so that the test fails instead of waiting for ever.
class FileDialogAnswerer : public QObject
{
public:
    FileDialogAnswerer();
    void answer(const QString &path) { m_answers << path; }
    const QStringList &titles() const { return m_titles; }
    int pendingAnswers() const { return m_answers.size(); }

private:
    void poll();

    QTimer m_timer;
    QStringList m_answers;
    QStringList m_titles;
    QPointer<QFileDialog> m_answered;
    QElapsedTimer m_sinceAnswer;
};

} // namespace mirabel::test
