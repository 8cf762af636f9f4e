/*
 * Checks how Japanese text is turned into what an engine is given to speak. kanaReading writes a
 * mixed text in katakana, with its numbers read out and its Latin words kept; numberReading covers
 * the digits by themselves. The SSML functions then wrap a text for the engine, and the input of
 * the first SSML check has the form that kanaReading returns. Apart from that last test, each
 * function is checked row by row from its _data table.
 */
#include "reading.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestReading : public QObject
{
    Q_OBJECT

private slots:
    void kanaReading_data();
    void kanaReading();
    void numberReading_data();
    void numberReading();
    void ssmlMarksEnglishAndEscapes();
};

void TestReading::kanaReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reading");

    // The prompts the program speaks.
    QTest::newRow("test prompt") << u"どの学年の単語テストをしますか？"_s
                                 << u"ドノガクネンノタンゴテストオシマスカ？"_s;
    // The particle を is written オ, as it sounds, and a long vowel in a word gets ー, as in ヒョージ.
    QTest::newRow("display prompt")
        << u"どの学年の単語を表示しますか？"_s << u"ドノガクネンノタンゴオヒョージシマスカ？"_s;
    // Words of the shipped lists, with okurigana.
    QTest::newRow("okurigana") << u"取り替える"_s << u"トリカエル"_s;
    QTest::newRow("okurigana, compound verb") << u"申し込む"_s << u"モーシコム"_s;
    QTest::newRow("two meanings") << u"見つける、発見する"_s << u"ミツケル、ハッケンスル"_s;
    QTest::newRow("list name") << u"中学1年"_s << u"チューガクイチネン"_s;
    // Numbers, with the words that count them.
    QTest::newRow("one year long") << u"1年間"_s << u"イチネンカン"_s;
    QTest::newRow("a million") << u"100万"_s << u"ヒャクマン"_s;
    QTest::newRow("thousands comma") << u"1,000人"_s << u"センニン"_s;
    QTest::newRow("decimal") << u"3.5倍"_s << u"サンテンゴバイ"_s;
    // The opening bracket becomes the pause; the closing one, with nothing after it, leaves no
    // trace.
    QTest::newRow("native counter") << u"1つ（の）"_s << u"ヒトツ、ノ"_s;
    QTest::newRow("month said differently") << u"9月"_s << u"クガツ"_s;
    // 分 is フン by itself and turns to プン after ヨン, so number and counter cannot be read apart and
    // joined.
    QTest::newRow("minutes, sound change") << u"4分"_s << u"ヨンプン"_s;
    // ジュウ keeps its ウ here, as numberReading writes it, though words get ー, as in チューガク.
    QTest::newRow("full-width digits") << u"２０２４年"_s << u"ニセンニジュウヨンネン"_s;
    // Mixed texts: Latin words stay, brackets and tildes are one pause.
    QTest::newRow("phrase with English")
        << u"（be willing to ～）進んで～する"_s << u"be willing to、ススンデ、スル"_s;
    QTest::newRow("placeholders") << u"Aが～するのを妨げる"_s << u"Aガ、スルノオサマタゲル"_s;
    // The 、 and the bracket after it give one pause, not two.
    QTest::newRow("preposition in brackets")
        << u"取引、（with）対処する"_s << u"トリヒキ、with、タイショスル"_s;
    // This 〜 is another character than the ～ in the rows above, and both have to be known. At the
    // start it gives no pause.
    QTest::newRow("leading wave dash") << u"〜を当然と思う"_s << u"オトーゼントオモウ"_s;
    QTest::newRow("full-width Latin, half-width kana") << u"ＡＢＣとｶﾀｶﾅ"_s << u"ABCトカタカナ"_s;
    // Without Japanese characters nothing changes, not even full-width forms or numbers.
    QTest::newRow("English word") << u"abandon"_s << u"abandon"_s;
    QTest::newRow("verdict") << u"Bad!!"_s << u"Bad!!"_s;
    // numberReading would make ゼロゼロナナ of this; kanaReading reads a number only beside Japanese
    // characters.
    QTest::newRow("number alone") << u"007"_s << u"007"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestReading::kanaReading()
{
    QFETCH(QString, text);
    QFETCH(QString, reading);
    QCOMPARE(speech::kanaReading(text), reading);
}

void TestReading::numberReading_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("reading");

    QTest::newRow("zero") << u"0"_s << u"ゼロ"_s;
    QTest::newRow("ten") << u"10"_s << u"ジュウ"_s;
    QTest::newRow("sound changes") << u"3600"_s << u"サンゼンロッピャク"_s;
    QTest::newRow("eight hundred and eight thousand") << u"8800"_s << u"ハッセンハッピャク"_s;
    QTest::newRow("ten thousand") << u"10000"_s << u"イチマン"_s;
    // Digits are grouped by four from the right: 1, 0000, 0001. The middle group is all zeros, so
    // its マン is not said.
    QTest::newRow("empty groups") << u"100000001"_s << u"イチオクイチ"_s;
    QTest::newRow("trillion") << u"1000000000000"_s << u"イッチョウ"_s;
    QTest::newRow("commas") << u"12,345"_s << u"イチマンニセンサンビャクヨンジュウゴ"_s;
    // After the point the digits are read singly: ニゴ, not ニジュウゴ.
    QTest::newRow("decimal") << u"0.25"_s << u"ゼロテンニゴ"_s;
    QTest::newRow("leading zero") << u"007"_s << u"ゼロゼロナナ"_s;
    // Four groups of four, up to チョウ, hold 16 digits; with 17 the digits are read one by one.
    QTest::newRow("seventeen digits")
        << u"12345678901234567"_s
        << u"イチニサンヨンゴロクナナハチキュウゼロイチニサンヨンゴロクナナ"_s;
}

void TestReading::numberReading()
{
    QFETCH(QString, number);
    QFETCH(QString, reading);
    QCOMPARE(speech::numberReading(number), reading);
}

void TestReading::ssmlMarksEnglishAndEscapes()
{
    // The words and the spaces between them share one voice element, and the 、 stays outside it.
    QCOMPARE(speech::japaneseSsml(u"be willing to、ススンデ"_s),
        u"<speak><voice xml:lang=\"en\">be willing to</voice>、ススンデ</speak>"_s);
    // A word is text, never markup.
    QCOMPARE(speech::japaneseSsml(u"<b>タ</b>&"_s),
        u"<speak>&lt;<voice xml:lang=\"en\">b</voice>&gt;タ&lt;/<voice xml:lang=\"en\">b</voice>&gt;&amp;</speak>"_s);
    // Latin letters get no voice element here; only the escaping is the same.
    QCOMPARE(
        speech::plainSsml(u"a < b & \"c\""_s), u"<speak>a &lt; b &amp; &quot;c&quot;</speak>"_s);
}

QTEST_GUILESS_MAIN(TestReading)
#include "tst_reading.moc"
