// The in-process speaker with engines and a sound sink that stand in for the real
// ones: synthesis ahead, cancelling, errors, and the limits on a hung engine or server.
#include "localspeaker.h"
#include "pieces.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using speech::Pcm;

namespace {

// One switch that a stand-in thread can be held at until the test lets it go.
class Gate
{
public:
    void close()
    {
        const std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open()
    {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
};

// The loud sample that stands for text in the stand-in engines' sound.
std::int16_t markOf(const QString &text)
{
    return std::int16_t(1000 + qHash(text) % 20000);
}

// An engine whose sound for a text is 100 ms (markMs) of the text's mark between two
// 50 ms silences; it can be held at a gate, delayed, or fail.
class FakeEngine : public speech::VoiceEngine
{
public:
    explicit FakeEngine(QString name)
        : name_(std::move(name))
    { }
    QString name() const override { return name_; }
    Pcm synthesize(const QString &text) override
    {
        {
            const std::lock_guard lock(mutex);
            texts << text;
        }
        gate.pass();
        std::this_thread::sleep_for(delay + perCharacter * text.size());
        if (!failure.isEmpty())
            throw speech::SpeechError(failure);
        Pcm pcm { 48000, std::vector<std::int16_t>(2400, 0) };
        pcm.samples.insert(pcm.samples.end(), std::size_t(48 * markMs.count()), markOf(text));
        pcm.samples.insert(pcm.samples.end(), 2400, 0);
        return pcm;
    }
    QStringList synthesized()
    {
        const std::lock_guard lock(mutex);
        return texts;
    }

    Gate gate;
    std::chrono::milliseconds delay = 0ms;
    std::chrono::milliseconds perCharacter = 0ms;
    std::chrono::milliseconds markMs = 100ms;
    QString failure;

private:
    QString name_;
    std::mutex mutex;
    QStringList texts;
};

// A sink that takes as long as the sound lasts, can be held at a gate before or after
// it starts, or fail before or after it starts.
class FakeSink : public speech::SoundSink
{
public:
    QString name() const override { return u"fake-sink"_s; }
    void play(const Pcm &pcm, const std::function<void()> &started,
        const std::atomic<bool> &cancel) override
    {
        beforeStart.pass();
        if (!failure.isEmpty() && !failAfterStart)
            throw speech::SpeechError(failure);
        {
            const std::lock_guard lock(mutex);
            played.push_back(pcm);
        }
        started();
        if (failAfterStart)
            throw speech::SpeechError(failure);
        afterStart.pass();
        const auto end = std::chrono::steady_clock::now() + pcm.duration() + extra;
        while (std::chrono::steady_clock::now() < end) {
            if (cancel) {
                cancelled = true;
                return;
            }
            std::this_thread::sleep_for(5ms);
        }
        finished = true;
    }
    std::vector<Pcm> sounds()
    {
        const std::lock_guard lock(mutex);
        return played;
    }
    // The marks of the sounds played, in order.
    QList<std::int16_t> marks()
    {
        QList<std::int16_t> found;
        for (const Pcm &pcm : sounds()) {
            const auto loud = std::find_if(
                pcm.samples.begin(), pcm.samples.end(), [](std::int16_t s) { return s != 0; });
            found << (loud == pcm.samples.end() ? 0 : *loud);
        }
        return found;
    }

    Gate beforeStart;
    Gate afterStart;
    QString failure;
    bool failAfterStart = false;
    std::chrono::milliseconds extra = 0ms; // beyond the sound's length
    std::atomic<bool> cancelled = false;
    std::atomic<bool> finished = false;

private:
    std::mutex mutex;
    std::vector<Pcm> played;
};

const QStringList fixedTexts { u"どの学年の単語テストをしますか？"_s, u"Good!!"_s, u"Bad!!"_s };

// A speaker over the stand-ins, which it owns; the test keeps pointers to them.
struct Rig
{
    // The sound is left as the engines make it, so that each text's mark is heard.
    explicit Rig(const QStringList &fixed = fixedTexts, speech::SpeakingLimits limits = {},
        speech::Loudness loudness = { .adjust = false })
    {
        auto e = std::make_unique<FakeEngine>(u"fake-en"_s);
        auto j = std::make_unique<FakeEngine>(u"fake-ja"_s);
        auto s = std::make_unique<FakeSink>();
        english = e.get();
        japanese = j.get();
        sink = s.get();
        speaker = std::make_unique<speech::LocalSpeaker>(
            std::move(e), std::move(j), std::move(s), fixed, limits, loudness);
    }
    ~Rig()
    {
        // Nothing may stay held when the speaker goes.
        for (Gate *gate :
            { &english->gate, &japanese->gate, &sink->beforeStart, &sink->afterStart })
            gate->open();
    }
    // What SpeakToMe threw, empty when nothing; how long it took in elapsedMs.
    QString speak(const QString &text, qint64 *elapsedMs = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        QString error;
        try {
            speaker->SpeakToMe(text);
        } catch (const speech::SpeechError &failure) {
            error = failure.message();
        }
        if (elapsedMs)
            *elapsedMs = timer.elapsed();
        return error;
    }

    FakeEngine *english = nullptr;
    FakeEngine *japanese = nullptr;
    FakeSink *sink = nullptr;
    std::unique_ptr<speech::LocalSpeaker> speaker;
};

} // namespace

class TestLocalSpeaker : public QObject
{
    Q_OBJECT

private slots:
    void speaksWithTheVoiceOfTheText();
    void preparedTextsAreNotSynthesizedAgain();
    void answerBeforeTheNextWordIsReady_data();
    void answerBeforeTheNextWordIsReady();
    void cancelStopsSoundAndDropsPrepared();
    void cancelDropsQueuedTexts();
    void failedPrefetchIsTriedAfresh();
    void errorsNameEngineAndReason_data();
    void errorsNameEngineAndReason();
    void connectionClosedMidwayFailsAtOnce();
    void slowButWithinTheLimits_data();
    void slowButWithinTheLimits();
    void longTextIsSpokenInPieces();
    void longTextIsMadeAFewPiecesAhead();
    void engineHangsMidText();
    void cancelWhileWaitingForAPiece();
    void nothingMoreMadeAfterAFailure();
    void soundIsLevelled();
    void engineThatNeverEnds();
    void soundThatNeverEnds();
    void longSoundThatNeverEnds();
};

void TestLocalSpeaker::speaksWithTheVoiceOfTheText()
{
    Rig rig(QStringList {});
    QCOMPARE(rig.speak(u"apple"_s), QString());
    QCOMPARE(rig.speak(u"りんご"_s), QString());
    QCOMPARE(rig.english->synthesized(), QStringList { u"apple"_s });
    QCOMPARE(rig.japanese->synthesized(), QStringList { u"りんご"_s });
    // Blocks until the sound has been played, which is the engine's trimmed of most of
    // its silence.
    QVERIFY(rig.sink->finished);
    QCOMPARE(rig.sink->marks(), (QList { markOf(u"apple"_s), markOf(u"りんご"_s) }));
    const Pcm heard = rig.sink->sounds().front();
    QCOMPARE(heard.rate, 48000);
    QVERIFY2(heard.samples.size() >= 4800 && heard.samples.size() < 4800 + 2 * 1440 + 2,
        qPrintable(QString::number(heard.samples.size())));
    // An empty text is heard as nothing, without an error.
    QCOMPARE(rig.speak(QString()), QString());
    QCOMPARE(rig.sink->sounds().size(), 2u);
}

void TestLocalSpeaker::preparedTextsAreNotSynthesizedAgain()
{
    Rig rig;
    rig.speaker->prepare();
    // In the order given: the first prompt first.
    QTRY_COMPARE(rig.japanese->synthesized(), QStringList { fixedTexts[0] });
    QTRY_COMPARE(rig.english->synthesized(), fixedTexts.mid(1));
    rig.speaker->prefetch(u"banana"_s);
    QTRY_COMPARE(rig.english->synthesized().size(), 3);

    for (const QString &text : fixedTexts + QStringList { u"banana"_s, u"Good!!"_s })
        QCOMPARE(rig.speak(text), QString());
    QCOMPARE(rig.english->synthesized(), (QStringList { u"Good!!"_s, u"Bad!!"_s, u"banana"_s }));
    QCOMPARE(rig.japanese->synthesized().size(), 1);
    QCOMPARE(rig.sink->sounds().size(), 5u);
}

void TestLocalSpeaker::answerBeforeTheNextWordIsReady_data()
{
    QTest::addColumn<QStringList>("prefetched");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<QStringList>("order"); // the first texts synthesized
    // The engine is held at the first text prefetched until SpeakToMe has waited a while.
    // The text asked for goes ahead of those prepared before it.
    QTest::newRow("word still in synthesis")
        << QStringList { u"apple"_s } << u"apple"_s << QStringList { u"apple"_s };
    QTest::newRow("word waiting behind others") << QStringList { u"apple"_s, u"banana"_s,
        u"cherry"_s } << u"cherry"_s << QStringList { u"apple"_s, u"cherry"_s };
    QTest::newRow("another word prefetched") << QStringList { u"apple"_s,
        u"banana"_s } << u"cherry"_s << QStringList { u"apple"_s, u"cherry"_s };
}

void TestLocalSpeaker::answerBeforeTheNextWordIsReady()
{
    QFETCH(QStringList, prefetched);
    QFETCH(QString, spoken);
    QFETCH(QStringList, order);
    Rig rig(QStringList {});
    rig.english->gate.close();
    for (const QString &text : prefetched)
        rig.speaker->prefetch(text);
    QTRY_COMPARE(rig.english->synthesized().size(), 1);
    QTimer::singleShot(200ms, [&] { rig.english->gate.open(); });

    QCOMPARE(rig.speak(spoken), QString());
    QCOMPARE(rig.sink->marks(), QList { markOf(spoken) });
    QCOMPARE(rig.english->synthesized().mid(0, order.size()), order);
}

void TestLocalSpeaker::cancelStopsSoundAndDropsPrepared()
{
    Rig rig;
    rig.speaker->prepare();
    rig.speaker->prefetch(u"later"_s);
    QTRY_COMPARE(rig.english->synthesized().size(), 3);
    rig.sink->extra = 5s;
    QTimer::singleShot(100ms, [&] { rig.speaker->cancel(); });
    qint64 elapsed = 0;
    QCOMPARE(rig.speak(u"Good!!"_s, &elapsed), QString());
    QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
    QTRY_VERIFY(rig.sink->cancelled);

    // The word got ready before is synthesized again; the fixed texts are kept.
    rig.sink->extra = 0ms;
    QCOMPARE(rig.speak(u"later"_s), QString());
    QCOMPARE(rig.speak(u"Bad!!"_s), QString());
    QCOMPARE(rig.english->synthesized(),
        (QStringList { u"Good!!"_s, u"Bad!!"_s, u"later"_s, u"later"_s }));
}

void TestLocalSpeaker::cancelDropsQueuedTexts()
{
    Rig rig(QStringList {});
    rig.english->gate.close();
    rig.speaker->prefetch(u"apple"_s);
    rig.speaker->prefetch(u"banana"_s);
    QTRY_COMPARE(rig.english->synthesized(), QStringList { u"apple"_s });
    rig.speaker->cancel();
    rig.english->gate.open();
    // The text waiting behind is never synthesized: the next one asked follows at once.
    QCOMPARE(rig.speak(u"cherry"_s), QString());
    QCOMPARE(rig.english->synthesized(), (QStringList { u"apple"_s, u"cherry"_s }));
}

void TestLocalSpeaker::failedPrefetchIsTriedAfresh()
{
    Rig rig(QStringList {});
    rig.english->failure = u"broken"_s;
    rig.speaker->prefetch(u"apple"_s);
    QTRY_COMPARE(rig.english->synthesized().size(), 1);
    QTest::qWait(100); // the failure recorded
    rig.english->failure.clear();
    QCOMPARE(rig.speak(u"apple"_s), QString());
    QCOMPARE(rig.english->synthesized(), (QStringList { u"apple"_s, u"apple"_s }));
    QCOMPARE(rig.sink->marks(), QList { markOf(u"apple"_s) });
}

void TestLocalSpeaker::errorsNameEngineAndReason_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sinkFails");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Japanese engine")
        << u"ねこ"_s << false << u"音声エンジン fake-ja で読み上げられません: broken"_s;
    QTest::newRow("English engine")
        << u"cat"_s << false << u"音声エンジン fake-en で読み上げられません: broken"_s;
    QTest::newRow("sound server")
        << u"cat"_s << true << u"音声エンジン fake-en で読み上げられません: fake-sink: broken"_s;
}

void TestLocalSpeaker::errorsNameEngineAndReason()
{
    QFETCH(QString, text);
    QFETCH(bool, sinkFails);
    QFETCH(QString, expected);
    Rig rig;
    (sinkFails ? rig.sink->failure : rig.english->failure) = u"broken"_s;
    rig.japanese->failure = u"broken"_s;
    QCOMPARE(rig.speak(text), expected);
    // Tried afresh the next time, and spoken once the fault is gone.
    rig.sink->failure.clear();
    rig.english->failure.clear();
    rig.japanese->failure.clear();
    QCOMPARE(rig.speak(text), QString());
    QCOMPARE(rig.sink->marks(), QList { markOf(text) });
}

void TestLocalSpeaker::connectionClosedMidwayFailsAtOnce()
{
    Rig rig;
    rig.sink->extra = 20s;
    rig.sink->failure = u"接続が切れました"_s;
    rig.sink->failAfterStart = true;
    qint64 elapsed = 0;
    QCOMPARE(rig.speak(u"cat"_s, &elapsed),
        u"音声エンジン fake-en で読み上げられません: fake-sink: 接続が切れました"_s);
    QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
}

void TestLocalSpeaker::slowButWithinTheLimits_data()
{
    QTest::addColumn<int>("engineDelayMs");
    QTest::addColumn<int>("sinkStartMs");
    QTest::addColumn<int>("sinkExtraMs");
    // Well inside the limits of 10 s to begin and 3 s beyond the sound's length, but
    // beyond what a limit cut to a second would allow.
    QTest::newRow("late synthesis") << 2500 << 0 << 0;
    QTest::newRow("late sound server") << 0 << 2500 << 0;
    QTest::newRow("slow to finish") << 0 << 0 << 2000;
}

void TestLocalSpeaker::slowButWithinTheLimits()
{
    QFETCH(int, engineDelayMs);
    QFETCH(int, sinkStartMs);
    QFETCH(int, sinkExtraMs);
    Rig rig;
    rig.english->delay = std::chrono::milliseconds(engineDelayMs);
    rig.sink->extra = std::chrono::milliseconds(sinkExtraMs);
    if (sinkStartMs) {
        rig.sink->beforeStart.close();
        QTimer::singleShot(sinkStartMs, [&] { rig.sink->beforeStart.open(); });
    }
    QCOMPARE(rig.speak(u"cat"_s), QString());
    QVERIFY(rig.sink->finished);
}

// A text of 2,000 words (10,000 characters).
QString longText()
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += u"word "_s;
    return text;
}

void TestLocalSpeaker::longTextIsSpokenInPieces()
{
    // Made whole, the text would take 20 s, well past the limit to begin; its first
    // piece takes 80 ms.
    speech::SpeakingLimits limits;
    limits.begin = 1s;
    limits.longest = 1s;
    Rig rig(QStringList {}, limits);
    rig.english->perCharacter = 2ms;
    QCOMPARE(rig.speak(longText()), QString());
    const QStringList pieces = rig.english->synthesized();
    QVERIFY(!pieces.isEmpty());
    QVERIFY2(pieces.first().size() <= speech::firstPieceLength, qPrintable(pieces.first()));
    // Each piece is 0.1 s of sound, with a pause before it: what comes after a second of
    // sound is not made.
    QVERIFY2(pieces.size() >= 4 && pieces.size() <= 6, qPrintable(QString::number(pieces.size())));
    QCOMPARE(rig.sink->sounds().size(), std::size_t(pieces.size()));
    for (const QString &piece : pieces)
        QVERIFY(rig.sink->marks().contains(markOf(piece)));
}

void TestLocalSpeaker::longTextIsMadeAFewPiecesAhead()
{
    Rig rig(QStringList {});
    rig.sink->afterStart.close(); // the first piece is being heard
    QTimer::singleShot(500ms, [&] {
        // Two pieces wait made behind the one being heard, no more.
        QCOMPARE(rig.english->synthesized().size(), 3);
        rig.speaker->cancel();
    });
    qint64 elapsed = 0;
    QCOMPARE(rig.speak(longText(), &elapsed), QString());
    QVERIFY2(elapsed < 1500, qPrintable(QString::number(elapsed)));
    // Nothing more of it is made after the cancel, and the next text is spoken.
    rig.sink->afterStart.open();
    QTRY_VERIFY(rig.sink->cancelled);
    QCOMPARE(rig.speak(u"cherry"_s), QString());
    QCOMPARE(rig.english->synthesized().size(), 4);
    QCOMPARE(rig.sink->marks().last(), markOf(u"cherry"_s));
}

void TestLocalSpeaker::engineHangsMidText()
{
    // The second piece never comes: the sound stops once the first has been heard and
    // the limit for a piece has passed.
    speech::SpeakingLimits limits;
    limits.begin = 500ms;
    limits.finishMargin = 200ms;
    Rig rig(QStringList {}, limits);
    rig.english->perCharacter = 1ms;
    QTimer::singleShot(100ms, [&] { rig.english->gate.close(); });
    qint64 elapsed = 0;
    const QString error = rig.speak(longText(), &elapsed);
    QVERIFY2(error.startsWith(u"音声エンジン fake-en で読み上げられません: "_s)
            && error.endsWith(u"秒たっても読み上げが終わりません（合成が終わりません）"_s),
        qPrintable(error));
    QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
    // While it hangs, a new text fails at once.
    QVERIFY(rig.speak(u"cherry"_s).contains(u"エンジンが応答しません"_s));
    rig.english->gate.open();
    QTRY_COMPARE(rig.speak(u"cherry"_s), QString());
}

void TestLocalSpeaker::cancelWhileWaitingForAPiece()
{
    // The sound has run out of made pieces when the cancel comes: playback stops waiting
    // for the next, and the next text is heard at once.
    speech::SpeakingLimits limits;
    limits.begin = 1s;
    Rig rig(QStringList { u"Good!!"_s }, limits);
    rig.speaker->prepare();
    QTRY_COMPARE(rig.english->synthesized().size(), 1);
    rig.english->perCharacter = 1ms;
    QTimer::singleShot(100ms, [&] { rig.english->gate.close(); });
    QTimer::singleShot(600ms, [&] { rig.speaker->cancel(); });
    QCOMPARE(rig.speak(longText()), QString());
    QCOMPARE(rig.speak(u"Good!!"_s), QString());
    QCOMPARE(rig.sink->marks().last(), markOf(u"Good!!"_s));
}

void TestLocalSpeaker::nothingMoreMadeAfterAFailure()
{
    // The sound server fails as the first piece starts: the rest of the text is not made.
    Rig rig(QStringList {});
    rig.english->perCharacter = 2ms;
    rig.sink->failure = u"broken"_s;
    rig.sink->failAfterStart = true;
    QCOMPARE(
        rig.speak(longText()), u"音声エンジン fake-en で読み上げられません: fake-sink: broken"_s);
    QTest::qWait(600);
    // The first piece, and the one in synthesis when the failure came.
    QVERIFY2(rig.english->synthesized().size() <= 2,
        qPrintable(QString::number(rig.english->synthesized().size())));
}

void TestLocalSpeaker::soundIsLevelled()
{
    // Texts the engine makes at different levels are heard at one.
    Rig rig(QStringList {}, {}, speech::Loudness {});
    const QStringList texts { u"apple"_s, u"banana"_s, u"cherry"_s };
    for (const QString &text : texts)
        QCOMPARE(rig.speak(text), QString());
    for (const Pcm &heard : rig.sink->sounds()) {
        const double level = speech::speechLevel(heard);
        QVERIFY2(
            std::abs(level - speech::Loudness().levelDb) < 0.5, qPrintable(QString::number(level)));
    }
    QCOMPARE(rig.sink->sounds().size(), std::size_t(texts.size()));
}

void TestLocalSpeaker::engineThatNeverEnds()
{
    Rig rig;
    rig.speaker->prepare();
    QTRY_COMPARE(rig.japanese->synthesized().size() + rig.english->synthesized().size(), 3);
    rig.japanese->gate.close();
    qint64 elapsed = 0;
    QCOMPARE(rig.speak(u"ねこ"_s, &elapsed),
        u"音声エンジン fake-ja で読み上げられません: 10 秒たっても読み上げが始まりません（合成が終わりません）"_s);
    QVERIFY2(elapsed >= 10'000 && elapsed < 12'000, qPrintable(QString::number(elapsed)));

    // While it hangs, a text that needs synthesis fails at once; a prepared one is spoken.
    QCOMPARE(rig.speak(u"いぬ"_s, &elapsed),
        u"音声エンジン fake-ja で読み上げられません: エンジンが応答しません（前の合成がまだ終わりません）"_s);
    QVERIFY2(elapsed < 500, qPrintable(QString::number(elapsed)));
    QCOMPARE(rig.speak(u"Good!!"_s), QString());
    // Once it answers again, texts are spoken.
    rig.japanese->gate.open();
    QTRY_COMPARE(rig.speak(u"いぬ"_s), QString());
    QCOMPARE(rig.sink->marks().last(), markOf(u"いぬ"_s));
    // A text never asked before is synthesized too: the hang is over. (Slow enough that
    // it is still in synthesis when the speaker looks for a hang.)
    rig.japanese->delay = 100ms;
    QCOMPARE(rig.speak(u"うま"_s), QString());
    QCOMPARE(rig.sink->marks().last(), markOf(u"うま"_s));
}

void TestLocalSpeaker::soundThatNeverEnds()
{
    Rig rig;
    rig.sink->afterStart.close();
    qint64 elapsed = 0;
    // The sound lasts 0.1 s after trimming; the limit is 3 s beyond that.
    QCOMPARE(rig.speak(u"cat"_s, &elapsed),
        u"音声エンジン fake-en で読み上げられません: fake-sink: 4 秒たっても読み上げが終わりません（サウンドサーバーが応答しません）"_s);
    QVERIFY2(elapsed >= 3000 && elapsed < 4500, qPrintable(QString::number(elapsed)));

    // No limit is waited out twice for the same outage.
    QCOMPARE(rig.speak(u"dog"_s, &elapsed),
        u"音声エンジン fake-en で読み上げられません: fake-sink: サウンドサーバーが応答しません（前の音がまだ止まりません）"_s);
    QVERIFY2(elapsed < 500, qPrintable(QString::number(elapsed)));
    rig.sink->afterStart.open();
    QTRY_COMPARE(rig.speak(u"dog"_s), QString());
    QCOMPARE(rig.sink->marks().last(), markOf(u"dog"_s));
}

void TestLocalSpeaker::longSoundThatNeverEnds()
{
    // A sound of 1.4 s (1.42 s with the silence kept) may take 0.5 s beyond its length.
    speech::SpeakingLimits limits;
    limits.finishMargin = 500ms;
    Rig rig(QStringList {}, limits);
    rig.english->markMs = 1400ms;
    rig.sink->afterStart.close();
    qint64 elapsed = 0;
    QCOMPARE(rig.speak(u"cat"_s, &elapsed),
        u"音声エンジン fake-en で読み上げられません: fake-sink: 2 秒たっても読み上げが終わりません（サウンドサーバーが応答しません）"_s);
    QVERIFY2(elapsed >= 1900 && elapsed < 2800, qPrintable(QString::number(elapsed)));
}

QTEST_GUILESS_MAIN(TestLocalSpeaker)
#include "tst_localspeaker.moc"
