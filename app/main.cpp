#include "makespeaker.h"
#include "pluginfolder.h"
#include "randomsource.h"
#include "tform1.h"
#include "uiports.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    usePlatformPluginBesideProgram();
    QApplication app(argc, argv);

    QtUiPorts ui;
    const std::unique_ptr<speech::Speaker> speaker = speech::makeSpeaker();
    quiz::ClockRandom random;
    Program program;
    TForm1 Form1(QCoreApplication::applicationDirPath(), program, Seams { ui, *speaker, random });
    // The window's creation has read the settings: with speech on, the engine gets
    // ready while the window appears, so that the first prompt is heard at once.
    if (program.state.onseiFLG)
        speaker->prepare();
    ui.setWindow(&Form1);
    Form1.show();
    // Without a window manager (a bare X server) nothing else would activate it.
    Form1.activateWindow();
    return app.exec();
}
