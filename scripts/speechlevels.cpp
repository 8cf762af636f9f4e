// speechlevels: how loud the in-process voices are, and how long texts are spoken. Run
// through scripts/measure-speech.sh; the Japanese voice is looked for beside this program.
//
//   speechlevels levels DATA_DIR   every text of the word lists and the fixed texts,
//                                  synthesized once: peak and speech level of each piece
//                                  as the engines make it and as it is played, by kind
//   speechlevels say TEXT          speak TEXT with the program's speaker
//   speechlevels long KIND         time from the call to the first sound heard on the
//                                  silent sink, growth of the peak RSS and the time from
//                                  a cancel to silence, for a long text: KIND is word
//                                  (10,000 letters), english or japanese (100,000
//                                  characters)
#include "localspeaker.h"
#include "makespeaker.h"
#include "sound/pulsesink.h"
#include "speechchoice.h"
#include "voices/fliteengine.h"
#include "voices/openjtalklibengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Three separate modes, picked by the first argument, write their results to one shared text
// stream. The level figures come from real synthesis: the texts go through a speaker whose sink
// only stores the pieces, and each piece is then measured twice, raw and levelled, into statistics
// kept per kind. The long-text timing plays for real and hears itself through a recorder process,
// so call, cancel and sound are read off one clock. That recording only advances while the Qt
// event loop runs, which is why the timing code waits with QTest::qWait() and lets the speaker
// handle events while it speaks.
QTextStream out(stdout);

// Both columns of every list in dataDir, then the fixed texts, each with its kind.
QList<std::pair<QString, QString>> allTexts(const QString &dataDir)
{
    QList<std::pair<QString, QString>> texts;
    const QDir dir(dataDir);
    for (const QString &name :
        dir.entryList({ QStringLiteral("*.txt") }, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        // The list's own build file matches *.txt too and has to be left out by name.
        if (name == u"CMakeLists.txt" || !file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &raw : file.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            // The middle column runs from the first comma to the last, so commas inside a meaning
            // stay in it. For "apple,りんご,1" first is 5 and last is 9: left(5) gives "apple" and
            // mid(6, 3) gives "りんご".
            const qsizetype first = line.indexOf(u',');
            const qsizetype last = line.lastIndexOf(u',');
            // Drops blank lines and lines with fewer than two commas. An empty middle column still
            // passes and is added as an empty text.
            if (first < 0 || last <= first)
                continue;
            texts.append({ QStringLiteral("English"), line.left(first) });
            texts.append({ QStringLiteral("Japanese"), line.mid(first + 1, last - first - 1) });
        }
    }
    for (const QString &prompt : { QStringLiteral("どの学年の単語テストをしますか？"),
             QStringLiteral("どの学年の単語を表示しますか？") })
        texts.append({ QStringLiteral("prompt"), prompt });
    for (const QString &verdict : { QStringLiteral("Good!!"), QStringLiteral("Bad!!") })
        texts.append({ QStringLiteral("verdict"), verdict });
    return texts;
}

// Keeps each piece handed to it, unplayed.
class CaptureSink : public speech::SoundSink
{
public:
    QString name() const override { return QStringLiteral("capture"); }
    void play(const speech::Pcm &pcm, const std::function<void()> &started,
        const std::atomic<bool> &) override
    {
        // Copies the piece, as the reference is only known to be good during the call.
        pieces.push_back(pcm);
        started();
    }
    std::vector<speech::Pcm> pieces;
};

// Peak in dB relative to 32768: a largest sample of 16384 gives about -6.02. Silence gives -100,
// since the logarithm of zero is minus infinity. Widening to int first lets abs() take -32768.
double peakDb(const speech::Pcm &pcm)
{
    int peak = 0;
    for (const std::int16_t s : pcm.samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak ? 20 * std::log10(peak / 32768.0) : -100;
}

// Counts samples at either end of the 16-bit range; both -32767 and -32768 count as the negative
// end.
int fullScale(const speech::Pcm &pcm)
{
    return int(std::count_if(pcm.samples.begin(), pcm.samples.end(),
        [](std::int16_t s) { return s >= 32767 || s <= -32767; }));
}

// Running statistics for one kind of text: add() takes one piece at a time, summary() turns them
// into a line.
struct Figures
{
    QList<double> levels;
    double peak = -100;
    QString loudest;
    int over = 0; // pieces peaking above -1 dBFS
    int fullScaleSamples = 0;

    void add(const speech::Pcm &pcm, const QString &text)
    {
        // A piece at -100 or below adds no level and so is not in the piece count that summary()
        // prints, but its peak and full-scale samples are still counted.
        const double level = speech::speechLevel(pcm);
        if (level > -100)
            levels << level;
        const double p = peakDb(pcm);
        // Of equal peaks the first text keeps its place. Pure silence, at -100, never replaces the
        // starting value.
        if (p > peak) {
            peak = p;
            loudest = text;
        }
        // -1 dBFS is a sample value of about 29204.5, so a peak of 29205 or more counts.
        over += p > -1 ? 1 : 0;
        fullScaleSamples += fullScale(pcm);
    }
    // Sorts the levels in place, so this cannot be const; afterwards the front is the minimum and
    // the back the maximum.
    QString summary()
    {
        std::sort(levels.begin(), levels.end());
        // The index is cut down, not rounded: with 10 levels, 0.95 * 9 = 8.55 picks index 8. With
        // no levels it becomes 0, and value() then gives 0 instead of reading past the end.
        const auto at = [&](double q) { return levels.value(qsizetype(q * (levels.size() - 1))); };
        double sum = 0;
        for (const double l : levels)
            sum += l;
        return QStringLiteral("pieces %1, highest peak %2 dBFS (%3), above -1 dBFS %4, samples at "
                              "full scale %5; speech level median %6, 5th-95th %7..%8, min %9, "
                              "max %10 dBFS")
            .arg(levels.size())
            .arg(peak, 0, 'f', 2)
            .arg(loudest)
            .arg(over)
            .arg(fullScaleSamples)
            .arg(at(0.5), 0, 'f', 1)
            .arg(at(0.05), 0, 'f', 1)
            .arg(at(0.95), 0, 'f', 1)
            .arg(levels.isEmpty() ? 0 : levels.front(), 0, 'f', 1)
            .arg(levels.isEmpty() ? 0 : levels.back(), 0, 'f', 1);
    }
};

std::unique_ptr<speech::VoiceEngine> japaneseEngine()
{
    return std::make_unique<speech::OpenJTalkLibEngine>();
}

int levels(const QString &dataDir)
{
    auto sinkOwned = std::make_unique<CaptureSink>();
    // Taken before the sink moves into the speaker, which owns it from then on; the reference may
    // be used only while the speaker lives.
    CaptureSink &sink = *sinkOwned;
    // Synthesized as the engines make it; levelled here as the speaker levels each piece.
    speech::LocalSpeaker speaker(std::make_unique<speech::FliteEngine>(), japaneseEngine(),
        std::move(sinkOwned), {}, {}, { .adjust = false });
    // The maps print in key order, capitals first: English, Japanese, all, prompt, verdict.
    // Indexing a new kind creates its empty Figures.
    QMap<QString, Figures> before;
    QMap<QString, Figures> after;
    int failed = 0;
    for (const auto &[kind, text] : allTexts(dataDir)) {
        // Without this, pieces of earlier texts would be counted again under the current one.
        sink.pieces.clear();
        try {
            speaker.SpeakToMe(text);
        } catch (const speech::SpeechError &error) {
            // A failure does not end the run: it is counted for the exit status, and pieces
            // captured before the error are still measured below.
            ++failed;
            out << "FAILED " << text << ": " << error.message() << '\n';
        }
        for (const speech::Pcm &piece : sink.pieces) {
            before[kind].add(piece, text);
            after[kind].add(speech::levelled(piece, {}), text);
            before[QStringLiteral("all")].add(piece, text);
            after[QStringLiteral("all")].add(speech::levelled(piece, {}), text);
        }
    }
    for (auto *figures : { &before, &after }) {
        out << (figures == &before ? "As the engines make it:\n" : "As played (levelled):\n");
        for (auto it = figures->begin(); it != figures->end(); ++it)
            out << "  " << it.key() << ": " << it.value().summary() << '\n';
    }
    out << "failed " << failed << '\n';
    return failed ? 1 : 0;
}

int say(const QString &text)
{
    const std::unique_ptr<speech::Speaker> speaker = speech::makeSpeaker();
    try {
        speaker->SpeakToMe(text);
    } catch (const speech::SpeechError &error) {
        out << error.message() << '\n';
        return 1;
    }
    return 0;
}

// The peak resident set of this process so far, in KiB.
qint64 peakRss()
{
    // The kernel's high-water mark never falls as memory is freed, so a difference of two readings
    // shows only growth beyond the earlier peak. A failure gives -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmHWM:   123456 kB" is cut to "123456 kB", and its first word becomes
        // the number.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Records the silent sink's monitor; the time of the first and last loud sample heard.
class Listener
{
public:
    Listener()
    {
        const QString source = qEnvironmentVariable("VOKARU_MEASURE_SOURCE", "null.monitor");
        // The handler runs only when events are processed; a caller that blocks without an event
        // loop gets its samples late and stamped with the later time.
        QObject::connect(&parec_, &QProcess::readyReadStandardOutput, [this] { read(); });
        parec_.start(QStringLiteral("parec"),
            { QStringLiteral("--device=") + source, QStringLiteral("--raw"),
                QStringLiteral("--format=s16le"), QStringLiteral("--rate=16000"),
                QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10") });
        parec_.waitForStarted(5000);
        QTest::qWait(500);
        clock.start();
    }
    ~Listener()
    {
        parec_.kill();
        parec_.waitForFinished();
    }
    // Forgets the sounds heard so far but leaves the clock running, so times taken before and
    // after remain comparable.
    void reset()
    {
        first = -1;
        last = -1;
    }
    QElapsedTimer clock;
    // -1 stands for no loud sample since the last reset().
    double first = -1; // seconds on clock
    double last = -1;

private:
    void read()
    {
        // Taken before the data is read, as the moment at which the newest sample is assumed to
        // have arrived.
        const double arrival = clock.nsecsElapsed() / 1e9;
        buffer_ += parec_.readAllStandardOutput();
        const qsizetype n = buffer_.size() / 2;
        const auto *data = reinterpret_cast<const qint16 *>(buffer_.constData());
        for (qsizetype i = 0; i < n; ++i) {
            if (std::abs(int(data[i])) > 300) {
                // Counts back from the arrival at 16,000 samples a second: in a block of 1600, the
                // first sample is placed 0.1 s before it and the last 1/16000 s.
                const double t = arrival - double(n - i) / 16000;
                if (first < 0)
                    first = t;
                last = t;
            }
        }
        // Removes whole samples only. An odd last byte stays and is joined by its other half on
        // the next read; dropping it would shift all later samples by a byte.
        buffer_.remove(0, n * 2);
    }
    QProcess parec_;
    QByteArray buffer_;
};

QString longText(const QString &kind)
{
    // The fixed seed gives the same text on each run, so that runs can be compared.
    QRandomGenerator random(24);
    QString text;
    if (kind == u"word") {
        while (text.size() < 10'000)
            text += QChar(u'a' + random.bounded(26));
        return text;
    }
    // Any kind other than word and english gets the Japanese sentences.
    const QStringList sentences = kind == u"english"
        ? QStringList { QStringLiteral("The learner reads the word aloud and writes it down. "),
              QStringLiteral("Every answer is judged at once, and the next word follows. ") }
        : QStringList { QStringLiteral("学習者は単語を声に出して読み、書き留めます。"),
              QStringLiteral("答えはすぐに判定され、次の単語が続きます。") };
    while (text.size() < 100'000)
        text += sentences[random.bounded(int(sentences.size()))];
    // The loop can overshoot by part of a sentence; the cut makes the length exact, even in
    // mid-sentence.
    return text.left(100'000);
}

int longSpeech(const QString &kind)
{
    Listener listener;
    speech::LocalSpeaker speaker(std::make_unique<speech::FliteEngine>(), japaneseEngine(),
        std::make_unique<speech::PulseSink>());
    // SpeakToMe() has to let events through while it waits, or neither the recorder's output nor
    // the cancel timer would be handled in time.
    speaker.setWaitFlags(QEventLoop::AllEvents);
    speaker.prepare();
    const QString shortText
        = kind == u"japanese" ? QStringLiteral("学習者") : QStringLiteral("learner");
    // Speaks one text and returns two times in seconds: call to first loud sample, and cancel to
    // last. Called at 10.0, first heard at 10.35, cancelled at 18.0 and last heard at 18.12, it
    // returns 0.35 and 0.12. A -1 means there was nothing to measure.
    const auto onset = [&](const QString &text, int cancelAfterMs) {
        // Lets the tail of an earlier sound arrive before reset(), so it is not taken for the new
        // text's onset.
        QTest::qWait(1000);
        listener.reset();
        const double called = listener.clock.nsecsElapsed() / 1e9;
        double cancelled = -1;
        QTimer::singleShot(cancelAfterMs, [&] {
            cancelled = listener.clock.nsecsElapsed() / 1e9;
            speaker.cancel();
        });
        try {
            speaker.SpeakToMe(text);
        } catch (const speech::SpeechError &error) {
            out << "FAILED: " << error.message() << '\n';
        }
        // The recording lags behind the sound; this wait lets the last samples be read before
        // first and last are used.
        QTest::qWait(800);
        return std::tuple { listener.first < 0 ? -1 : listener.first - called,
            cancelled < 0 || listener.last < 0 ? -1 : listener.last - cancelled };
    };
    const auto [shortOnset, unused] = onset(shortText, 60'000);
    static_cast<void>(unused);
    // Read after the short text, so what the engine needed for that is already in the peak and the
    // growth is down to the long text.
    const qint64 rssBefore = peakRss();
    const QString text = longText(kind);
    const auto [longOnset, stopped] = onset(text, 8000);
    const qint64 rssAfter = peakRss();
    out << kind << ": " << text.size() << " characters; first sound "
        << QString::number(longOnset, 'f', 3)
        << " s (a short text: " << QString::number(shortOnset, 'f', 3) << " s); peak RSS "
        << rssBefore / 1024.0 << " -> " << rssAfter / 1024.0 << " MiB (+"
        << (rssAfter - rssBefore) / 1024.0 << "); cancel after 8 s to the last sound "
        << QString::number(stopped, 'f', 3) << " s\n";
    // Only silence counts as failure; a missing cancel time does not change the status.
    return longOnset < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Must exist before a mode starts, since the processes, timers and waits used there need an
    // application object.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Each mode takes exactly one argument, so a text with spaces must be quoted in the shell;
    // anything else ends in the usage line and status 2.
    if (args.size() == 2 && args[0] == u"levels")
        return levels(args[1]);
    if (args.size() == 2 && args[0] == u"say")
        return say(args[1]);
    if (args.size() == 2 && args[0] == u"long")
        return longSpeech(args[1]);
    std::fputs(
        "usage: speechlevels levels DATA_DIR | say TEXT | long word|english|japanese\n", stderr);
    return 2;
}
