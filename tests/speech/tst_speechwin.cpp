// The Windows voices: flite and Open JTalk in this process against Debian's programs
// speaking the same texts, Open JTalk's files in folders the ANSI code page cannot
// spell, and waveOut heard through the sound server (recorded with waveIn from the
// default source, the silent sink's monitor).
#include "debiansvoice.h"
#include "localspeaker.h"
#include "makespeaker.h"
#include "sound/winmmsink.h"
#include "speaker.h"
#include "voices/fliteengine.h"
#include "voices/openjtalklibengine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

// mmsystem.h needs windows.h first.
#include <windows.h>

#include <mmsystem.h>

#include <cmath>
#include <numbers>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString programDir = QStringLiteral(VOKARU_PROGRAM_DIR);
const QString referenceDir = QStringLiteral(VOKARU_VOICE_REFERENCES);
const QString checkTable = QStringLiteral(VOKARU_VOICE_CHECK_TABLE);

speech::OpenJTalkLibEngine::Files shippedFiles()
{
    return { programDir, programDir + u"/nitech_jp_atr503_m001.htsvoice"_s };
}

speech::Pcm reference(const QString &name)
{
    QFile file(referenceDir + u'/' + name + u".wav"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return speech::pcmFromWav(file.readAll()).value_or(speech::Pcm {});
}

speech::Pcm tone(std::chrono::milliseconds length, int amplitude = 8000)
{
    speech::Pcm pcm { 48000, {} };
    const auto n = std::size_t(48 * length.count());
    for (std::size_t i = 0; i < n; ++i)
        pcm.samples.push_back(
            std::int16_t(amplitude * std::sin(2 * std::numbers::pi * 1000 * i / 48000.0)));
    return pcm;
}

// Records the default capture device at 16 kHz into one buffer until stopped.
class Recorder
{
public:
    static constexpr int rate = 16000;

    bool start(std::chrono::seconds capacity)
    {
        samples_.assign(std::size_t(rate * capacity.count()), 0);
        WAVEFORMATEX format {};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = rate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 2;
        format.nAvgBytesPerSec = rate * 2;
        if (waveInOpen(&handle_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
            return false;
        header_.lpData = reinterpret_cast<LPSTR>(samples_.data());
        header_.dwBufferLength = DWORD(samples_.size() * 2);
        const bool started
            = waveInPrepareHeader(handle_, &header_, sizeof header_) == MMSYSERR_NOERROR
            && waveInAddBuffer(handle_, &header_, sizeof header_) == MMSYSERR_NOERROR
            && waveInStart(handle_) == MMSYSERR_NOERROR;
        // Under Wine a new stream of the sound server loses its first second, recording
        // as playing.
        std::this_thread::sleep_for(1500ms);
        return started;
    }
    // The recording, in 10 ms windows: the loud ones marked true.
    std::vector<bool> stop()
    {
        waveInReset(handle_);
        waveInUnprepareHeader(handle_, &header_, sizeof header_);
        waveInClose(handle_);
        handle_ = nullptr;
        std::vector<bool> loud;
        const std::size_t recorded = header_.dwBytesRecorded / 2;
        for (std::size_t at = 0; at + rate / 100 <= recorded; at += rate / 100) {
            double energy = 0;
            for (std::size_t i = at; i < at + rate / 100; ++i)
                energy += double(samples_[i]) * samples_[i];
            loud.push_back(std::sqrt(energy / (rate / 100)) > 300);
        }
        return loud;
    }
    ~Recorder()
    {
        if (handle_)
            stop();
    }

private:
    HWAVEIN handle_ = nullptr;
    WAVEHDR header_ {};
    std::vector<std::int16_t> samples_;
};

// Milliseconds of loud windows in a recording.
int loudMs(const std::vector<bool> &loud)
{
    return int(std::count(loud.begin(), loud.end(), true)) * 10;
}

// Copies the shipped voice and dictionary into dir.
bool copyVoice(const QString &dir)
{
    if (!QDir().mkpath(dir))
        return false;
    const speech::OpenJTalkLibEngine::Files shipped = shippedFiles();
    for (const QString &name : { u"char.bin"_s, u"matrix.bin"_s, u"sys.dic"_s, u"unk.dic"_s }) {
        if (!QFile::copy(shipped.dictionary + u'/' + name, dir + u'/' + name))
            return false;
    }
    return QFile::copy(shipped.voice, dir + u"/voice.htsvoice"_s);
}

} // namespace

class TestSpeechWin : public QObject
{
    Q_OBJECT

private slots:
    void matchesDebiansPrograms_data();
    void matchesDebiansPrograms();
    void foldersTheCodePageCannotSpell_data();
    void foldersTheCodePageCannotSpell();
    void missingFiles();
    void nothingToSay();
    void soundIsHeard();
    void cancelStopsTheSound();
    void promptIsHeard();
    void namedEngineIsMissing();
};

void TestSpeechWin::matchesDebiansPrograms_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QFile table(checkTable);
    QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
    while (!table.atEnd()) {
        const QString line = QString::fromUtf8(table.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 3);
        QTest::newRow(qPrintable(fields[0])) << fields[1] << fields[2];
    }
}

void TestSpeechWin::matchesDebiansPrograms()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    const speech::Pcm expected = reference(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY2(!expected.samples.empty(), "no reference sound");
    if (language == u"ja") {
        speech::OpenJTalkLibEngine engine(shippedFiles());
        const QString other = debiansvoice::otherSpeech(engine.synthesize(text), expected);
        QVERIFY2(other.isEmpty(), qPrintable(other));
        return;
    }
    speech::FliteEngine engine;
    const speech::Pcm spoken = engine.synthesize(text);
    QCOMPARE(spoken.rate, expected.rate);
    QCOMPARE(spoken.samples.size(), expected.samples.size());
    // Same voice: the same sound up to rounding in another compiler's floating point
    // (measured: 0.997).
    QVERIFY2(debiansvoice::likeness(spoken, expected) > 0.99,
        qPrintable(QString::number(debiansvoice::likeness(spoken, expected))));
}

void TestSpeechWin::foldersTheCodePageCannotSpell_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("Japanese, in code page 932") << u"音声の辞書"_s;
    QTest::newRow("Korean, outside it") << u"음성 사전"_s;
}

void TestSpeechWin::foldersTheCodePageCannotSpell()
{
    QFETCH(QString, folder);
    QCOMPARE(GetACP(), 932u);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString dir = temp.path() + u'/' + folder;
    QVERIFY(copyVoice(dir));
    speech::OpenJTalkLibEngine engine({ dir, dir + u"/voice.htsvoice"_s });
    const speech::Pcm spoken = engine.synthesize(u"どの学年の単語テストをしますか？"_s);
    const QString other = debiansvoice::otherSpeech(spoken, reference(u"prompt"_s));
    QVERIFY2(other.isEmpty(), qPrintable(other));
}

void TestSpeechWin::missingFiles()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const speech::OpenJTalkLibEngine::Files shipped = shippedFiles();
    const QString noVoice = temp.path() + u"/none.htsvoice"_s;
    const QString noDictionary = temp.path() + u"/dic"_s;
    for (const auto &[files, named] :
        { std::pair { speech::OpenJTalkLibEngine::Files { shipped.dictionary, noVoice }, noVoice },
            std::pair { speech::OpenJTalkLibEngine::Files { noDictionary, shipped.voice },
                noDictionary } }) {
        speech::OpenJTalkLibEngine engine(files);
        try {
            engine.synthesize(u"テスト"_s);
            QFAIL("spoke without its files");
        } catch (const speech::SpeechError &error) {
            QVERIFY2(error.message().contains(named), qPrintable(error.message()));
        }
    }
    // A file that is not a voice: refused, not spoken.
    QFile junk(temp.path() + u"/junk.htsvoice"_s);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a voice\n");
    junk.close();
    speech::OpenJTalkLibEngine engine({ shipped.dictionary, junk.fileName() });
    QVERIFY_THROWS_EXCEPTION(speech::SpeechError, engine.load());
}

void TestSpeechWin::nothingToSay()
{
    speech::OpenJTalkLibEngine engine(shippedFiles());
    for (const QString &text : { u"、"_s, QString(), u"\n"_s }) {
        const speech::Pcm pcm = engine.synthesize(text);
        QVERIFY(pcm.samples.empty());
        QCOMPARE(pcm.rate, 16000);
    }
    // The engine is fine afterwards.
    const QString other = debiansvoice::otherSpeech(
        engine.synthesize(u"どの学年の単語テストをしますか？"_s), reference(u"prompt"_s));
    QVERIFY2(other.isEmpty(), qPrintable(other));
}

void TestSpeechWin::soundIsHeard()
{
    Recorder recorder;
    QVERIFY(recorder.start(5s));
    speech::WinMMSink sink;
    bool started = false;
    std::atomic<bool> cancel = false;
    sink.play(
        tone(800ms), [&] { started = true; }, cancel);
    QVERIFY(started);
    QTest::qWait(300);
    const std::vector<bool> loud = recorder.stop();
    // All of it heard, nothing after it.
    QVERIFY2(loudMs(loud) >= 700 && loudMs(loud) <= 900, qPrintable(QString::number(loudMs(loud))));
    // A second sound on the open device.
    QVERIFY(recorder.start(5s));
    sink.play(
        tone(400ms), [] {}, cancel);
    QTest::qWait(300);
    QVERIFY(loudMs(recorder.stop()) >= 300);
}

void TestSpeechWin::cancelStopsTheSound()
{
    speech::WinMMSink sink;
    std::atomic<bool> cancel = false;
    // Once the new device has settled.
    sink.play(
        tone(10ms, 0), [] {}, cancel);
    Recorder recorder;
    QVERIFY(recorder.start(8s));
    QElapsedTimer clock;
    std::thread canceller([&] {
        std::this_thread::sleep_for(500ms);
        cancel = true;
    });
    clock.start();
    sink.play(
        tone(5s), [] {}, cancel);
    const qint64 returned = clock.elapsed();
    canceller.join();
    QTest::qWait(1000);
    const int heard = loudMs(recorder.stop());
    QVERIFY2(returned < 800, qPrintable(QString::number(returned)));
    QVERIFY2(heard >= 300 && heard < 1000, qPrintable(QString::number(heard)));

    // A cancel while a new device settles plays nothing and returns at once.
    speech::WinMMSink fresh(2s);
    QVERIFY(recorder.start(5s));
    clock.restart();
    fresh.play(
        tone(1s), [] {}, cancel);
    QVERIFY(clock.elapsed() < 200);
    QTest::qWait(300);
    QCOMPARE(loudMs(recorder.stop()), 0);
}

void TestSpeechWin::promptIsHeard()
{
    // The whole way, as the program speaks: both engines, the runs, the sink.
    Recorder recorder;
    QVERIFY(recorder.start(10s));
    speech::LocalSpeaker speaker(std::make_unique<speech::FliteEngine>(),
        std::make_unique<speech::OpenJTalkLibEngine>(shippedFiles()),
        std::make_unique<speech::WinMMSink>());
    speaker.SpeakToMe(u"どの学年の単語テストをしますか？"_s);
    speaker.SpeakToMe(u"Good!!"_s);
    QTest::qWait(300);
    const int heard = loudMs(recorder.stop());
    // The prompt is about 2 s of voice, "Good" a quarter of a second; speech has quiet
    // moments between its sounds.
    QVERIFY2(heard >= 1200 && heard <= 3500, qPrintable(QString::number(heard)));
}

void TestSpeechWin::namedEngineIsMissing()
{
    // This build has only its own voices: another engine asked for by name says so at
    // each text, naming it.
    qputenv("VOKARU_SPEECH", "speechd");
    const std::unique_ptr<speech::Speaker> speaker = speech::makeSpeaker();
    qunsetenv("VOKARU_SPEECH");
    for (int i = 0; i < 2; ++i) {
        try {
            speaker->SpeakToMe(u"hello"_s);
            QFAIL("spoke through a missing engine");
        } catch (const speech::SpeechError &error) {
            QCOMPARE(error.message(), u"音声エンジン speechd はこの版にはありません"_s);
        }
    }
}

QTEST_MAIN(TestSpeechWin)
#include "tst_speechwin.moc"
