// The voices are loaded only when speech is wanted: a program with speech off makes its
// speaker but never prepares it, and must hold neither flite's voice nor Open JTalk's
// dictionary.
#include "localspeaker.h"
#include "makespeaker.h"
#include "voices/fliteengine.h"
#include "voices/openjtalklibengine.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What this process has mapped: its libraries and mapped files.
QString mapped()
{
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) ? QString::fromUtf8(maps.readAll()) : QString();
}

class SilentSink : public speech::SoundSink
{
public:
    QString name() const override { return u"silent"_s; }
    void play(const speech::Pcm &, const std::function<void()> &started,
        const std::atomic<bool> &) override
    {
        started();
    }
};

} // namespace

class TestVoiceLoading : public QObject
{
    Q_OBJECT

private slots:
    void loadedOnlyWhenPrepared();
};

void TestVoiceLoading::loadedOnlyWhenPrepared()
{
    const QString dictionary = speech::OpenJTalkLibEngine::installedFiles().dictionary;
    const auto voicesMapped = [&] {
        const QString maps = mapped();
        return std::pair { maps.contains(u"libflite_cmu_us_rms"), maps.contains(dictionary) };
    };
    QVERIFY(!mapped().isEmpty());
    QCOMPARE(voicesMapped(), std::pair(false, false));

    // The program's speaker, made as the program starts with speech off.
    const std::unique_ptr<speech::Speaker> programs = speech::makeSpeaker({ u"Good!!"_s });
    QTest::qWait(500);
    QCOMPARE(voicesMapped(), std::pair(false, false));

    // Prepared, as when speech is on: both voices load, in the background.
    speech::LocalSpeaker speaker(std::make_unique<speech::FliteEngine>(),
        std::make_unique<speech::OpenJTalkLibEngine>(speech::OpenJTalkLibEngine::Files {
            dictionary, QStringLiteral(VOKARU_PROGRAM_DIR "/nitech_jp_atr503_m001.htsvoice") }),
        std::make_unique<SilentSink>());
    speaker.prepare();
    QTRY_COMPARE_WITH_TIMEOUT(voicesMapped(), std::pair(true, true), 20'000);
    speaker.SpeakToMe(u"どの学年の単語テストをしますか？ Good!!"_s);
}

QTEST_GUILESS_MAIN(TestVoiceLoading)
#include "tst_voiceloading.moc"
