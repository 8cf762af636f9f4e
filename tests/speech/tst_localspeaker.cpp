// The in-process speaker with engines and a sound sink that stand in for the real
// ones: synthesis ahead, cancelling, errors, and the limits on a hung engine or server.
#include "localspeaker.h"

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

// An engine whose sound for a text is 100 ms of the text's mark between two 50 ms
// silences; it can be held at a gate, delayed, or fail.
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
        std::this_thread::sleep_for(delay);
        if (!failure.isEmpty())
            throw speech::SpeechError(failure);
        Pcm pcm { 48000, std::vector<std::int16_t>(2400, 0) };
        pcm.samples.insert(pcm.samples.end(), 4800, markOf(text));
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
    explicit Rig(const QStringList &fixed = fixedTexts, speech::SpeakingLimits limits = {})
    {
        auto e = std::make_unique<FakeEngine>(u"fake-en"_s);
        auto j = std::make_unique<FakeEngine>(u"fake-ja"_s);
        auto s = std::make_unique<FakeSink>();
        english = e.get();
        japanese = j.get();
        sink = s.get();
        speaker = std::make_unique<speech::LocalSpeaker>(
            std::move(e), std::move(j), std::move(s), fixed, limits);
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
    void errorsNameEngineAndReason_data();
    void errorsNameEngineAndReason();
    void connectionClosedMidwayFailsAtOnce();
    void slowButWithinTheLimits_data();
    void slowButWithinTheLimits();
    void longTextsHaveLongerToBegin_data();
    void longTextsHaveLongerToBegin();
    void engineThatNeverEnds();
    void soundThatNeverEnds();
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
    // The engine is held at the first text prefetched until SpeakToMe has waited a while.
    QTest::newRow("word still in synthesis") << QStringList { u"apple"_s } << u"apple"_s;
    QTest::newRow("word waiting behind another")
        << QStringList { u"apple"_s, u"banana"_s } << u"banana"_s;
    QTest::newRow("another word prefetched") << QStringList { u"apple"_s } << u"cherry"_s;
}

void TestLocalSpeaker::answerBeforeTheNextWordIsReady()
{
    QFETCH(QStringList, prefetched);
    QFETCH(QString, spoken);
    Rig rig;
    rig.english->gate.close();
    for (const QString &text : prefetched)
        rig.speaker->prefetch(text);
    QTRY_COMPARE(rig.english->synthesized().size(), 1);
    QTimer::singleShot(200ms, [&] { rig.english->gate.open(); });

    QCOMPARE(rig.speak(spoken), QString());
    QCOMPARE(rig.sink->marks(), QList { markOf(spoken) });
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

void TestLocalSpeaker::errorsNameEngineAndReason_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sinkFails");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Japanese engine")
        << u"ねこ"_s << false << u"音声エンジン fake-ja で読み上げられません: broken"_s;
    QTest::newRow("English engine")
        << u"cat"_s << false << u"音声エンジン fake-en で読み上げられません: broken"_s;
    QTest::newRow("sound server") << u"cat"_s << true
                                  << u"サウンドサーバー fake-sink で再生できません: broken"_s;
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
        u"サウンドサーバー fake-sink で再生できません: 接続が切れました"_s);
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

void TestLocalSpeaker::longTextsHaveLongerToBegin_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("spoken");
    // 300 ms to begin, and 10 ms more a character beyond 200; synthesis takes 500 ms.
    QTest::newRow("short") << 20 << false;
    QTest::newRow("just long enough") << 200 + 25 << true;
    QTest::newRow("long") << 2000 << true;
}

void TestLocalSpeaker::longTextsHaveLongerToBegin()
{
    QFETCH(int, length);
    QFETCH(bool, spoken);
    speech::SpeakingLimits limits;
    limits.begin = 300ms;
    limits.perCharacter = 10ms;
    Rig rig(QStringList {}, limits);
    rig.english->delay = 500ms;
    const QString error = rig.speak(QString(length, u'a'));
    QCOMPARE(error.isEmpty(), spoken);
    if (!spoken)
        QVERIFY2(error.contains(u"1 秒たっても読み上げが始まりません"_s), qPrintable(error));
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
}

void TestLocalSpeaker::soundThatNeverEnds()
{
    Rig rig;
    rig.sink->afterStart.close();
    qint64 elapsed = 0;
    // The sound lasts 0.1 s after trimming; the limit is 3 s beyond that.
    QCOMPARE(rig.speak(u"cat"_s, &elapsed),
        u"サウンドサーバー fake-sink で再生できません: 4 秒たっても再生が終わりません（サウンドサーバーが応答しません）"_s);
    QVERIFY2(elapsed >= 3000 && elapsed < 4500, qPrintable(QString::number(elapsed)));

    // No limit is waited out twice for the same outage.
    QCOMPARE(rig.speak(u"dog"_s, &elapsed),
        u"サウンドサーバー fake-sink で再生できません: サウンドサーバーが応答しません（前の音がまだ止まりません）"_s);
    QVERIFY2(elapsed < 500, qPrintable(QString::number(elapsed)));
    rig.sink->afterStart.open();
    QTRY_COMPARE(rig.speak(u"dog"_s), QString());
    QCOMPARE(rig.sink->marks().last(), markOf(u"dog"_s));
}

QTEST_GUILESS_MAIN(TestLocalSpeaker)
#include "tst_localspeaker.moc"
