#include "application.h"
#include "frmmain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setupApplication(app);

    int exitCode;
    {
        frmMain window;
        window.show();
        exitCode = app.exec();
    }
    return exitCode;
}
