/*
 * Builds the main window from its generated form, titles it and deletes the form.
 */
#include "frmmain.h"
#include "ui_frmmain.h"

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::frmMain)
{
    ui->setupUi(this);

    setWindowTitle(tr("Mirabel32_GRBL_HAL优化定制版") + tr("  版本:") + QStringLiteral("1.51"));
}

frmMain::~frmMain()
{
    delete ui;
}
