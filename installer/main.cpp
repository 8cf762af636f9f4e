#include "maininstaller.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vokaru_Installer"));
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
