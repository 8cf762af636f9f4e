#include "makespeaker.h"
#include "pluginfolder.h"
#include "randomsource.h"
#include "singlerun.h"
#include "tform1.h"
#include "toolkittranslation.h"
#include "uiports.h"

#include <QApplication>

#include <clocale>

int main(int argc, char *argv[])
{
    // The C library's messages, the reasons in file errors among them, in the user's
    // language (QApplication does this on Unix as well; the program relies on it).
    std::setlocale(LC_ALL, "");
    usePlatformPluginBesideProgram();
    QApplication app(argc, argv);
    installToolkitTranslation();

    QtUiPorts ui;
    const QString programDir = QCoreApplication::applicationDirPath();
    SingleRun run(programDir);
    if (!run.acquire()) {
        ui.showError(SingleRun::alreadyRunning(programDir));
        return 1;
    }
    // The prompt heard first comes first; then the verdicts and the other prompt.
    const std::unique_ptr<speech::Speaker> speaker = speech::makeSpeaker({ TForm1::testPrompt,
        QStringLiteral("Good!!"), QStringLiteral("Bad!!"), TForm1::displayPrompt });
    // The window holds input during speech and pauses itself and lets a close request
    // through, which cancels speech and ends the program at once.
    speaker->setWaitFlags(QEventLoop::AllEvents);
    ui.setPauseFlags(QEventLoop::AllEvents);
    quiz::ClockRandom random;
    Program program;
    TForm1 Form1(programDir, program, Seams { ui, *speaker, random });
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
