/*
 * Table-driven tests for the three functions of readingcheck: readingError judges one reading,
 * loneParticle compares a text with its reading, and check runs over the lines of a table and a
 * list of texts. Each slot ending in _data supplies rows, and the slot without that ending runs
 * once per row. The inputs are strings in memory, so the rows share no state and can run in any
 * order.
 */
#include "readingcheck.h"

#include <QTest>

using namespace Qt::StringLiterals;
using readingcheck::Finding;

class TestReadingCheck : public QObject
{
    Q_OBJECT

private slots:
    void readingError_data();
    void readingError();
    void loneParticle_data();
    void loneParticle();
    void check_data();
    void check();
};

void TestReadingCheck::readingError_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("error"); // the start of the message; empty: none

    QTest::newRow("katakana with long vowel and pause") << u"ヒョージ、キョウ"_s << QString();
    QTest::newRow("small and rare katakana") << u"ヴァイオリン、ヶ"_s << QString();
    QTest::newRow("English words") << u"Excuse me. デ、スミマセン"_s << QString();
    QTest::newRow("English marks") << u"don't、well-known、Really?"_s << QString();
    // The plain "?" passes here because "Shall I" stands before it in the same stretch; the kana
    // placeholder between them does not break the phrase.
    QTest::newRow("question ends an English phrase with a placeholder")
        << u"Shall I ナニナニ? デ、ナニナニシマショウカ"_s << QString();
    // The same words with a pause after "I": the stretch holding the "?" now has no English word,
    // so the mark is refused.
    QTest::newRow("mark after a pause ends no English phrase")
        << u"Shall I、ナニナニ?"_s << u"symbol \"?\""_s;
    QTest::newRow("kanji") << u"ソシキノ、長"_s << u"kanji \"長\""_s;
    QTest::newRow("hiragana") << u"ネコ、いぬ"_s << u"hiragana \"い\""_s;
    QTest::newRow("digit") << u"1ツノ"_s << u"digit \"1\""_s;
    QTest::newRow("bracket") << u"（ソシキノ）チョウ"_s << u"symbol \"（\""_s;
    QTest::newRow("placeholder") << u"～ニ"_s << u"symbol \"～\""_s;
    QTest::newRow("full-width comma") << u"ア，イ"_s << u"symbol \"，\""_s;
    QTest::newRow("sentence end") << u"シマスカ？"_s << u"symbol \"？\""_s;
    QTest::newRow("mark away from English") << u"ア?"_s << u"symbol \"?\""_s;
    QTest::newRow("middle dot") << u"ア・イ"_s << u"symbol \"・\""_s;
    // A single space, not a zero-length string: a reading of blanks counts as empty.
    QTest::newRow("empty") << u" "_s << u"the reading is empty"_s;
}

void TestReadingCheck::readingError()
{
    QFETCH(QString, reading);
    QFETCH(QString, error);
    const QString actual = readingcheck::readingError(reading);
    // An empty expectation needs its own branch, since startsWith("") is true for whatever message
    // comes back. The prefix match leaves the end of a message open, such as the code point in
    // "hiragana \"ね\" (U+306D) in the reading".
    if (error.isEmpty())
        QVERIFY2(actual.isEmpty(), qPrintable(actual));
    else
        QVERIFY2(actual.startsWith(error), qPrintable(actual));
}

void TestReadingCheck::loneParticle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("particle"); // empty: none alone

    QTest::newRow("particle kept with its word")
        << u"7、7つ（の）"_s << u"ナナ、ナナツノ"_s << QString();
    // The reading splits at the pauses into ナナ, ナナツ and ノ; the last stretch is nothing but the
    // particle.
    QTest::newRow("hint's particle alone at the end")
        << u"7、7つ（の）"_s << u"ナナ、ナナツ、ノ"_s << u"ノ"_s;
    // The stretch is " ワ " with its spaces, and the result is the bare "ワ". It is the sound of は,
    // so kana of the reading are matched, not letters of the text.
    QTest::newRow("particle alone inside, spaces around")
        << u"あなた（たち）は"_s << u"アナタ、タチ、 ワ 、アナタ"_s << u"ワ"_s;
    QTest::newRow("two-kana particle") << u"東京から"_s << u"トウキョウ、カラ"_s << u"カラ"_s;
    QTest::newRow("after an English pattern")
        << u"（be ＿ to ～ で）"_s << u"be、to ナニナニ、デ"_s << u"デ"_s;
    // オツケル begins with the particle オ but goes on, and a stretch counts only when the particle is
    // the whole of it.
    QTest::newRow("particle starting a stretch is not alone")
        << u"電気などを、つける"_s << u"デンキナド、オツケル"_s << QString();
    QTest::newRow("first stretch is after no pause")
        << u"（へ）行く"_s << u"エ、イク"_s << QString();
    // ワ stands alone after a pause, yet 和 in the text is a word with that reading, so it is no
    // stray particle.
    QTest::newRow("a noun read as a particle")
        << u"（足し算の）和"_s << u"タシザンノ、ワ"_s << QString();
    QTest::newRow("a number read as a particle") << u"2、2つ"_s << u"ニ、フタツ"_s << QString();
    // Here the text holds no such word for エ, so the particle is reported.
    QTest::newRow("the noun is not in the text") << u"家に（へ）"_s << u"イエニ、エ"_s << u"エ"_s;
}

void TestReadingCheck::loneParticle()
{
    QFETCH(QString, text);
    QFETCH(QString, reading);
    QFETCH(QString, particle);
    QCOMPARE(readingcheck::loneParticle(text, reading), particle);
}

void TestReadingCheck::check_data()
{
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<Finding>>("findings");

    // A comment and a blank line are passed over without a finding, and the last line shows the
    // optional third field.
    const QStringList table { u"# text, reading"_s, u"猫\tネコ"_s, QString(),
        u"（組織の）長\tソシキノ、チョウ\t組織の、ちょう"_s };
    QTest::newRow("every text has a good line")
        << table << QStringList { u"猫"_s, u"（組織の）長"_s, u"猫"_s } << QList<Finding> {};
    QTest::newRow("a text without a reading")
        << table << QStringList { u"犬"_s, u"猫"_s, u"犬"_s }
        << QList<Finding> { { 0, u"\"犬\" has no reviewed reading"_s } };
    // Lines count from 1, and the finding goes to the repeated line, not to the first one.
    QTest::newRow("a text twice") << QStringList { u"猫\tネコ"_s, u"猫\tネコ"_s }
                                  << QStringList { u"猫"_s }
                                  << QList<Finding> { { 2, u"\"猫\" has a line already"_s } };
    QTest::newRow("bad reading, line counted with comments")
        << QStringList { u"# c"_s, u"猫\tねこ"_s } << QStringList { u"猫"_s }
        << QList<Finding> { { 2, u"\"猫\": hiragana \"ね\" (U+306D) in the reading"_s } };
    // A space does not separate fields, so the whole line is one field. The list of texts is empty
    // to keep a missing reading from adding a second finding.
    QTest::newRow("no tab") << QStringList { u"猫 ネコ"_s } << QStringList {}
                            << QList<Finding> { { 1,
                                   u"1 tab-separated fields; a line is TEXT, READING and "
                                   "optionally ENGINE TEXT"_s } };
    QTest::newRow("empty text and empty engine text")
        << QStringList { u"\tネコ"_s, u"犬\tイヌ\t "_s } << QStringList {}
        << QList<Finding> { { 1, u"the text is empty"_s },
               { 2, u"\"犬\": the engine text is empty"_s } };
    QTest::newRow("a particle alone after a pause")
        << QStringList { u"猫\tネコ"_s, u"7つ（の）\tナナツ、ノ\tななつ、の"_s }
        << QStringList { u"7つ（の）"_s }
        << QList<Finding> { { 2,
               u"\"7つ（の）\": a pause leaves the particle \"ノ\" alone in \"ナナツ、ノ\""_s } };
    // Findings about the table come first, then those about texts. The four-field line is dropped,
    // which leaves 猫 without a reading.
    QTest::newRow("a bad line does not count as the text's reading")
        << QStringList { u"猫\tネコ\tx\ty"_s } << QStringList { u"猫"_s }
        << QList<Finding> {
               { 1,
                   u"4 tab-separated fields; a line is TEXT, READING and optionally ENGINE TEXT"_s },
               { 0, u"\"猫\" has no reviewed reading"_s }
           };
}

void TestReadingCheck::check()
{
    QFETCH(QStringList, table);
    QFETCH(QStringList, texts);
    QFETCH(QList<Finding>, findings);
    // The lists are compared whole, so the order and number of findings matter as well as their
    // wording.
    const QList<Finding> actual = readingcheck::check(table, texts);
    QStringList described;
    for (const Finding &f : actual)
        described << u"%1: %2"_s.arg(f.line).arg(f.message);
    QVERIFY2(actual == findings, qPrintable(described.join(u"; ")));
}

QTEST_GUILESS_MAIN(TestReadingCheck)
#include "tst_readingcheck.moc"
