// speechcost: what speech costs this process. Run through scripts/measure-speech.sh.
//
//   speechcost rtf DATA_DIR   every Japanese meaning of the word lists synthesized once by
//                             Open JTalk in this process, as spoken (its Japanese runs):
//                             the real-time factor (time to make / length of the sound),
//                             median, 90th percentile and worst, and how many texts took
//                             longer to make than to hear
//   speechcost label          a bare Qt window with a Japanese label, shown until it is
//                             ended: the floor for the program's memory at rest
//
// The voice is looked for beside this program: run a copy of it placed in a program
// folder.
#include "said/spokenform.h"
#include "voices/openjtalklibengine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

QStringList japaneseMeanings(const QString &dataDir)
{
    QStringList texts;
    for (const QFileInfo &info : QDir(dataDir).entryInfoList({ QStringLiteral("*.txt") })) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            const QString japanese = line.trimmed().section(u',', 1, -2);
            if (!japanese.isEmpty() && !texts.contains(japanese))
                texts << japanese;
        }
    }
    return texts;
}

int realTimeFactor(const QString &dataDir)
{
    speech::OpenJTalkLibEngine engine;
    engine.load();
    QList<double> factors;
    QString worst;
    double worstFactor = 0;
    for (const QString &text : japaneseMeanings(dataDir)) {
        QElapsedTimer timer;
        timer.start();
        double seconds = 0;
        for (const speech::SpokenRun &run : speech::spokenRuns(text)) {
            if (run.voice == speech::Voice::Japanese) {
                const speech::Pcm pcm = engine.synthesize(run.text);
                seconds += double(pcm.samples.size()) / pcm.rate;
            }
        }
        const double made = timer.nsecsElapsed() / 1e9;
        if (seconds == 0)
            continue;
        const double factor = made / seconds;
        factors << factor;
        if (factor > worstFactor) {
            worstFactor = factor;
            worst = text;
        }
    }
    if (factors.isEmpty())
        return 1;
    std::sort(factors.begin(), factors.end());
    const auto at = [&](double part) { return factors[qsizetype(part * (factors.size() - 1))]; };
    const auto slower
        = std::count_if(factors.cbegin(), factors.cend(), [](double f) { return f > 1; });
    QTextStream(stdout) << "texts " << factors.size() << ", real-time factor median "
                        << QString::number(at(0.5), 'f', 3) << ", 90th percentile "
                        << QString::number(at(0.9), 'f', 3) << ", worst "
                        << QString::number(worstFactor, 'f', 3) << " (" << worst
                        << "), slower than heard " << slower << '\n';
    return 0;
}

int labelWindow()
{
    QLabel label(QStringLiteral("どの学年の単語テストをしますか？"));
    label.resize(640, 480);
    label.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"rtf" && args.size() == 2)
        return realTimeFactor(args[1]);
    if (args.value(0) == u"label" && args.size() == 1)
        return labelWindow();
    std::fputs("usage: see the head of scripts/speechcost.cpp\n", stderr);
    return 2;
}
