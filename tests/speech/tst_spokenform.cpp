/*
 * Checks how a text is made ready for the voices before any sound is made, comparing strings and
 * lists of runs. Slots ending in _data fill tables of inputs and expected results, and Qt Test
 * then runs the slot of the same name once per row, fetching the columns by name. Two pairs cover
 * rewriting for one language, two cover cutting mixed text into English and Japanese runs, from
 * the text itself or from a given reading. The last two slots have no rows: one parses a small
 * table, the other looks up the shipped texts in the built-in one.
 */
#include "said/readingtable.h"
#include "said/spokenform.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using speech::JapaneseInput;
using speech::SpokenRun;
using speech::Voice;

namespace {

using Runs = QList<SpokenRun>;

SpokenRun en(const QString &text)
{
    return { Voice::English, text };
}

SpokenRun ja(const QString &text)
{
    return { Voice::Japanese, text };
}

// Gives failure messages their content, since a bare comparison of run lists would not print them.
// Two runs come out as "en:Excuse me. | ja:で、すみません"; no runs give an empty string.
QString describe(const Runs &runs)
{
    QStringList parts;
    for (const SpokenRun &run : runs)
        parts << (run.voice == Voice::English ? u"en:"_s : u"ja:"_s) + run.text;
    return parts.join(u" | ");
}

} // namespace

class TestSpokenForm : public QObject
{
    Q_OBJECT

private slots:
    void spokenEnglish_data();
    void spokenEnglish();
    void japaneseEngineText_data();
    void japaneseEngineText();
    void spokenRuns_data();
    void spokenRuns();
    void tabledRuns_data();
    void tabledRuns();
    void toHiragana_data();
    void toHiragana();
    void parseReadingTable();
    void everyShippedTextIsTabled();
};

void TestSpokenForm::spokenEnglish_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("said");

    // The tilde and "ing" count as one unit. Dropping the tilde alone, as a plain placeholder is
    // dropped below, would leave "stop ing".
    QTest::newRow("~ing is doing") << u"stop ~ing"_s << u"stop doing"_s;
    QTest::newRow("~ing in a question") << u"How about ~ing?"_s << u"How about doing?"_s;
    QTest::newRow("~ing mid-phrase") << u"prevent A from ~ing"_s << u"prevent Ay from doing"_s;
    QTest::newRow("placeholder at the end") << u"look at ~"_s << u"look at"_s;
    QTest::newRow("placeholder before ?") << u"How much is ~?"_s << u"How much is?"_s;
    // Between words the placeholder leaves a pause, a comma set against the word before it. At the
    // end or before a question mark it goes together with its space.
    QTest::newRow("placeholder inside") << u"keep ~ in mind"_s << u"keep, in mind"_s;
    QTest::newRow("full-width placeholder") << u"look for ～"_s << u"look for"_s;
    QTest::newRow("wave dash placeholder") << u"be good at 〜"_s << u"be good at"_s;
    // A hyphen with spaces around it becomes a comma, while the one inside "well-known" below has
    // no spaces and stays.
    QTest::newRow("slash") << u"burn - burned/burnt - burned/burnt"_s
                           << u"burn, burned or burnt, burned or burnt"_s;
    QTest::newRow("spaced slash") << u"A / B"_s << u"Ay or B"_s;
    // Placeholders are said as letters; the engine takes a lone A for the article.
    QTest::newRow("placeholders") << u"between A and B"_s << u"between Ay and B"_s;
    // A capital A at the start can be the letter or the article. This row and "A lot of people"
    // below hold the two sides apart, so a change to the rule has to satisfy both.
    QTest::newRow("placeholder A first") << u"A enough to B"_s << u"Ay enough to B"_s;
    QTest::newRow("placeholder at the end") << u"vitamin A"_s << u"vitamin Ay"_s;
    QTest::newRow("article") << u"A lot of people"_s << u"A lot of people"_s;
    QTest::newRow("article after a sentence") << u"Wait. A man came."_s << u"Wait. A man came."_s;
    QTest::newRow("letters in words stay")
        << u"P.E., T-shirt, I see."_s << u"P.E., T-shirt, I see."_s;
    // Numbers: group commas make one number, a slash between digits is a fraction.
    QTest::newRow("thousands") << u"1,000 yen"_s << u"1000 yen"_s;
    QTest::newRow("millions") << u"10,000,000"_s << u"10000000"_s;
    // Only a comma followed by a group of three digits joins a number. Here one digit follows, so
    // the two numbers are kept apart with a space.
    QTest::newRow("comma between other digits") << u"1,5"_s << u"1, 5"_s;
    QTest::newRow("half") << u"1/2"_s << u"1/2"_s;
    // Between digits the spaces around the slash go and the slash stays. With a digit on one side
    // only, as in the next row, it is said as "or".
    QTest::newRow("spaced fraction") << u"3 / 4 cup"_s << u"3/4 cup"_s;
    QTest::newRow("slash after a digit, before a word") << u"2/three"_s << u"2 or three"_s;
    QTest::newRow("bracketed hint is an aside") << u"(formal) depart"_s << u"formal, depart"_s;
    QTest::newRow("hyphenated word stays") << u"well-known"_s << u"well-known"_s;
    QTest::newRow("verdict") << u"Good!!"_s << u"Good!!"_s;
    QTest::newRow("markup characters stay") << u"a < b & c"_s << u"a < b & c"_s;
    // Nothing is left to say, and the result is empty. QString treats null and empty as equal, so
    // this row does not tell them apart.
    QTest::newRow("placeholder alone") << u"~"_s << QString();
}

void TestSpokenForm::spokenEnglish()
{
    QFETCH(QString, text);
    QFETCH(QString, said);
    QCOMPARE(speech::spokenEnglish(text), said);
}

void TestSpokenForm::japaneseEngineText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("engineText");

    // Symbols.
    QTest::newRow("placeholder") << u"～に興味がある"_s << u"なになにに興味がある"_s;
    QTest::newRow("slash") << u"捨てる/見捨てる"_s << u"捨てるまたは見捨てる"_s;
    QTest::newRow("full-width slash") << u"捨てる／見捨てる"_s << u"捨てるまたは見捨てる"_s;
    QTest::newRow("hint") << u"（組織の）長"_s << u"組織の、長"_s;
    QTest::newRow("separators") << u"速い・早い；素早い"_s << u"速い、早い、素早い"_s;
    QTest::newRow("English with placeholder")
        << u"（be willing to ～）進んで～する"_s << u"be willing to なになに、進んでなになにする"_s;
    // With Latin letters on both sides the slash survives, unlike in spokenEnglish, where it turns
    // into "or". The full-width letters and slash become ASCII, the opening bracket becomes a
    // pause, and the closing one at the end leaves nothing.
    QTest::newRow("English slash stays English") << u"ＡかＢ（Ａ／Ｂ）"_s << u"AかB、A/B"_s;
    // English on one side only: the Japanese "or", not an English one.
    QTest::newRow("slash after English") << u"OK/大丈夫"_s << u"OKまたは大丈夫"_s;
    // The spaces around the slash are kept here, so the expected text has them on both sides of
    // または.
    QTest::newRow("slash before English") << u"大丈夫 / OK"_s << u"大丈夫 または OK"_s;
    QTest::newRow("~ing stays English") << u"～ingの形"_s << u"~ingの形"_s;
    QTest::newRow("question mark") << u"元気ですか?"_s << u"元気ですか？"_s;
    QTest::newRow("ellipsis") << u"そして、～と…"_s << u"そして、なになにと"_s;
    QTest::newRow("decimal point") << u"3.5倍"_s << u"3.5倍"_s;
    QTest::newRow("thousands") << u"2,000円"_s << u"2,000円"_s;
    // Japanese names the denominator first, so 1/2 turns round into にぶんの1. The numerator stays a
    // digit.
    QTest::newRow("fraction with a slash") << u"1/2の量"_s << u"にぶんの1の量"_s;
    QTest::newRow("full-width fraction") << u"３／４"_s << u"よんぶんの3"_s;
    // Words the engines misread.
    QTest::newRow("間 after の") << u"その間に"_s << u"そのあいだに"_s;
    // 間 follows の here as well, so the rule for その間 must also look at what comes after it, or this
    // would turn into あいだ違い.
    QTest::newRow("間 in 間違い") << u"計算の間違い"_s << u"計算の間違い"_s;
    QTest::newRow("long time") << u"長い間"_s << u"ながいあいだ"_s;
    QTest::newRow("…形") << u"過去形、複数形"_s << u"かこけい、ふくすうけい"_s;
    QTest::newRow("今日では") << u"今日では"_s << u"こんにちでは"_s;
    QTest::newRow("一目で") << u"一目でわかる"_s << u"ひとめでわかる"_s;
    // Only the stem is replaced and the ending た is left alone, so other inflections can follow
    // the same rule.
    QTest::newRow("癒やす, inflected") << u"癒やした"_s << u"いやした"_s;
    QTest::newRow("name-like reading") << u"正義、公正"_s << u"せいぎ、公正"_s;
    QTest::newRow("voiced compound") << u"目覚まし時計"_s << u"めざましどけい"_s;
    // Counters.
    QTest::newRow("months") << u"1か月"_s << u"いっかげつ"_s;
    QTest::newRow("months, ヶ") << u"6ヶ月"_s << u"ろっかげつ"_s;
    QTest::newRow("cups") << u"1杯の水"_s << u"いっぱいの水"_s;
    QTest::newRow("bottles after 3") << u"3本"_s << u"さんぼん"_s;
    QTest::newRow("animals after 8") << u"8匹"_s << u"はっぴき"_s;
    QTest::newRow("slices") << u"1切れ"_s << u"ひときれ"_s;
    QTest::newRow("pairs") << u"1組、1対"_s << u"ひとくみ、いっつい"_s;
    QTest::newRow("times") << u"月1回の"_s << u"月いっかいの"_s;
    // 年 is spelled out before the count, while 月 in the row above stays as written.
    QTest::newRow("once a year") << u"年1回の"_s << u"ねんいっかいの"_s;
    QTest::newRow("fraction") << u"4分の1"_s << u"よんぶんの1"_s;
    // 20日 has a reading of its own, so the number has to be taken whole and not digit by digit.
    QTest::newRow("days") << u"2日、20日"_s << u"ふつか、はつか"_s;
    QTest::newRow("first or one day left to the engine") << u"1日"_s << u"1日"_s;
    // The 3本 inside 13本 must not match the small-number rule, which would give 1さんぼん.
    QTest::newRow("larger numbers left to the engine") << u"13本"_s << u"13本"_s;
    QTest::newRow("full-width digits") << u"３本"_s << u"さんぼん"_s;
}

void TestSpokenForm::japaneseEngineText()
{
    QFETCH(QString, text);
    QFETCH(QString, engineText);
    QCOMPARE(speech::japaneseEngineText(text), engineText);
}

// The input kind decides what a Japanese run holds: ordinary writing with the overrides applied,
// or katakana as it is heard. English runs are the same for both.
void TestSpokenForm::spokenRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<JapaneseInput>("input");
    QTest::addColumn<Runs>("runs");

    const auto written = JapaneseInput::Written;
    const auto kana = JapaneseInput::Kana;
    QTest::newRow("empty") << QString() << written << Runs {};
    QTest::newRow("English") << u"stop ~ing"_s << written << Runs { en(u"stop doing"_s) };
    // An English text that comes out empty yields no run at all, not a run with empty text.
    QTest::newRow("English placeholder alone") << u"~"_s << kana << Runs {};
    // Texts of no shipped list: the engine's own analysis, with the overrides.
    QTest::newRow("untabled, written")
        << u"その間に会う"_s << written << Runs { ja(u"そのあいだに会う"_s) };
    QTest::newRow("untabled, kana")
        << u"その間に会う"_s << kana << Runs { ja(u"ソノアイダニアウ"_s) };
    // The bracket and the space at the change of language belong to neither run. The pause after で
    // lies inside the Japanese run and is kept.
    QTest::newRow("English inside Japanese")
        << u"（Excuse me. で）すみません"_s << written
        << Runs { en(u"Excuse me."_s), ja(u"で、すみません"_s) };
    QTest::newRow("English inside Japanese, kana")
        << u"（Excuse me. で）すみません"_s << kana
        << Runs { en(u"Excuse me."_s), ja(u"デ、スミマセン"_s) };
    // Next to Japanese the placeholder is said as なになに and opens the Japanese run, though it
    // follows English words. In a text that is English throughout it would be dropped.
    QTest::newRow("English between Japanese")
        << u"（be willing to ～）進んで～する"_s << written
        << Runs { en(u"be willing to"_s), ja(u"なになに、進んでなになにする"_s) };
    QTest::newRow("~ing inside Japanese")
        << u"cannot help ～ingで、～せずにいられない"_s << written
        << Runs { en(u"cannot help doing"_s), ja(u"で、なになにせずにいられない"_s) };
    QTest::newRow("marks alone say nothing") << u"（）"_s << written << Runs {};
}

void TestSpokenForm::spokenRuns()
{
    QFETCH(QString, text);
    QFETCH(JapaneseInput, input);
    QFETCH(Runs, runs);
    // Guards the rows themselves: a text found in the table has a prepared reading, so the row
    // would no longer test the analysis. Adding such a text to the table makes this fail, and the
    // row then needs another text.
    QVERIFY2(!speech::tabledReading(text), "the row needs a text outside the reading table");
    const Runs actual = speech::spokenRuns(text, input);
    QVERIFY2(actual == runs, qPrintable(describe(actual)));
}

// Reading and engine text are handed over directly, so these rows do not depend on what the
// built-in table holds. A null engine text means that none was chosen.
void TestSpokenForm::tabledRuns_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("engineText");
    QTest::addColumn<JapaneseInput>("input");
    QTest::addColumn<Runs>("runs");

    const auto written = JapaneseInput::Written;
    const auto kana = JapaneseInput::Kana;
    QTest::newRow("kana engine gets the reading")
        << u"ミツケル、ハッケンスル"_s << u"見つける、発見する"_s << kana
        << Runs { ja(u"ミツケル、ハッケンスル"_s) };
    QTest::newRow("dictionary engine gets the chosen text")
        << u"ミツケル、ハッケンスル"_s << u"見つける、発見する"_s << written
        << Runs { ja(u"見つける、発見する"_s) };
    QTest::newRow("no chosen text: the reading in hiragana")
        << u"ミツケル、ハッケンスル"_s << QString() << written
        << Runs { ja(u"みつける、はっけんする"_s) };
    // The conversion works letter by letter: ワ becomes わ and エ becomes え, not the particle
    // spellings は and へ, and the long mark stays.
    QTest::newRow("long vowels and particles stay as heard")
        << u"キョーワ、ガッコーエ"_s << QString() << written
        << Runs { ja(u"きょーわ、がっこーえ"_s) };
    QTest::newRow("English words are English runs")
        << u"Excuse me. デ、スミマセン"_s << QString() << written
        << Runs { en(u"Excuse me."_s), ja(u"で、すみません"_s) };
    // The comma after the English words falls at the change of language and disappears, while the
    // one after ナニナニ stays as a pause.
    QTest::newRow("English words, kana engine")
        << u"be willing to、ナニナニ、ススンデナニナニスル"_s << QString() << kana
        << Runs { en(u"be willing to"_s), ja(u"ナニナニ、ススンデナニナニスル"_s) };
    QTest::newRow("English at the end")
        << u"ソレワ、it"_s << u"それは、it"_s << written << Runs { ja(u"それは"_s), en(u"it"_s) };
}

void TestSpokenForm::tabledRuns()
{
    QFETCH(QString, reading);
    QFETCH(QString, engineText);
    QFETCH(JapaneseInput, input);
    QFETCH(Runs, runs);
    const Runs actual = speech::tabledRuns({ reading, engineText }, input);
    QVERIFY2(actual == runs, qPrintable(describe(actual)));
}

// The letters from ァ (U+30A1) to ヶ (U+30F6) lie 0x60 above their hiragana, so ァ maps to ぁ (U+3041)
// and ヶ to ゖ (U+3096). ヷ and the long mark come after that range and must pass through unchanged.
void TestSpokenForm::toHiragana_data()
{
    QTest::addColumn<QString>("katakana");
    QTest::addColumn<QString>("hiragana");
    // The whole range, its small letters and both ends included.
    QTest::newRow("small letters")
        << u"ァィゥェォッャュョヮヵヶ"_s << u"ぁぃぅぇぉっゃゅょゎゕゖ"_s;
    QTest::newRow("word") << u"ミツケル"_s << u"みつける"_s;
    QTest::newRow("ends of the range") << u"ァヴヶ"_s << u"ぁゔゖ"_s;
    // No hiragana of their own: kept.
    QTest::newRow("long mark, ヷ, middle dot") << u"コーヒー・ヷ"_s << u"こーひー・ヷ"_s;
    QTest::newRow("other text") << u"漢字 abc ひらがな"_s << u"漢字 abc ひらがな"_s;
}

void TestSpokenForm::toHiragana()
{
    QFETCH(QString, katakana);
    QFETCH(QString, hiragana);
    QCOMPARE(speech::toHiragana(katakana), hiragana);
}

void TestSpokenForm::parseReadingTable()
{
    // Fields are separated by tabs: text, reading and an optional engine text. The 犬 line ends in
    // a carriage return, which must not end up in its last field.
    const QByteArray tsv = "# a comment\n"
                           "\xe7\x8c\xab\t\xe3\x83\x8d\xe3\x82\xb3\n" // 猫 ネコ
                           "\xe7\x8a\xac\t\xe3\x82\xa4\xe3\x83\x8c\t\xe7\x8a\xac\r\n" // 犬 イヌ 犬
                           "\xe9\xb3\xa5\t\n" // 鳥, no reading
                           "\n";
    const QHash<QString, speech::TabledReading> table = speech::parseReadingTable(tsv);
    // Of the five lines only 猫 and 犬 count. The comment, the empty line and the line without a
    // reading are skipped.
    QCOMPARE(table.size(), 2);
    QCOMPARE(table.value(u"猫"_s), (speech::TabledReading { u"ネコ"_s, QString() }));
    QCOMPARE(table.value(u"犬"_s), (speech::TabledReading { u"イヌ"_s, u"犬"_s }));
    QVERIFY(!table.contains(u"鳥"_s));
}

void TestSpokenForm::everyShippedTextIsTabled()
{
    // The table built into the program, looked up the way the speakers look it up.
    QStringList missing;
    const QDir data(QStringLiteral(VOKARU_DATA_DIR));
    const QStringList lists = data.entryList({ u"*.txt"_s }, QDir::Files);
    // Without this an empty or wrong folder would leave nothing to look up, and the test would
    // pass.
    QVERIFY(!lists.isEmpty());
    for (const QString &name : lists) {
        // The build script matches *.txt too, but it is not a word list.
        if (name == u"CMakeLists.txt")
            continue;
        QFile file(data.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const QString &line :
            QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            // Takes all but the first and last fields and keeps the commas between them: "a,b,c,d"
            // gives "b,c". A carriage return at the end of the line goes with the last field.
            const QString japanese = line.section(u',', 1, -2);
            if (!speech::tabledReading(japanese))
                missing << japanese;
        }
    }
    // These prompts are checked by name, apart from the lines of the lists.
    for (const QString &prompt :
        { u"どの学年の単語テストをしますか？"_s, u"どの学年の単語を表示しますか？"_s }) {
        if (!speech::tabledReading(prompt))
            missing << prompt;
    }
    // Misses are gathered over all lists before failing, and the message shows at most ten of
    // them.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.mid(0, 10).join(u", ")));
}

QTEST_GUILESS_MAIN(TestSpokenForm)
#include "tst_spokenform.moc"
