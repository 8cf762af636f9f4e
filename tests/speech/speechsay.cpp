// speechsay ENGINE TEXT...: speaks each TEXT in turn with one speaker and prints a
// line per text, "spoken" or the error message. Exits 1 when any text failed.
// ENGINE is "speech-dispatcher" for the client library, or "local" for the voices in
// this process. "@kill-daemon-soon" kills it
// a second later instead, while the next text is spoken. The argument "@kill-daemon" kills the
// speech-dispatcher of $XDG_RUNTIME_DIR instead of speaking, and prints "killed";
// "@stop-daemon" and "@continue-daemon" stop and continue it (SIGSTOP, SIGCONT) and print
// "stopped" and "continued".
#include "makespeaker.h"

#ifdef VOKARU_HAVE_SPEECHD
#include "spdspeaker.h"
#endif

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/types.h>

namespace {

pid_t daemonPid()
{
    QFile pidFile(qEnvironmentVariable("XDG_RUNTIME_DIR")
        + QStringLiteral("/speech-dispatcher/pid/speech-dispatcher.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    return pidFile.readAll().trimmed().toInt();
}

bool signalDaemon(int signal)
{
    const pid_t pid = daemonPid();
    return pid > 0 && ::kill(pid, signal) == 0;
}

bool killDaemon()
{
    const pid_t pid = daemonPid();
    if (pid <= 0 || ::kill(pid, SIGKILL) != 0)
        return false;
    // Gone once it can no longer be signalled (init reaps it).
    return QTest::qWaitFor([pid] { return ::kill(pid, 0) != 0; }, 5000);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: speechsay ENGINE TEXT...\n";
        return 2;
    }
    std::unique_ptr<speech::Speaker> speaker;
#ifdef VOKARU_HAVE_SPEECHD
    if (args.at(1) == u"speech-dispatcher")
        speaker = std::make_unique<speech::SpdSpeaker>();
#endif
    if (args.at(1) == u"local" && qEnvironmentVariableIsEmpty("VOKARU_SPEECH"))
        speaker = speech::makeSpeaker();
    if (!speaker) {
        QTextStream(stderr) << "speechsay: no speaker " << args.at(1) << '\n';
        return 2;
    }
    QTextStream out(stdout);
    int status = 0;
    for (qsizetype i = 2; i < args.size(); ++i) {
        if (args.at(i) == u"@kill-daemon-soon") {
            QTimer::singleShot(std::chrono::seconds(1), [&out] {
                out << (killDaemon() ? "killed\n" : "not killed\n");
                out.flush();
            });
            continue;
        }
        if (args.at(i) == u"@stop-daemon" || args.at(i) == u"@continue-daemon") {
            const bool stop = args.at(i) == u"@stop-daemon";
            out << (signalDaemon(stop ? SIGSTOP : SIGCONT) ? (stop ? "stopped\n" : "continued\n")
                                                           : "not signalled\n");
            out.flush();
            continue;
        }
        if (args.at(i) == u"@kill-daemon") {
            out << (killDaemon() ? "killed\n" : "not killed\n");
            out.flush();
            continue;
        }
        try {
            speaker->SpeakToMe(args.at(i));
            out << "spoken\n";
        } catch (const speech::SpeechError &error) {
            out << error.message() << '\n';
            status = 1;
        }
        out.flush();
    }
    return status;
}
