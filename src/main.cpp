#include <QApplication>
#include <QStringList>

#include "mainwindow/frmMain.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Korvan"));
    QApplication::setApplicationName(QStringLiteral("Korvan"));
    // The shell has split and unquoted the path already: it is joined again.
    const QString commandLine = app.arguments().mid(1).join(QLatin1Char(' '));
    frmMain window(commandLine);
    window.show();
    return app.exec();
}
