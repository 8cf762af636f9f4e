#include "localspeaker.h"
#include "makespeaker.h"
#include "speechchoice.h"
#include "ttsspeaker.h"
#ifdef VOKARU_HAVE_LOCAL_VOICES
#include "spdspeaker.h"
#endif

#include <QTest>

using namespace Qt::StringLiterals;

class TestSpeechChoice : public QObject
{
    Q_OBJECT

private slots:
    void japaneseText_data();
    void japaneseText();
    void engines_data();
    void engines();
    void emptyTextReachesEngine();
    void missingEngineIsNamed();
    void speakerFollowsTheEnvironment_data();
    void speakerFollowsTheEnvironment();
};

void TestSpeechChoice::japaneseText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("japanese");

    QTest::newRow("English word") << u"apple"_s << false;
    QTest::newRow("verdict") << u"Good!!"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("accented Latin") << u"café naïve"_s << false;
    QTest::newRow("Greek and Cyrillic") << u"αβγ жизнь"_s << false;
    QTest::newRow("Hangul") << u"한국어"_s << false;
    QTest::newRow("hiragana") << u"りんご"_s << true;
    QTest::newRow("katakana") << u"テスト"_s << true;
    QTest::newRow("kanji") << u"単語"_s << true;
    QTest::newRow("grade prompt") << u"どの学年の単語テストをしますか？"_s << true;
    QTest::newRow("Japanese comma only") << u"a、b"_s << true;
    QTest::newRow("fullwidth Latin") << u"ＡＢＣ"_s << true;
    QTest::newRow("halfwidth katakana") << u"ｱｲｳ"_s << true;
    QTest::newRow("kanji beyond the basic plane") << QString::fromUcs4(U"\U00020B9F") << true;
    QTest::newRow("mixed, Japanese last") << u"apple りんご"_s << true;
    QTest::newRow("list name") << u"中学1年"_s << true;
}

void TestSpeechChoice::japaneseText()
{
    QFETCH(QString, text);
    QFETCH(bool, japanese);
    QCOMPARE(speech::isJapaneseText(text), japanese);
}

void TestSpeechChoice::engines_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QStringList>("available");
    QTest::addColumn<QStringList>("expected");

    const QStringList linux { "flite", "speechd" };
    QTest::newRow("Linux: speech-dispatcher, flite no fallback")
        << QString() << linux << QStringList { "speechd" };
    QTest::newRow("flite only: the platform default")
        << QString() << QStringList { "flite" } << QStringList { QString() };
    QTest::newRow("speech-dispatcher only")
        << QString() << QStringList { "speechd" } << QStringList { "speechd" };
    QTest::newRow("Windows: the platform default")
        << QString() << QStringList { "sapi", "winrt" } << QStringList { QString() };
    QTest::newRow("no engine at all") << QString() << QStringList() << QStringList();
    QTest::newRow("requested engine alone") << u"flite"_s << linux << QStringList { "flite" };
    QTest::newRow("requested engine that is missing")
        << u"sapi"_s << linux << QStringList { "sapi" };
}

void TestSpeechChoice::engines()
{
    QFETCH(QString, requested);
    QFETCH(QStringList, available);
    QFETCH(QStringList, expected);
    QCOMPARE(speech::enginesToTry(requested, available), expected);
}

void TestSpeechChoice::emptyTextReachesEngine()
{
    // An empty caption is passed on like any text: with the engine missing, an error.
    speech::TtsSpeaker speaker(u"no-such-engine"_s);
    QVERIFY_THROWS_EXCEPTION(speech::SpeechError, speaker.SpeakToMe(QString()));
    QVERIFY(speaker.engineName().isEmpty());
}

void TestSpeechChoice::missingEngineIsNamed()
{
    speech::TtsSpeaker speaker(u"no-such-engine"_s);
    for (int call = 0; call < 2; ++call) {
        try {
            speaker.SpeakToMe(u"apple"_s);
            QFAIL("speaking with a missing engine succeeded");
        } catch (const speech::SpeechError &error) {
            QVERIFY2(
                error.message().startsWith(u"音声エンジン no-such-engine で読み上げられません: "),
                qPrintable(error.message()));
        }
        QVERIFY(speaker.engineName().isEmpty());
    }
}

void TestSpeechChoice::speakerFollowsTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("choice");
    QTest::addColumn<QString>("speaker");
#ifdef VOKARU_HAVE_LOCAL_VOICES
    QTest::newRow("default") << QByteArray() << "local";
    QTest::newRow("speech-dispatcher") << QByteArray("speech-dispatcher") << "speech-dispatcher";
#else
    QTest::newRow("default") << QByteArray() << "QTextToSpeech";
#endif
    QTest::newRow("a Qt engine") << QByteArray("flite") << "QTextToSpeech";
}

void TestSpeechChoice::speakerFollowsTheEnvironment()
{
    QFETCH(QByteArray, choice);
    QFETCH(QString, speaker);
    const QByteArray before = qgetenv("VOKARU_SPEECH");
    qputenv("VOKARU_SPEECH", choice);
    const std::unique_ptr<speech::Speaker> made = speech::makeSpeaker();
    qputenv("VOKARU_SPEECH", before);
    QString kind;
    if (dynamic_cast<speech::LocalSpeaker *>(made.get()))
        kind = QStringLiteral("local");
    else if (dynamic_cast<speech::TtsSpeaker *>(made.get()))
        kind = QStringLiteral("QTextToSpeech");
#ifdef VOKARU_HAVE_LOCAL_VOICES
    else if (dynamic_cast<speech::SpdSpeaker *>(made.get()))
        kind = QStringLiteral("speech-dispatcher");
#endif
    QCOMPARE(kind, speaker);
}

QTEST_GUILESS_MAIN(TestSpeechChoice)
#include "tst_speechchoice.moc"
