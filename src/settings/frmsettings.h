#pragma once

#include "dialogue/manualcommands.h"

#include <QColor>
#include <QPair>
#include <QPointer>
#include <QVariant>
#include <QDialog>
#include <QStringList>

namespace Ui {
class frmSettings;
}

class QIntValidator;
class QProcess;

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

    // ---- Network
    // The network test runs one ping of the address and ends it after this long.
    static constexpr int networkTestTimeLimit = 4000;
    QString ipAddress() const;
    void setIpAddress(const QString &address);

    // ---- Sender
    bool ignoreErrors() const;
    void setIgnoreErrors(bool ignore);
    bool autoLine() const;
    void setAutoLine(bool autoLine);
    bool useM6() const;
    void setUseM6(bool use);
    bool useRotary() const;
    void setUseRotary(bool use);

    // ---- Machine
    // Never below minimumQueryStateTime, so the status query cannot spin.
    int queryStateTime() const;
    void setQueryStateTime(int milliseconds);
    static constexpr int minimumQueryStateTime = 20;
    // 0 millimetres, 1 inches.
    int units() const;
    void setUnits(int units);
    int rapidSpeed() const;
    void setRapidSpeed(int speed);
    int acceleration() const;
    void setAcceleration(int acceleration);
    int spindleSpeedMin() const;
    void setSpindleSpeedMin(int speed);
    int spindleSpeedMax() const;
    void setSpindleSpeedMax(int speed);
    int laserPowerMin() const;
    void setLaserPowerMin(int power);
    int laserPowerMax() const;
    void setLaserPowerMax(int power);

    // ---- Control
    QString touchCommand() const;
    void setTouchCommand(const QString &command);
    QString safePositionCommand() const;
    void setSafePositionCommand(const QString &command);
    bool moveOnRestore() const;
    void setMoveOnRestore(bool move);
    // 0 plane (XY), 1 space (XYZ).
    int restoreMode() const;
    void setRestoreMode(int mode);
    // How the zero buttons (and every other zeroing of the window) set the work zero.
    ManualCommands::ZeroingMethod zeroingMethod() const;
    void setZeroingMethod(ManualCommands::ZeroingMethod method);

    // ---- User commands, i = 0 … 3
    QString userCommands(int i) const;
    void setUserCommands(int i, const QString &commands);
    // The caption of user command button i; empty keeps its number.
    QString userCommandName(int i) const;
    void setUserCommandName(int i, const QString &name);

    // ---- Heightmap
    int heightmapProbingFeed() const;
    void setHeightmapProbingFeed(int feed);

    // ---- Parser
    double arcLength() const;
    void setArcLength(double length);
    double arcDegree() const;
    void setArcDegree(double degree);
    bool arcDegreeMode() const;
    void setArcDegreeMode(bool degreeMode);
    // The arc approximation in force: arcDegree() in degree mode, else arcLength().
    double arcPrecision() const;

    // ---- Visualizer
    double lineWidth() const;
    void setLineWidth(double width);
    int fps() const;
    void setFps(int fps);
    bool antialiasing() const;
    void setAntialiasing(bool antialiasing);
    bool msaa() const;
    void setMsaa(bool msaa);
    bool vsync() const;
    void setVsync(bool vsync);
    bool zBuffer() const;
    void setZBuffer(bool zBuffer);
    bool drawModeVectors() const;
    void setDrawModeVectors(bool vectors);
    bool simplify() const;
    void setSimplify(bool simplify);
    double simplifyPrecision() const;
    void setSimplifyPrecision(double precision);
    bool grayscaleSegments() const;
    void setGrayscaleSegments(bool grayscale);
    bool grayscaleSCode() const;
    void setGrayscaleSCode(bool byS);

    // ---- Tool model
    // 0 flat, 1 conic.
    int toolType() const;
    void setToolType(int type);
    double toolDiameter() const;
    void setToolDiameter(double diameter);
    double toolAngle() const;
    void setToolAngle(double angle);
    double toolLength() const;
    void setToolLength(double length);

    // ---- Console
    bool showProgramCommands() const;
    void setShowProgramCommands(bool show);
    bool showUICommands() const;
    void setShowUICommands(bool show);
    bool autoCompletion() const;
    void setAutoCompletion(bool complete);

    // ---- Panels
    bool panelUserCommandsVisible() const;
    void setPanelUserCommandsVisible(bool visible);
    bool panelHeightmapVisible() const;
    void setPanelHeightmapVisible(bool visible);
    bool panelSpindleVisible() const;
    void setPanelSpindleVisible(bool visible);
    bool panelOverridingVisible() const;
    void setPanelOverridingVisible(bool visible);
    bool panelJogVisible() const;
    void setPanelJogVisible(bool visible);

    // ---- Colours: name is a picker's object name without "clp" ("Tool", "ToolpathDrawn", ...)
    QColor colorByName(const QString &name) const;
    void setColorByName(const QString &name, const QColor &color);
    // The names of every colour picker, in page order.
    QStringList colorNames() const;

    // ---- Font
    int fontSize() const;
    void setFontSize(int size);

protected:
    void showEvent(QShowEvent *event) override;
    // Cancel, Escape and the close button: every field back to what it was at the opening.
    void reject() override;

private slots:
    void on_listCategories_currentRowChanged(int row);
    void on_cmdOK_clicked();
    void on_cmdCancel_clicked();
    void on_cmdDefaults_clicked();
    void on_btnTestNetwork_clicked();
    void on_cboToolType_currentIndexChanged(int index);
    void on_cboFontSize_currentTextChanged(const QString &text);
    void on_radDrawModeVectors_toggled(bool checked);
    void on_radDrawModeRaster_toggled(bool checked);
    void on_radGrayscaleS_toggled(bool checked);
    void on_radGrayscaleZ_toggled(bool checked);
    void onScrollBarValueChanged(int value);

private:
    void keepFieldValues();
    void restoreKeptFieldValues();

    QList<QPair<QPointer<QWidget>, QVariant>> keptFieldValues;   // taken when the dialog shows

    void makeEnablingLinks();
    void resetToDefaults();
    void finishNetworkTest(bool reached);
    void showInformation(const QString &text);
    void fillCategories();
    void fitCategoriesWidth();
    QWidget *categoryGroup(int row) const;

    Ui::frmSettings *ui;
    QIntValidator *typedNumberValidator;
    QProcess *networkTest = nullptr;   // the running ping, a child of the dialog
    bool scrollingToCategory = false;  // the page moves for the list, not the other way
};
