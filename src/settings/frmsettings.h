#pragma once

#include <QDialog>

namespace Ui {
class frmSettings;
}

// The settings dialog. Its widgets hold the current value of every option between the
// start-up read and the exit write of settings.ini, so each getter reads its widget at the
// moment of the call and an edit in the open dialog is seen by the next reader at once.
// One getter and one setter per settings key, named after the key.
class frmSettings : public QDialog
{
    Q_OBJECT

public:
    explicit frmSettings(QWidget *parent = nullptr);
    ~frmSettings() override;

    // The controller's address when settings.ini has none: a private address on the
    // machine's local network.
    static QString defaultIpAddress();

    // ---- Sender
    bool ignoreErrors() const;
    void setIgnoreErrors(bool ignore);
    bool useM6() const;
    void setUseM6(bool use);
    bool useRotary() const;
    void setUseRotary(bool use);

    // ---- Machine
    int queryStateTime() const;
    void setQueryStateTime(int milliseconds);
    // 0 millimetres, 1 inches.
    int units() const;
    void setUnits(int units);

    // ---- Parser
    int rapidSpeed() const;
    void setRapidSpeed(int speed);
    double arcLength() const;
    void setArcLength(double length);
    double arcDegree() const;
    void setArcDegree(double degree);
    bool arcDegreeMode() const;
    void setArcDegreeMode(bool degreeMode);
    // The arc approximation in force: arcDegree() in degree mode, else arcLength().
    double arcPrecision() const;

    // ---- Console
    bool showUICommands() const;
    void setShowUICommands(bool show);

    // ---- Network
    QString ipAddress() const;
    void setIpAddress(const QString &address);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_listCategories_currentRowChanged(int row);
    void on_cmdOK_clicked();
    void on_cmdCancel_clicked();
    void onScrollBarValueChanged(int value);

private:
    void fillCategories();
    QWidget *categoryGroup(int row) const;

    Ui::frmSettings *ui;
};
