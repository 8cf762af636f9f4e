#include "randomsource.h"
#include "tform1.h"
#include "ttsspeaker.h"
#include "uiports.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    QtUiPorts ui;
    speech::TtsSpeaker speaker;
    quiz::ClockRandom random;
    Program program;
    TForm1 Form1(QCoreApplication::applicationDirPath(), program, Seams { ui, speaker, random });
    ui.setWindow(&Form1);
    Form1.show();
    // Without a window manager (a bare X server) nothing else would activate it.
    Form1.activateWindow();
    return app.exec();
}
