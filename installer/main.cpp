/*
 * Shows the installer window; the plugin setup precedes QApplication, whose constructor loads the
 * platform plugin.
 */
#include "maininstaller.h"
#include "pluginfolder.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    usePlatformPluginBesideProgram();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vokaru_Installer"));
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
