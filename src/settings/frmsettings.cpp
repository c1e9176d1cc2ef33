#include "frmsettings.h"
#include "ui_frmsettings.h"

#include <QGroupBox>
#include <QListWidgetItem>
#include <QRadioButton>
#include <QScrollBar>

frmSettings::frmSettings(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::frmSettings)
{
    ui->setupUi(this);
    // Every number field shows and takes "." whatever the system locale.
    setLocale(QLocale::c());
    fillCategories();
    connect(ui->scrollSettings->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &frmSettings::onScrollBarValueChanged);
    ui->txtIP->setInputMask(QStringLiteral("000.000.000.000"));
    connect(ui->radArcDegreeMode, &QRadioButton::toggled, ui->txtArcDegree, &QWidget::setEnabled);
}

frmSettings::~frmSettings()
{
    delete ui;
}

QString frmSettings::defaultIpAddress()
{
    return QStringLiteral("192.168.1.200");
}

// The page is as wide as its widest section, and dragging a section scrolls the page.
void frmSettings::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->scrollSettings->updateMinimumWidth();
}

// One category entry per section, in page order; the entry carries the section's name.
void frmSettings::fillCategories()
{
    const auto groups = ui->scrollAreaWidgetContents->findChildren<QGroupBox *>();
    for (QGroupBox *group : groups) {
        auto *item = new QListWidgetItem(group->title(), ui->listCategories);
        item->setData(Qt::UserRole, group->objectName());
    }
    if (ui->listCategories->count() > 0)
        ui->listCategories->item(0)->setSelected(true);
}

QWidget *frmSettings::categoryGroup(int row) const
{
    const QListWidgetItem *item = ui->listCategories->item(row);
    if (!item)
        return nullptr;
    return ui->scrollAreaWidgetContents->findChild<QGroupBox *>(item->data(Qt::UserRole).toString());
}

void frmSettings::on_listCategories_currentRowChanged(int row)
{
    if (QWidget *group = categoryGroup(row))
        ui->scrollSettings->ensureWidgetVisible(group, 50, 50);
}

// The first section whose top edge has come into view becomes the current category.
void frmSettings::onScrollBarValueChanged(int)
{
    for (int row = 0; row < ui->listCategories->count(); ++row) {
        QWidget *group = categoryGroup(row);
        if (!group)
            continue;
        const QRegion visible = group->visibleRegion();
        if (!visible.isEmpty() && visible.boundingRect().y() == 0) {
            const QSignalBlocker blocker(ui->listCategories);
            ui->listCategories->setCurrentRow(row);
            return;
        }
    }
}

void frmSettings::on_cmdOK_clicked()
{
    accept();
}

void frmSettings::on_cmdCancel_clicked()
{
    reject();
}

bool frmSettings::ignoreErrors() const
{
    return ui->chkIgnoreErrors->isChecked();
}

void frmSettings::setIgnoreErrors(bool ignore)
{
    ui->chkIgnoreErrors->setChecked(ignore);
}

bool frmSettings::useM6() const
{
    return ui->chkUseM6->isChecked();
}

void frmSettings::setUseM6(bool use)
{
    ui->chkUseM6->setChecked(use);
}

bool frmSettings::useRotary() const
{
    return ui->chkEnableRotaryAxis->isChecked();
}

void frmSettings::setUseRotary(bool use)
{
    ui->chkEnableRotaryAxis->setChecked(use);
}

int frmSettings::queryStateTime() const
{
    return ui->txtQueryStateTime->value();
}

void frmSettings::setQueryStateTime(int milliseconds)
{
    ui->txtQueryStateTime->setValue(milliseconds);
}

int frmSettings::units() const
{
    return ui->cboUnits->currentIndex();
}

void frmSettings::setUnits(int units)
{
    ui->cboUnits->setCurrentIndex(units);
}

int frmSettings::rapidSpeed() const
{
    return ui->txtRapidSpeed->value();
}

void frmSettings::setRapidSpeed(int speed)
{
    ui->txtRapidSpeed->setValue(speed);
}

double frmSettings::arcLength() const
{
    return ui->txtArcLength->value();
}

void frmSettings::setArcLength(double length)
{
    ui->txtArcLength->setValue(length);
}

double frmSettings::arcDegree() const
{
    return ui->txtArcDegree->value();
}

void frmSettings::setArcDegree(double degree)
{
    ui->txtArcDegree->setValue(degree);
}

bool frmSettings::arcDegreeMode() const
{
    return ui->radArcDegreeMode->isChecked();
}

// The two radio buttons share their parent, so checking one unchecks the other.
void frmSettings::setArcDegreeMode(bool degreeMode)
{
    (degreeMode ? ui->radArcDegreeMode : ui->radArcLengthMode)->setChecked(true);
}

double frmSettings::arcPrecision() const
{
    return arcDegreeMode() ? arcDegree() : arcLength();
}

bool frmSettings::showUICommands() const
{
    return ui->chkShowUICommands->isChecked();
}

void frmSettings::setShowUICommands(bool show)
{
    ui->chkShowUICommands->setChecked(show);
}

QString frmSettings::ipAddress() const
{
    return ui->txtIP->text();
}

void frmSettings::setIpAddress(const QString &address)
{
    ui->txtIP->setText(address);
}
