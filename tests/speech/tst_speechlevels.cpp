// The real voices as they are played: no piece peaks above -1 dBFS, and English and
// Japanese texts, verdicts and prompts are equally loud. Among the texts are those that
// Open JTalk drives to full scale.
#include "localspeaker.h"
#include "voices/fliteengine.h"
#include "voices/openjtalkfiles.h"
#include "voices/openjtalklibengine.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Keeps the sound handed to it, unplayed.
class CaptureSink : public speech::SoundSink
{
public:
    QString name() const override { return u"capture"_s; }
    void play(const speech::Pcm &pcm, const std::function<void()> &started,
        const std::atomic<bool> &) override
    {
        heard.samples.insert(heard.samples.end(), pcm.samples.begin(), pcm.samples.end());
        started();
    }
    speech::Pcm heard;
};

std::unique_ptr<speech::VoiceEngine> japaneseEngine()
{
    return std::make_unique<speech::OpenJTalkLibEngine>(
        speech::OpenJTalkLibEngine::Files { speech::installedOpenJTalkDictionary(),
            QStringLiteral(VOKARU_PROGRAM_DIR "/nitech_jp_atr503_m001.htsvoice") });
}

int peakOf(const speech::Pcm &pcm)
{
    int peak = 0;
    for (const std::int16_t s : pcm.samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

} // namespace

class TestSpeechLevels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void evenAndNeverClipped_data();
    void evenAndNeverClipped();
    void engineNeverCutsFlat_data();
    void engineNeverCutsFlat();

private:
    CaptureSink *sink_ = nullptr;
    std::unique_ptr<speech::LocalSpeaker> speaker_;
};

void TestSpeechLevels::initTestCase()
{
    auto sink = std::make_unique<CaptureSink>();
    sink_ = sink.get();
    speaker_ = std::make_unique<speech::LocalSpeaker>(
        std::make_unique<speech::FliteEngine>(), japaneseEngine(), std::move(sink));
}

void TestSpeechLevels::evenAndNeverClipped_data()
{
    QTest::addColumn<QString>("text");
    // Made at full scale by Open JTalk, hundreds of samples of them.
    QTest::newRow("浮かぶ、浮く") << u"浮かぶ、浮く"_s;
    QTest::newRow("難民") << u"難民"_s;
    QTest::newRow("ほお") << u"ほお"_s;
    QTest::newRow("住む、生きる") << u"住む、生きる"_s;
    QTest::newRow("live") << u"live"_s;
    QTest::newRow("22番目の") << u"22番目の"_s;
    QTest::newRow("prompt") << u"どの学年の単語テストをしますか？"_s;
    QTest::newRow("verdict right") << u"Good!!"_s;
    QTest::newRow("verdict wrong") << u"Bad!!"_s;
    QTest::newRow("English") << u"refugee"_s;
    QTest::newRow("English pattern") << u"between A and B"_s;
    QTest::newRow("English inside Japanese") << u"（regard A as B）AをBとみなす"_s;
}

void TestSpeechLevels::evenAndNeverClipped()
{
    QFETCH(QString, text);
    sink_->heard = speech::Pcm {};
    speaker_->SpeakToMe(text);
    const speech::Pcm &heard = sink_->heard;
    QVERIFY2(heard.duration() > std::chrono::milliseconds(200),
        qPrintable(QString::number(heard.samples.size())));
    // -1 dBFS is 29205 of 32768.
    const int peak = peakOf(heard);
    QVERIFY2(peak <= 29205, qPrintable(QString::number(peak)));
    // Within 3 dB of the level every text is brought to, so within 3 dB of each other.
    const double level = speech::speechLevel(heard);
    QVERIFY2(std::abs(level - speech::Loudness().levelDb) <= 3, qPrintable(QString::number(level)));
}

void TestSpeechLevels::engineNeverCutsFlat_data()
{
    QTest::addColumn<QString>("text");
    // The texts Open JTalk's voice drives furthest past full scale.
    for (const QString &text : { u"浮かぶ、浮く"_s, u"難民"_s, u"ほお"_s, u"住む、生きる"_s })
        QTest::newRow(qPrintable(text)) << text;
}

// The Japanese engine's own sound, before any level stage: a wave cut flat at full scale
// stays distorted however it is scaled afterwards.
void TestSpeechLevels::engineNeverCutsFlat()
{
    QFETCH(QString, text);
    const speech::Pcm made = japaneseEngine()->synthesize(text);
    QVERIFY(!made.samples.empty());
    const auto flat = std::count_if(made.samples.begin(), made.samples.end(),
        [](std::int16_t s) { return s == 32767 || s == -32768; });
    QCOMPARE(flat, 0);
}

QTEST_GUILESS_MAIN(TestSpeechLevels)
#include "tst_speechlevels.moc"
