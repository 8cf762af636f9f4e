// Real speech: the flite engine speaking into the silent sound server that
// scripts/test.sh starts.
#include "countingwindow.h"
#include "ttsspeaker.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs speechsay with the sound server pointed at nothing.
QStringList speakWithoutSoundServer(const QStringList &texts)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PULSE_SERVER"_s, u"unix:/nonexistent/pulse/native"_s);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(SPEECHSAY_PATH), QStringList { u"flite"_s } + texts);
    if (!process.waitForFinished(120'000))
        return { u"speechsay did not finish"_s };
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestSpeechFlite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void speaksAndBlocks();
    void holdsInputWhileSpeaking();
    void noSoundServerNamesEngine();
};

void TestSpeechFlite::initTestCase()
{
    QProcess pactl;
    pactl.start(u"pactl"_s, { u"info"_s });
    const bool running = pactl.waitForFinished(10'000) && pactl.exitStatus() == QProcess::NormalExit
        && pactl.exitCode() == 0;
    if (!running)
        QFAIL("No PulseAudio server runs. Run scripts/test.sh, or start a silent one with: "
              "pulseaudio -D --exit-idle-time=-1 -n --load=\"module-null-sink sink_name=null\" "
              "--load=module-native-protocol-unix");
}

void TestSpeechFlite::speaksAndBlocks()
{
    speech::TtsSpeaker speaker(u"flite"_s);
    // Two calls in a row: each returns only after its own text has been spoken.
    for (int call = 0; call < 2; ++call) {
        QElapsedTimer timer;
        timer.start();
        speaker.SpeakToMe(u"Good!!"_s);
        const qint64 elapsed = timer.elapsed();
        QVERIFY2(elapsed >= 300, qPrintable(u"returned after %1 ms"_s.arg(elapsed)));
        QCOMPARE(speaker.engineName(), u"flite"_s);
    }
}

void TestSpeechFlite::holdsInputWhileSpeaking()
{
    CountingWindow window;
    QVERIFY(showWithQueuedKey(window));

    speech::TtsSpeaker speaker(u"flite"_s);
    speaker.SpeakToMe(u"Good!!"_s);
    QCOMPARE(window.keyPresses, 0);
    QVERIFY2(window.updates > 0, "the window was not updated while speaking");

    // Held, not lost: the key arrives once the event loop runs again.
    QTRY_COMPARE(window.keyPresses, 1);
}

void TestSpeechFlite::noSoundServerNamesEngine()
{
    // Two calls: the second starts again from scratch and fails the same way.
    const QStringList lines = speakWithoutSoundServer({ u"Good!!"_s, u"apple"_s });
    QCOMPARE(lines.size(), 2);
    for (const QString &line : lines) {
        QVERIFY2(line.startsWith(u"音声エンジン flite で読み上げられません: "), qPrintable(line));
        QVERIFY2(line.contains(u"No audio device available"), qPrintable(line));
    }
}

QTEST_MAIN(TestSpeechFlite)
#include "tst_speechflite.moc"
