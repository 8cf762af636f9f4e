// Real speech in this process: flite and Open JTalk played into a silent PulseAudio
// server of the test's own, whose sink's monitor is recorded to hear what was said.
#include "countingwindow.h"
#include "fakes.h"
#include "localspeaker.h"
#include "scriptedrandom.h"
#include "sound/pulsesink.h"
#include "tform1.h"
#include "voices/fliteengine.h"
#include "voices/openjtalklibengine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString prompt = u"どの学年の単語テストをしますか？"_s;
// Samples per second asked of parec and used to turn sample counts into time: 16 samples are 1 ms.
constexpr int recordRate = 16000;

// Takes the installed files but replaces the voice with the one in the program's folder, so a
// voice installed elsewhere does not change what is tested.
speech::OpenJTalkLibEngine::Files voiceFiles()
{
    speech::OpenJTalkLibEngine::Files files = speech::OpenJTalkLibEngine::installedFiles();
    files.voice = QStringLiteral(VOKARU_PROGRAM_DIR "/nitech_jp_atr503_m001.htsvoice");
    return files;
}

// The speaker owns both engines and the sink. Passing other files lets a test break the Japanese
// voice alone.
std::unique_ptr<speech::LocalSpeaker> makeLocalSpeaker(
    speech::OpenJTalkLibEngine::Files files = voiceFiles())
{
    return std::make_unique<speech::LocalSpeaker>(std::make_unique<speech::FliteEngine>(),
        std::make_unique<speech::OpenJTalkLibEngine>(std::move(files)),
        std::make_unique<speech::PulseSink>());
}

// A silent PulseAudio server in a folder of its own, reached through PULSE_SERVER.
class SoundServer
{
public:
    // Returns true only once pactl gets an answer, as a started process may not have its socket
    // open yet. It also sets PULSE_SERVER for the whole test process, so it has to run before
    // anything plays or records.
    bool start()
    {
        if (!dir.isValid())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Keeps the server away from the user's own PulseAudio settings and runtime folder; an
        // inherited PULSE_SERVER is dropped for the same reason.
        env.insert(u"HOME"_s, dir.path());
        env.insert(u"XDG_RUNTIME_DIR"_s, dir.path());
        env.remove(u"PULSE_SERVER"_s);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With -n no default script is read, so the two modules given are the whole setup. Staying
        // in the foreground makes the child's process id the server's own, which
        // serverGoneWhileSpeaking needs for its kill.
        process.start(u"pulseaudio"_s,
            { u"-n"_s, u"--daemonize=no"_s, u"--exit-idle-time=-1"_s,
                u"--load=module-null-sink sink_name=null"_s,
                u"--load=module-native-protocol-unix auth-anonymous=1 socket="_s + socket() });
        if (!process.waitForStarted(10'000))
            return false;
        qputenv("PULSE_SERVER", (u"unix:"_s + socket()).toLocal8Bit());
        return QTest::qWaitFor(
            [] {
                QProcess pactl;
                pactl.start(u"pactl"_s, { u"info"_s });
                return pactl.waitForFinished(5000) && pactl.exitCode() == 0;
            },
            10'000);
    }
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(5000);
    }
    QString socket() const { return dir.filePath(u"native"_s); }

    // Declared before process and so destroyed after it: the server is ended while its folder
    // still exists.
    QTemporaryDir dir;
    QProcess process;
};

// Records what the server's sink plays, from start() to heard().
class Recorder
{
public:
    void start()
    {
        // The monitor of the sink named null carries whatever is played to it. Raw 16-bit mono has
        // no header, so the bytes can be read straight as samples.
        process.start(u"parec"_s,
            { u"-d"_s, u"null.monitor"_s, u"--raw"_s, u"--format=s16le"_s,
                u"--rate=%1"_s.arg(recordRate), u"--channels=1"_s, u"--latency-msec=10"_s });
        process.waitForStarted(5000);
        // parec's stream needs a moment before it hears anything.
        QTest::qWait(300);
    }
    // Milliseconds of sound between the first and the last loud sample, and the loud
    // stretches (at least 40 ms apart) counted.
    std::pair<qint64, int> heard()
    {
        // Lets the last of the sound get through parec before it is ended.
        QTest::qWait(200);
        process.terminate();
        process.waitForFinished(5000);
        // Appended, because soundSoFar may already have taken the earlier part of the recording
        // out of the process.
        raw_ += process.readAllStandardOutput();
        const QByteArray &raw = raw_;
        const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
        const qsizetype n = raw.size() / 2;
        qsizetype first = -1;
        qsizetype last = -1;
        int bursts = 0;
        for (qsizetype i = 0; i < n; ++i) {
            // Anything below 500 of 32768, about 1.5 % of full scale, counts as silence.
            if (std::abs(int(samples[i])) < 500)
                continue;
            // A wave passes through zero all the time, so a new stretch needs a gap of more than
            // 16000 / 25 = 640 samples. After a loud sample at 1000, one at 1640 continues the
            // stretch and one at 1641 begins another.
            if (last < 0 || i - last > recordRate / 25)
                ++bursts;
            if (first < 0)
                first = i;
            last = i;
        }
        // Loud samples from 16000 to 48000 give 32000 * 1000 / 16000 = 2000 ms, pauses between
        // them included. With nothing loud both numbers are 0.
        return { first < 0 ? 0 : (last - first) * 1000 / recordRate, bursts };
    }
    // Whether anything loud has been recorded yet.
    bool soundSoFar()
    {
        // Reading empties the process's buffer, so the bytes are kept in raw_ for heard(). New
        // ones arrive only while the event loop runs, as it does when a timer calls this during
        // speech.
        raw_ += process.readAllStandardOutput();
        const auto *samples = reinterpret_cast<const qint16 *>(raw_.constData());
        return std::any_of(samples, samples + raw_.size() / 2,
            [](qint16 sample) { return std::abs(int(sample)) >= 500; });
    }

    QProcess process;

private:
    QByteArray raw_;
};

qint64 timeToSpeak(speech::Speaker &speaker, const QString &text)
{
    QElapsedTimer timer;
    timer.start();
    speaker.SpeakToMe(text);
    return timer.elapsed();
}

// Returns the message of the SpeechError, or an empty string if the text was spoken. The time is
// stored in both cases; other exceptions pass through.
QString errorOf(speech::Speaker &speaker, const QString &text, qint64 *elapsedMs = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    try {
        speaker.SpeakToMe(text);
    } catch (const speech::SpeechError &failure) {
        error = failure.message();
    }
    if (elapsedMs)
        *elapsedMs = timer.elapsed();
    return error;
}

} // namespace

// Qt Test runs the slots in the order declared, and they share one server and one speaker.
// serverGoneWhileSpeaking kills that server for good, so a test that needs sound must stand before
// it.
class TestSpeechLocal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void japanesePromptIsHeard();
    void verdictsBlock_data();
    void verdictsBlock();
    void tenTextsAlternatingLanguages();
    void holdsInputWhileSpeaking();
    void missingVoiceFile();
    void noSoundServer();
    void longTextIsCancelledAtOnce();
    void serverGoneWhileSpeaking();
    void testGoesOnWithoutSound();
    void cleanupTestCase();

private:
    SoundServer server_;
    std::unique_ptr<speech::LocalSpeaker> speaker_;
};

void TestSpeechLocal::initTestCase()
{
    QVERIFY2(server_.start(), "pulseaudio did not start: run scripts/deps.sh");
    speaker_ = makeLocalSpeaker();
    speaker_->prepare();
    // Heard once, so that what follows times a prompt got ready ahead, as the program's is.
    speaker_->SpeakToMe(prompt);
}

void TestSpeechLocal::japanesePromptIsHeard()
{
    Recorder recorder;
    recorder.start();
    const qint64 elapsed = timeToSpeak(*speaker_, prompt);
    const auto [heardMs, bursts] = recorder.heard();
    // Sixteen morae at a natural pace: about two seconds, trimmed of the engine's silence.
    QVERIFY2(heardMs >= 1200 && heardMs <= 4000, qPrintable(QString::number(heardMs)));
    // Ties the return to the end of the sound: with 2000 ms heard, SpeakToMe must take from 1900
    // to 2999 ms.
    QVERIFY2(elapsed >= heardMs - 100 && elapsed < heardMs + 1000,
        qPrintable(u"returned after %1 ms, heard %2 ms"_s.arg(elapsed).arg(heardMs)));
    QVERIFY(bursts >= 2);
}

void TestSpeechLocal::verdictsBlock_data()
{
    QTest::addColumn<QString>("verdict");
    QTest::newRow("right") << u"Good!!"_s;
    QTest::newRow("wrong") << u"Bad!!"_s;
}

void TestSpeechLocal::verdictsBlock()
{
    QFETCH(QString, verdict);
    Recorder recorder;
    recorder.start();
    const qint64 elapsed = timeToSpeak(*speaker_, verdict);
    const auto [heardMs, bursts] = recorder.heard();
    QVERIFY2(elapsed >= 300, qPrintable(u"returned after %1 ms"_s.arg(elapsed)));
    QVERIFY2(heardMs >= 200 && heardMs <= elapsed,
        qPrintable(u"heard %1 ms, returned after %2 ms"_s.arg(heardMs).arg(elapsed)));
    QVERIFY(bursts >= 1);
}

void TestSpeechLocal::tenTextsAlternatingLanguages()
{
    const QStringList texts { u"abandon"_s, u"捨てる、見捨てる"_s, u"Good!!"_s, u"1年間"_s,
        u"be willing to"_s, u"（be willing to ～）進んで～する"_s, u"Bad!!"_s, u"100万"_s,
        u"a < b & c"_s, prompt };
    Recorder recorder;
    recorder.start();
    for (const QString &text : texts)
        speaker_->SpeakToMe(text);
    // One recording covers all ten texts, so both numbers are totals, and the length includes the
    // pauses between texts.
    const auto [heardMs, bursts] = recorder.heard();
    QVERIFY2(bursts >= 10, qPrintable(QString::number(bursts)));
    QVERIFY2(heardMs >= 5000, qPrintable(QString::number(heardMs)));
}

void TestSpeechLocal::holdsInputWhileSpeaking()
{
    CountingWindow window;
    QVERIFY(showWithQueuedKey(window));

    speaker_->SpeakToMe(u"Good!!"_s);
    QCOMPARE(window.keyPresses, 0);
    QVERIFY2(window.updates > 0, "the window was not updated while speaking");
    // The key was held back and not dropped: it arrives when this check runs the event loop.
    QTRY_COMPARE(window.keyPresses, 1);
}

void TestSpeechLocal::missingVoiceFile()
{
    QTemporaryDir dir;
    speech::OpenJTalkLibEngine::Files files = voiceFiles();
    // The folder is new and empty, so the path is well formed but leads to no file.
    files.voice = dir.filePath(u"nitech_jp_atr503_m001.htsvoice"_s);
    const auto speaker = makeLocalSpeaker(files);
    QCOMPARE(errorOf(*speaker, prompt),
        u"音声エンジン Open JTalk (nitech_jp_atr503_m001) で読み上げられません: 音声ファイル %1 がありません"_s
            .arg(files.voice));
    // English does not need it.
    QCOMPARE(errorOf(*speaker, u"Good!!"_s), QString());
}

void TestSpeechLocal::noSoundServer()
{
    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/vokaru/native");
    // A speaker of its own, made under the changed address, so that speaker_ is left as it was for
    // the tests that follow.
    const auto speaker = makeLocalSpeaker();
    const QString expected
        = u"サウンドサーバー PulseAudio で再生できません: サウンドサーバーにつながりません（Connection refused）"_s;
    qint64 elapsed = 0;
    const QString first = errorOf(*speaker, u"Good!!"_s, &elapsed);
    // Overwrites the first time, so the limit below applies to the second call.
    const QString second = errorOf(*speaker, u"Bad!!"_s, &elapsed);
    // Restored before the checks: a failing one returns at once, and later tests would find no
    // server.
    qputenv("PULSE_SERVER", server);
    QCOMPARE(first, expected);
    QCOMPARE(second, expected);
    QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
}

void TestSpeechLocal::longTextIsCancelledAtOnce()
{
    // About half a minute of speech, as a long meaning of a learner's own list gives.
    const QString text = u"今日は良い天気ですね。"_s.repeated(50);
    Recorder recorder;
    recorder.start();
    QElapsedTimer timer;
    timer.start();
    qint64 cancelledAt = -1;
    QTimer cancel;
    // Fires on this thread while SpeakToMe is blocking, which shows that timers still run then.
    // The -1 in cancelledAt makes sure cancel() is called once.
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        // Cancelled once it is heard, as closing the window does.
        if (cancelledAt < 0 && recorder.soundSoFar()) {
            cancelledAt = timer.elapsed();
            speaker_->cancel();
        }
    });
    cancel.start(50);
    // Nothing catches here: a cancelled text has to return normally, without a SpeechError.
    speaker_->SpeakToMe(text);
    const qint64 elapsed = timer.elapsed();
    const auto [heardMs, bursts] = recorder.heard();
    QVERIFY2(cancelledAt >= 0, "never heard");
    QVERIFY2(elapsed - cancelledAt < 300,
        qPrintable(u"cancelled after %1 ms, returned after %2 ms"_s.arg(cancelledAt).arg(elapsed)));
    // The sound itself must stop too, not just the call: audio left playing in the server would
    // lengthen the recording.
    QVERIFY2(heardMs < 1000, qPrintable(QString::number(heardMs)));
}

void TestSpeechLocal::serverGoneWhileSpeaking()
{
    // A long text; the server is killed a second into it.
    const QString text = u"It was the best of times, it was the worst of times, it was the age "
                         "of wisdom, it was the age of foolishness."_s;
    speaker_->prefetch(text);
    QTest::qWait(500);
    // Killed once the text is heard (a piece of a text cancelled before may still be in
    // synthesis, and delay it).
    Recorder recorder;
    recorder.start();
    QElapsedTimer timer;
    timer.start();
    qint64 killedAt = -1;
    QTimer kill;
    QObject::connect(&kill, &QTimer::timeout, [&] {
        if (recorder.soundSoFar()) {
            // Stopped at the first sound, so that a single kill is scheduled.
            kill.stop();
            QTimer::singleShot(500ms, [&] {
                killedAt = timer.elapsed();
                ::kill(pid_t(server_.process.processId()), SIGKILL);
            });
        }
    });
    kill.start(20);
    qint64 elapsed = 0;
    const QString error = errorOf(*speaker_, text, &elapsed);
    QVERIFY2(
        error.startsWith(
            u"サウンドサーバー PulseAudio で再生できません: サウンドサーバーとの接続が切れました"_s),
        qPrintable(error));
    // Still -1 if the text was never heard, and then the difference below would mean nothing.
    QVERIFY(killedAt >= 0);
    QVERIFY2(elapsed - killedAt < 1500, qPrintable(QString::number(elapsed - killedAt)));
    // The next text fails at once, without waiting out a limit.
    const QString next = errorOf(*speaker_, u"Good!!"_s, &elapsed);
    QVERIFY2(
        next.startsWith(
            u"サウンドサーバー PulseAudio で再生できません: サウンドサーバーにつながりません"_s),
        qPrintable(next));
    QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
}

void TestSpeechLocal::testGoesOnWithoutSound()
{
    QTemporaryDir dir;
    QFile list(dir.filePath(TForm1::listNames[0] + u".dat"_s));
    QVERIFY(list.open(QIODevice::WriteOnly));
    for (int r = 1; r <= 12; ++r)
        list.write(u"word%1,imi%1,0\r\n"_s.arg(r).toLatin1());
    list.close();
    QFile settings(dir.filePath(u"EJSW"_s));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("True,True,True,1\r\n");
    settings.close();

    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/vokaru/native");
    const auto speaker = makeLocalSpeaker();
    FakeUi ui;
    ScriptedRandom random;
    Program program;
    // Declared after the ui, speaker and random it is given, so the form is destroyed before them.
    TForm1 w(dir.path(), program, Seams { ui, *speaker, random });
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.Button1->click();
    QCOMPARE(program.state.TK, 1);
    // Drops what starting the test logged, leaving what the one answer causes.
    ui.log.clear();
    QTest::keyClicks(w.Edit1, u"1"_s);
    qputenv("PULSE_SERVER", server);

    // The verdict and the next word could not be spoken: each says why, and the test
    // has gone on to the second question.
    const QString why
        = u"サウンドサーバー PulseAudio で再生できません: サウンドサーバーにつながりません（Connection refused）"_s;
    QCOMPARE(ui.log.filter(QRegularExpression(u"^(error|pause)"_s)),
        (QStringList { u"error "_s + why, u"pause 1000"_s, u"error "_s + why }));
    QCOMPARE(program.state.TK, 2);
    // One answer was counted; whether it was right does not matter here.
    QCOMPARE(program.state.HTrue + program.state.HFalse, 1);
}

void TestSpeechLocal::cleanupTestCase()
{
    // The speaker goes before the server it plays to. stop() does nothing if the server has
    // already been killed.
    speaker_.reset();
    server_.stop();
}

QTEST_MAIN(TestSpeechLocal)
#include "tst_speechlocal.moc"
