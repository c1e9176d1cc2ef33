#pragma once

#include "probing/probingsequence.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The probing dialog: the workflow and its parameters, the planned moves in words before
// Start, and the outcome. It decides nothing about the controller; the window does.
class ProbingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ProbingDialog(QWidget *parent = nullptr);

    Probing::Parameters parameters() const;
    void setParameters(const Probing::Parameters &parameters);

    // While a sequence runs, Start is off and Stop on, and the parameters are frozen.
    void setRunning(bool running);
    void showStatus(const QString &text);
    void showResult(const QString &text);
    void setZeroAvailable(bool available);

signals:
    void startRequested();
    void stopRequested();
    void setZeroRequested();

private:
    QDoubleSpinBox *addNumber(const char *name, const QString &label, double low, double high, double value);
    void showSides();
    void showPreview();

    QComboBox *m_workflow = nullptr;
    QComboBox *m_side = nullptr;
    QCheckBox *m_top = nullptr;
    QDoubleSpinBox *m_tipDiameter = nullptr;
    QDoubleSpinBox *m_plateThickness = nullptr;
    QDoubleSpinBox *m_search = nullptr;
    QDoubleSpinBox *m_fastFeed = nullptr;
    QDoubleSpinBox *m_slowFeed = nullptr;
    QDoubleSpinBox *m_retract = nullptr;
    QDoubleSpinBox *m_size = nullptr;
    QDoubleSpinBox *m_depth = nullptr;
    QPlainTextEdit *m_preview = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_result = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_setZero = nullptr;
    QFormLayout *m_form = nullptr;
    QWidget *m_parametersBox = nullptr;
};
