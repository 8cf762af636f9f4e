/*
 * Checks two decisions taken before anything is spoken: whether a text counts as Japanese, and
 * which speaker makeSpeaker returns for the value of VOKARU_SPEECH. The speaker tests set the
 * variable, make one speaker, put the old value back and only then look at the result, so the
 * choice has to be settled inside makeSpeaker. Which speaker is expected by default depends on
 * whether VOKARU_HAVE_LOCAL_VOICES is defined.
 */
#include "localspeaker.h"
#include "makespeaker.h"
#include "speechchoice.h"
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
    void missingSpeakerIsNamed();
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
    // One Japanese mark among Latin letters is enough: the comma is the only character here
    // outside ASCII.
    QTest::newRow("Japanese comma only") << u"a、b"_s << true;
    QTest::newRow("fullwidth Latin") << u"ＡＢＣ"_s << true;
    QTest::newRow("halfwidth katakana") << u"ｱｲｳ"_s << true;
    // U+20B9F lies above U+FFFF, so the QString holds it as two surrogates; comparing single
    // UTF-16 units with the basic kanji range would miss it.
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

void TestSpeechChoice::missingSpeakerIsNamed()
{
    // A name this build has no speaker for: every text, the empty one too, is an error
    // that names it.
    const QByteArray before = qgetenv("VOKARU_SPEECH");
    qputenv("VOKARU_SPEECH", "no-such-speaker");
    const std::unique_ptr<speech::Speaker> made = speech::makeSpeaker();
    // Put back before the speaker is used: the error must still give the name that was set when
    // the speaker was made.
    qputenv("VOKARU_SPEECH", before);
    for (const QString &text : { u"apple"_s, QString() }) {
        try {
            made->SpeakToMe(text);
            QFAIL("speaking with a missing speaker succeeded");
        } catch (const speech::SpeechError &error) {
            QCOMPARE(error.message(), u"音声エンジン no-such-speaker はこの版にはありません"_s);
        }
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
    QTest::newRow("default") << QByteArray() << "missing";
#endif
    // Expected in both kinds of build, so the row stands outside the #ifdef.
    QTest::newRow("a name without a speaker") << QByteArray("flite") << "missing";
}

void TestSpeechChoice::speakerFollowsTheEnvironment()
{
    QFETCH(QByteArray, choice);
    QFETCH(QString, speaker);
    const QByteArray before = qgetenv("VOKARU_SPEECH");
    qputenv("VOKARU_SPEECH", choice);
    const std::unique_ptr<speech::Speaker> made = speech::makeSpeaker();
    // Restored ahead of the comparison, since a failing QCOMPARE returns at once and would leave
    // the choice set for later tests.
    qputenv("VOKARU_SPEECH", before);
    QString kind;
    if (dynamic_cast<speech::LocalSpeaker *>(made.get()))
        kind = QStringLiteral("local");
#ifdef VOKARU_HAVE_LOCAL_VOICES
    else if (dynamic_cast<speech::SpdSpeaker *>(made.get()))
        kind = QStringLiteral("speech-dispatcher");
#endif
    else
        kind = QStringLiteral("missing");
    QCOMPARE(kind, speaker);
}

QTEST_GUILESS_MAIN(TestSpeechChoice)
#include "tst_speechchoice.moc"
