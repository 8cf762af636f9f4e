// speechmeasure: measurements of speech as the learner hears it, on the silent sound
// server's sink (its monitor recorded with parec). Run through scripts/measure-speech.sh.
//
//   speechmeasure texts DATA_DIR [SHARD COUNT]  speak every text of the word lists and
//                                               the fixed texts; report the failures
//   speechmeasure kanji DATA_DIR                Japanese texts that keep a kanji after
//                                               their reading
//   speechmeasure onset COMMAND [ARG...]        seconds from starting COMMAND to its
//                                               first sound
//   speechmeasure startup COMMAND [ARG...]      seconds from starting COMMAND to its end
//   speechmeasure window                        a bare Qt window: ends once shown
//   speechmeasure answer PROGRAM_DIR [COUNT]    answer COUNT questions by key; seconds
//                                               from each key to the next word heard
//   speechmeasure click PROGRAM_DIR [COUNT]     click the word asked, COUNT questions;
//                                               seconds from each click to its sound
//   speechmeasure synth DATA_DIR                synthesize every text as the default
//                                               speaker does, without playing it;
//                                               report the failures and silent texts
//
// The in-process voices are looked for beside this program: run a copy of it placed in
// a program folder.
#include "localspeaker.h"
#include "makespeaker.h"
#include "randomsource.h"
#include "speechchoice.h"
#include "tform1.h"
#include "uiports.h"
#include "voices/fliteengine.h"
#include "voices/openjtalkanalysis.h"
#include "voices/openjtalklibengine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTextStream>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

QTextStream out(stdout);

QElapsedTimer &monotonic()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}

double now()
{
    return monotonic().nsecsElapsed() / 1e9;
}

// The source that records the silent sink: VOKARU_MEASURE_SOURCE, or null.monitor.
QString monitor()
{
    const QString source = qEnvironmentVariable("VOKARU_MEASURE_SOURCE");
    return source.isEmpty() ? QStringLiteral("null.monitor") : source;
}

// Stretches of sound on the silent sink, timed on arrival: a stretch ends after
// 250 ms below the noise floor.
class SoundWatch
{
public:
    struct Stretch
    {
        double start = 0;
        double end = 0;
    };

    SoundWatch()
    {
        QObject::connect(&parec_, &QProcess::readyReadStandardOutput, [this] { read(); });
        parec_.start(QStringLiteral("parec"),
            { QStringLiteral("--device=") + monitor(), QStringLiteral("--raw"),
                QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(rate),
                QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10") });
        if (!parec_.waitForStarted(5000)) {
            std::fputs("parec does not start\n", stderr);
            std::exit(2);
        }
    }
    ~SoundWatch()
    {
        parec_.kill();
        parec_.waitForFinished();
    }

    const QList<Stretch> &stretches() const { return stretches_; }
    bool sounding() const { return sounding_; }

private:
    static constexpr int rate = 16000;
    static constexpr int threshold = 300; // of 32767: well above the silent sink's zeros
    static constexpr double gap = 0.25;

    void read()
    {
        const double arrival = now();
        buffer_ += parec_.readAllStandardOutput();
        const qsizetype samples = buffer_.size() / 2;
        const auto *data = reinterpret_cast<const qint16 *>(buffer_.constData());
        for (qsizetype i = 0; i < samples; ++i) {
            const double t = arrival - double(samples - i) / rate;
            if (std::abs(int(data[i])) > threshold) {
                if (!sounding_)
                    stretches_.append({ t, t });
                sounding_ = true;
                stretches_.last().end = t;
            } else if (sounding_ && t - stretches_.last().end > gap) {
                sounding_ = false;
            }
        }
        buffer_.remove(0, samples * 2);
    }

    QProcess parec_;
    QByteArray buffer_;
    QList<Stretch> stretches_;
    bool sounding_ = false;
};

// Runs the event loop until done() holds or seconds have passed.
bool waitFor(const std::function<bool()> &done, double seconds)
{
    const double end = now() + seconds;
    while (!done() && now() < end)
        QTest::qWait(5);
    return done();
}

struct Text
{
    QString text;
    QString where;
};

// Both columns of every list in dataDir (UTF-8, "English,Japanese,flag" a line), then
// the texts the program itself speaks.
QList<Text> allTexts(const QString &dataDir)
{
    QList<Text> texts;
    const QDir dir(dataDir);
    for (const QString &name :
        dir.entryList({ QStringLiteral("*.txt") }, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        int line = 0;
        for (const QByteArray &raw : file.readAll().split('\n')) {
            ++line;
            const QString text = QString::fromUtf8(raw).trimmed();
            const qsizetype first = text.indexOf(u',');
            const qsizetype last = text.lastIndexOf(u',');
            if (first < 0 || last <= first)
                continue;
            const QString where = QStringLiteral("%1:%2").arg(name).arg(line);
            texts.append({ text.left(first), where });
            texts.append({ text.mid(first + 1, last - first - 1), where });
        }
    }
    for (const QString &fixed : { QStringLiteral("どの学年の単語テストをしますか？"),
             QStringLiteral("どの学年の単語を表示しますか？"), QStringLiteral("Good!!"),
             QStringLiteral("Bad!!") })
        texts.append({ fixed, QStringLiteral("fixed") });
    return texts;
}

bool holdsKanji(const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF)
            || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3134F) || c == U'々')
            return true;
    }
    return false;
}

int speakTexts(const QString &dataDir, int shard, int count)
{
    const QList<Text> texts = allTexts(dataDir);
    const std::unique_ptr<speech::Speaker> speaker = speech::makeSpeaker();
    speaker->prepare();
    int spoken = 0;
    int failed = 0;
    for (qsizetype i = shard; i < texts.size(); i += count) {
        try {
            speaker->SpeakToMe(texts[i].text);
        } catch (const speech::SpeechError &error) {
            ++failed;
            out << "FAILED " << texts[i].where << ' ' << texts[i].text << ": " << error.message()
                << '\n';
            out.flush();
        }
        ++spoken;
    }
    out << "texts " << spoken << " failed " << failed << '\n';
    return failed ? 1 : 0;
}

int kanjiLeft(const QString &dataDir)
{
    int japanese = 0;
    int left = 0;
    for (const Text &text : allTexts(dataDir)) {
        if (!speech::isJapaneseText(text.text))
            continue;
        ++japanese;
        const QString reading = speech::kanaReading(text.text);
        if (holdsKanji(reading)) {
            ++left;
            out << "KANJI " << text.where << ' ' << text.text << " -> " << reading << '\n';
        }
    }
    out << "japanese texts " << japanese << " with kanji left " << left << '\n';
    return 0;
}

int onset(const QStringList &command)
{
    SoundWatch watch;
    QTest::qWait(500);
    const qsizetype before = watch.stretches().size();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    const double start = now();
    process.start(command.first(), command.mid(1));
    const bool heard = waitFor([&] { return watch.stretches().size() > before; }, 60);
    if (heard)
        out << QString::number(watch.stretches().at(before).start - start, 'f', 3) << '\n';
    else
        out << "no sound\n";
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished();
    return heard ? 0 : 1;
}

int startup(const QStringList &command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    const double start = now();
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(60'000))
        return 1;
    out << QString::number(now() - start, 'f', 3) << '\n';
    return 0;
}

class BareWindow : public QWidget
{
protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return QWidget::event(event);
    }
};

int bareWindow()
{
    BareWindow window;
    window.resize(640, 480);
    window.show();
    window.activateWindow();
    return QApplication::exec();
}

// The speaker as main() makes it.
std::unique_ptr<speech::Speaker> programSpeaker()
{
    auto speaker = speech::makeSpeaker({ TForm1::testPrompt, QStringLiteral("Good!!"),
        QStringLiteral("Bad!!"), TForm1::displayPrompt });
    speaker->setWaitFlags(QEventLoop::AllEvents);
    return speaker;
}

// A sink that plays nothing, for synthesis alone; it counts the sounds that were silent.
class NullSink : public speech::SoundSink
{
public:
    QString name() const override { return QStringLiteral("null"); }
    void play(const speech::Pcm &pcm, const std::function<void()> &started,
        const std::atomic<bool> &) override
    {
        lastLength = pcm.duration();
        started();
    }
    std::chrono::milliseconds lastLength {};
};

int synthesizeTexts(const QString &dataDir)
{
    auto sinkOwned = std::make_unique<NullSink>();
    NullSink &sink = *sinkOwned;
    speech::LocalSpeaker speaker(std::make_unique<speech::FliteEngine>(),
        std::make_unique<speech::OpenJTalkLibEngine>(), std::move(sinkOwned));
    int done = 0;
    int failed = 0;
    int silent = 0;
    const double start = now();
    for (const Text &text : allTexts(dataDir)) {
        sink.lastLength = std::chrono::milliseconds(-1);
        try {
            speaker.SpeakToMe(text.text);
            if (sink.lastLength < std::chrono::milliseconds(100)) {
                ++silent;
                out << "SILENT " << text.where << ' ' << text.text << '\n';
            }
        } catch (const speech::SpeechError &error) {
            ++failed;
            out << "FAILED " << text.where << ' ' << text.text << ": " << error.message() << '\n';
        }
        ++done;
        out.flush();
    }
    out << "texts " << done << " failed " << failed << " silent " << silent << " in "
        << QString::number(now() - start, 'f', 1) << " s\n";
    return failed || silent ? 1 : 0;
}

int clickWord(const QString &programDir, int count)
{
    SoundWatch watch;
    QtUiPorts ui;
    const std::unique_ptr<speech::Speaker> speaker = programSpeaker();
    quiz::ClockRandom random;
    Program program;
    TForm1 form(programDir, program, Seams { ui, *speaker, random });
    speaker->prepare();
    ui.setWindow(&form);
    form.show();
    form.activateWindow();
    const auto quiet = [&] { return !watch.stretches().isEmpty() && !watch.sounding(); };
    waitFor(quiet, 30);
    QTest::keyClick(form.Edit1, Qt::Key_A);
    for (int i = 0; i < count; ++i) {
        // The word has been heard once as it was asked; the click repeats it.
        QTest::qWait(600);
        waitFor([&] { return !watch.sounding(); }, 30);
        QTest::qWait(300);
        const qsizetype before = watch.stretches().size();
        const double click = now();
        QTest::mouseClick(form.Label1, Qt::LeftButton, {}, QPoint(2, 2));
        if (waitFor([&] { return watch.stretches().size() > before; }, 10))
            out << QStringLiteral("click to sound %1 s (%2)\n")
                       .arg(watch.stretches().at(before).start - click, 0, 'f', 3)
                       .arg(form.Label1->text());
        else
            out << "not heard\n";
        out.flush();
        waitFor([&] { return !watch.sounding(); }, 30);
        QTest::keyClick(form.Edit1, Qt::Key_1);
    }
    out.flush();
    std::_Exit(0); // the window's handlers may still be on the stack
}

int answer(const QString &programDir, int count)
{
    SoundWatch watch;
    QtUiPorts ui;
    const std::unique_ptr<speech::Speaker> speaker = programSpeaker();
    quiz::ClockRandom random;
    Program program;
    TForm1 form(programDir, program, Seams { ui, *speaker, random });
    if (!program.state.onseiFLG) {
        std::fputs("speech is off in the program folder's settings\n", stderr);
        return 2;
    }
    speaker->prepare();
    ui.setWindow(&form);
    form.show();
    form.activateWindow();
    // The prompt, then a list by its letter: countdown, first word.
    waitFor([&] { return !watch.stretches().isEmpty() && !watch.sounding(); }, 30);
    QTest::keyClick(form.Edit1, Qt::Key_A);
    const int pauseMs = program.state.EJSWFlg ? 1000 : 2000;
    for (int i = 0; i < count; ++i) {
        QTest::qWait(400);
        const qsizetype before = watch.stretches().size();
        const double key = now();
        QTest::keyClick(form.Edit1, Qt::Key_1);
        QTest::qWait(400);
        const auto &s = watch.stretches();
        if (s.size() < before + 2) {
            out << "not heard\n";
            continue;
        }
        const SoundWatch::Stretch verdict = s[before];
        qsizetype next = before + 1;
        while (next < s.size() && s[next].start < verdict.end + pauseMs / 2000.0)
            ++next;
        if (next == s.size()) {
            out << "next word not heard\n";
            continue;
        }
        const double total = s[next].start - key;
        const double verdictLength = verdict.end - verdict.start;
        out << QStringLiteral(
            "key to next word %1 s, verdict heard %2 s, pause %3 s, beyond: %4 s (key to "
            "verdict heard %5 s, verdict end to next word less the pause %6 s)\n")
                   .arg(total, 0, 'f', 3)
                   .arg(verdictLength, 0, 'f', 3)
                   .arg(pauseMs / 1000.0, 0, 'f', 3)
                   .arg(total - verdictLength - pauseMs / 1000.0, 0, 'f', 3)
                   .arg(verdict.start - key, 0, 'f', 3)
                   .arg(s[next].start - verdict.end - pauseMs / 1000.0, 0, 'f', 3);
        out.flush();
    }
    out.flush();
    std::_Exit(0); // the window's handlers may still be on the stack
}

} // namespace

int main(int argc, char **argv)
{
    monotonic();
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    int status = 2;
    if (mode == u"texts" && args.size() >= 2)
        status = speakTexts(args[1], args.value(2, QStringLiteral("0")).toInt(),
            args.value(3, QStringLiteral("1")).toInt());
    else if (mode == u"kanji" && args.size() == 2)
        status = kanjiLeft(args[1]);
    else if (mode == u"onset" && args.size() >= 2)
        status = onset(args.mid(1));
    else if (mode == u"startup" && args.size() >= 2)
        status = startup(args.mid(1));
    else if (mode == u"window")
        status = bareWindow();
    else if (mode == u"answer" && args.size() >= 2)
        status = answer(args[1], args.value(2, QStringLiteral("5")).toInt());
    else if (mode == u"click" && args.size() >= 2)
        status = clickWord(args[1], args.value(2, QStringLiteral("5")).toInt());
    else if (mode == u"synth" && args.size() == 2)
        status = synthesizeTexts(args[1]);
    else
        std::fputs("usage: see the head of scripts/speechmeasure.cpp\n", stderr);
    out.flush();
    return status;
}
