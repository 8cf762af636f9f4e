// speechsay ENGINE TEXT...: speaks each TEXT in turn with one TtsSpeaker and prints a
// line per text, "spoken" or the error message. Exits 1 when any text failed.
#include "ttsspeaker.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: speechsay ENGINE TEXT...\n";
        return 2;
    }
    speech::TtsSpeaker speaker(args.at(1));
    QTextStream out(stdout);
    int status = 0;
    for (qsizetype i = 2; i < args.size(); ++i) {
        try {
            speaker.SpeakToMe(args.at(i));
            out << "spoken\n";
        } catch (const speech::SpeechError &error) {
            out << error.message() << '\n';
            status = 1;
        }
        out.flush();
    }
    return status;
}
