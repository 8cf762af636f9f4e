// Real speech: speech-dispatcher speaking into the silent sound server that
// scripts/test.sh starts.
#include "countingwindow.h"
#include "spdspeaker.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

const QString prompt = u"どの学年の単語テストをしますか？"_s;
const QString errorStart = u"音声エンジン speech-dispatcher で読み上げられません: "_s;
QString soundServer; // the running sound server's address, from pactl

qint64 timeToSpeak(speech::Speaker &speaker, const QString &text)
{
    QElapsedTimer timer;
    timer.start();
    speaker.SpeakToMe(text);
    return timer.elapsed();
}

// Runs speechsay against a speech-dispatcher of its own (its own runtime folder, so
// the shared daemon is left alone), with the environment changed as given.
QStringList speakAlone(const QTemporaryDir &runtime, const QStringList &texts,
    const QList<std::pair<QString, QString>> &environment)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    // Clients look for the sound server in the runtime folder unless told where it is.
    env.insert(u"PULSE_SERVER"_s, soundServer);
    for (const auto &[name, value] : environment)
        env.insert(name, value);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(SPEECHSAY_PATH), QStringList { u"speech-dispatcher"_s } + texts);
    if (!process.waitForFinished(120'000)) {
        process.kill();
        process.waitForFinished();
        return { u"speechsay did not finish"_s };
    }
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Ends the daemon that a speakAlone run started, if any. One without sound waits for
// its output module for good when asked to end, so it is killed.
void stopDaemon(const QTemporaryDir &runtime)
{
    QFile pidFile(runtime.filePath(u"speech-dispatcher/pid/speech-dispatcher.pid"_s));
    if (!pidFile.open(QIODevice::ReadOnly))
        return;
    const pid_t pid = pidFile.readAll().trimmed().toInt();
    if (pid > 0)
        ::kill(pid, SIGKILL);
}

} // namespace

class TestSpeechd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void japanesePromptIsReadNotSpelt();
    void verdictsBlock_data();
    void verdictsBlock();
    void spokenAtTheMarkAtItsEnd_data();
    void spokenAtTheMarkAtItsEnd();
    void timedOutRequestOpensANewConnection();
    void tenTextsAlternatingLanguages();
    void holdsInputWhileSpeaking();
    void daemonGoneMidway();
    void daemonKilledWhileSpeaking();
    void daemonCannotStart();
    void noSoundServer();
    void cleanupTestCase();

private:
    QTemporaryDir runtime_;
    speech::SpdSpeaker speaker_;
};

void TestSpeechd::initTestCase()
{
    QProcess pactl;
    pactl.start(u"pactl"_s, { u"info"_s });
    const bool running = pactl.waitForFinished(10'000) && pactl.exitStatus() == QProcess::NormalExit
        && pactl.exitCode() == 0;
    for (const QString &line : QString::fromUtf8(pactl.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(u"Server String: "))
            soundServer = line.mid(15).trimmed();
    }
    if (soundServer.startsWith(u'/'))
        soundServer.prepend(u"unix:"_s);
    if (!running)
        QFAIL("No PulseAudio server runs. Run scripts/test.sh, or start a silent one with: "
              "pulseaudio -D --exit-idle-time=-1 -n --load=\"module-null-sink sink_name=null\" "
              "--load=module-native-protocol-unix");
    // A daemon of this test's own: texts of other programs on a shared one would queue
    // before this test's and lengthen what it times. (Read at the first connection.)
    QVERIFY(runtime_.isValid());
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    qputenv("PULSE_SERVER", soundServer.toLocal8Bit());
    speaker_.prepare();
    // An empty text goes to the engine too, and is heard as nothing.
    QVERIFY2(timeToSpeak(speaker_, QString()) < 30'000, "the connection took too long");
}

void TestSpeechd::japanesePromptIsReadNotSpelt()
{
    // Read from its kana it is heard for about 2.5 s and returns after 3.5 to 4.2 s (the
    // engine reports the end after its own trailing silence); with every kanji named it
    // takes over 6 s.
    const qint64 elapsed = timeToSpeak(speaker_, prompt);
    QVERIFY2(elapsed >= 1000, qPrintable(u"returned after %1 ms"_s.arg(elapsed)));
    QVERIFY2(elapsed < 5000, qPrintable(u"took %1 ms"_s.arg(elapsed)));
}

void TestSpeechd::verdictsBlock_data()
{
    QTest::addColumn<QString>("verdict");
    QTest::newRow("right") << u"Good!!"_s;
    QTest::newRow("wrong") << u"Bad!!"_s;
}

void TestSpeechd::verdictsBlock()
{
    QFETCH(QString, verdict);
    const qint64 elapsed = timeToSpeak(speaker_, verdict);
    QVERIFY2(elapsed >= 300, qPrintable(u"returned after %1 ms"_s.arg(elapsed)));
}

void TestSpeechd::spokenAtTheMarkAtItsEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << u"Good!!"_s;
    QTest::newRow("Japanese") << u"捨てる、見捨てる"_s;
}

void TestSpeechd::spokenAtTheMarkAtItsEnd()
{
    // The end event comes only after the engine's trailing silence: a text counts as
    // spoken at the mark placed at its end, so the last report taken in before it
    // returns is that mark.
    QFETCH(QString, text);
    QList<speech::SpdEvent> events;
    speaker_.setEventWatch([&](int, speech::SpdEvent event) { events << event; });
    speaker_.SpeakToMe(text);
    speaker_.setEventWatch(nullptr);
    QVERIFY(events.contains(speech::SpdEvent::Begun));
    QCOMPARE(events.last(), speech::SpdEvent::Marked);
}

void TestSpeechd::timedOutRequestOpensANewConnection()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    // A daemon that does not answer: the request waits out its limit; once the daemon
    // answers again, the next text is spoken on a connection of its own, not on the one
    // given up (which the late reply closes).
    const QStringList lines = speakAlone(
        runtime, { u"a"_s, u"@stop-daemon"_s, u"b"_s, u"@continue-daemon"_s, u"c"_s, u"d"_s }, {});
    stopDaemon(runtime);
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], u"spoken"_s);
    QCOMPARE(lines[1], u"stopped"_s);
    QCOMPARE(lines[2], errorStart + u"10 秒たってもデーモンが応答しません"_s);
    QCOMPARE(lines[3], u"continued"_s);
    QCOMPARE(lines[4], u"spoken"_s);
    QCOMPARE(lines[5], u"spoken"_s);
}

void TestSpeechd::tenTextsAlternatingLanguages()
{
    const QStringList texts { u"abandon"_s, u"捨てる、見捨てる"_s, u"Good!!"_s, u"1年間"_s,
        u"be willing to"_s, u"（be willing to ～）進んで～する"_s, u"Bad!!"_s, u"100万"_s,
        u"a < b & c"_s, prompt };
    for (const QString &text : texts)
        speaker_.SpeakToMe(text);
}

void TestSpeechd::holdsInputWhileSpeaking()
{
    CountingWindow window;
    QVERIFY(showWithQueuedKey(window));

    speaker_.SpeakToMe(u"Good!!"_s);
    QCOMPARE(window.keyPresses, 0);
    QVERIFY2(window.updates > 0, "the window was not updated while speaking");

    // Held, not lost: the key arrives once the event loop runs again.
    QTRY_COMPARE(window.keyPresses, 1);
}

void TestSpeechd::daemonGoneMidway()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    // The daemon dies between two texts: the next text fails with the reason, the one
    // after it starts a new daemon and is spoken.
    const QStringList lines
        = speakAlone(runtime, { u"a"_s, u"@kill-daemon"_s, u"b"_s, u"c"_s }, {});
    stopDaemon(runtime);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], u"spoken"_s);
    QCOMPARE(lines[1], u"killed"_s);
    QVERIFY2(lines[2].startsWith(errorStart + u"デーモンが読み上げを受け付けません"_s),
        qPrintable(lines[2]));
    QCOMPARE(lines[3], u"spoken"_s);
}

void TestSpeechd::daemonKilledWhileSpeaking()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    // About eight seconds of speech; the daemon is killed a second into it.
    const QString text = u"It was the best of times, it was the worst of times, it was the age "
                         "of wisdom, it was the age of foolishness, it was the epoch of belief."_s;
    QElapsedTimer timer;
    timer.start();
    const QStringList lines
        = speakAlone(runtime, { u"a"_s, u"@kill-daemon-soon"_s, text, u"b"_s }, {});
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[1], u"killed"_s);
    QCOMPARE(lines[2], errorStart + u"デーモンとの接続が切れました（デーモンが止まりました）"_s);
    QCOMPARE(lines[3], u"spoken"_s);
    stopDaemon(runtime);
    // Noticed at once: no limit was waited out (the text's alone is over a minute).
    QVERIFY2(elapsed < 15'000, qPrintable(QString::number(elapsed)));
}

void TestSpeechd::daemonCannotStart()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    // Two texts, the empty one included: each call tries again and fails the same way.
    const QStringList lines = speakAlone(runtime, { QString(), u"apple"_s },
        { { u"SPEECHD_CMD"_s, runtime.filePath(u"no-such-speech-dispatcher"_s) } });
    QCOMPARE(lines.size(), 2);
    for (const QString &line : lines) {
        QVERIFY2(line.startsWith(errorStart + u"デーモンを起動できません"_s), qPrintable(line));
        QVERIFY2(line.contains(u"no-such-speech-dispatcher"), qPrintable(line));
    }
}

void TestSpeechd::noSoundServer()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QElapsedTimer timer;
    timer.start();
    const QStringList lines = speakAlone(runtime, { u"a"_s, u"b"_s, u"c"_s },
        { { u"PULSE_SERVER"_s, runtime.filePath(u"no-pulse"_s) } });
    const qint64 elapsed = timer.elapsed();
    stopDaemon(runtime);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith(errorStart), qPrintable(lines[0]));
    QVERIFY2(lines[0].contains(u"音を出す装置が使えない"), qPrintable(lines[0]));
    // The texts after it fail at once, naming the sound server: no limit is waited twice.
    for (const QString &line : lines.mid(1)) {
        QVERIFY2(
            line.startsWith(
                u"サウンドサーバー PulseAudio で再生できません: サウンドサーバーにつながりません"_s),
            qPrintable(line));
    }
    QVERIFY2(elapsed < 20'000, qPrintable(QString::number(elapsed)));
}

void TestSpeechd::cleanupTestCase()
{
    stopDaemon(runtime_);
}

QTEST_MAIN(TestSpeechd)
#include "tst_speechd.moc"
