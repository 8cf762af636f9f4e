/*
 * Checks the viewer's text functions on strings in memory: splitting into lines, sorting,
 * searching, and telling whether a save would lose characters. Most checks are tables: a _data
 * function adds typed columns and named rows, and the test function fetches one row by column name
 * and compares one call with it. The names and types given to QFETCH must therefore match those
 * given to addColumn. Sorting has one more test without a table, for lines whose mutual order is
 * left open.
 */
#include "linesort.h"
#include "savecheck.h"
#include "textsearch.h"

#include <QTest>

using vocab::FileEncoding;

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test itself but is called first to fill the table of its partner, so the two names must stay
// paired.
class TestViewer : public QObject
{
    Q_OBJECT

private slots:
    void splitLines_data();
    void splitLines();
    void sortedText_data();
    void sortedText();
    void caseOnlyDifferencesAreKept();
    void findAfter_data();
    void findAfter();
    void saveLosesCharacters_data();
    void saveLosesCharacters();
};

// A break ends a line and does not separate two: "a\r\n" is one line, and "\r\n" alone is one
// empty line.
void TestViewer::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << "" << QStringList {};
    QTest::newRow("one line, no break") << "a" << QStringList { "a" };
    QTest::newRow("final break starts nothing") << "a\r\n" << QStringList { "a" };
    QTest::newRow("CR LF, lone CR, lone LF")
        << "a\r\nb\rc\nd" << QStringList { "a", "b", "c", "d" };
    QTest::newRow("empty lines inside stay") << "a\r\n\r\nb" << QStringList { "a", "", "b" };
    QTest::newRow("only a break") << "\r\n" << QStringList { "" };
    QTest::newRow("LF then CR is two breaks") << "a\n\rb" << QStringList { "a", "", "b" };
    // The first CR has no LF after it and ends "a"; the CR LF then ends an empty line, and nothing
    // follows it.
    QTest::newRow("CR before CR LF") << "a\r\r\n" << QStringList { "a", "" };
}

void TestViewer::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(viewer::splitLines(text), lines);
    // The count must agree with the split on the same rows, for example 0 for the empty text and 1
    // for a lone break.
    QCOMPARE(viewer::lineCount(text), lines.size());
}

// The locale is a column, so the expected order does not depend on the machine's own setting. Each
// sorted line ends in CR LF whatever break it had before, but an empty text gains none.
void TestViewer::sortedText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sorted");
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale ja(QLocale::Japanese, QLocale::Japan);
    QTest::newRow("empty") << en << ""
                           << "";
    QTest::newRow("one line gains its break") << en << "b"
                                              << "b\r\n";
    QTest::newRow("only a break") << en << "\r\n"
                                  << "\r\n";
    QTest::newRow("two lines out of order") << en << "b\r\na"
                                            << "a\r\nb\r\n";
    QTest::newRow("case ignored") << en << "cherry\r\nBanana\r\napple"
                                  << "apple\r\nBanana\r\ncherry\r\n";
    // É is U+00C9 and lies after z, so comparing code units would put Éclair last; the dictionary
    // puts it between eagle and zebra.
    QTest::newRow("dictionary order, not code units") << en << "zebra\nÉclair\neagle\n"
                                                      << "eagle\r\nÉclair\r\nzebra\r\n";
    QTest::newRow("empty lines first") << en << "b\r\n\r\na\r\n\r\n"
                                       << "\r\n\r\na\r\nb\r\n";
    // Collation ignores U+200B, so this line compares equal to an empty one. It stands before the
    // empty line in the input, and a stable sort by collation alone would leave it there; the row
    // wants the truly empty line first.
    QTest::newRow("ignorable line after the empty ones") << en << "a\n\u200B\n\n"
                                                         << "\r\n\u200B\r\na\r\n";
    QTest::newRow("every break made CR LF") << en << "b\ra\nc"
                                            << "a\r\nb\r\nc\r\n";
    // Katakana beside hiragana as the Japanese dictionary has it, and kanji after kana.
    QTest::newRow("Japanese") << ja << "漢字\r\nかめ\r\nアヒル\r\napple"
                              << "apple\r\nアヒル\r\nかめ\r\n漢字\r\n";
    // A system without a locale: Japanese order, full-width letters among the others and
    // before the kana, not after them by code unit.
    QTest::newRow("no locale set") << QLocale::c() << "かめ\r\nＢｅｅ\r\ncat\r\napple"
                                   << "apple\r\nＢｅｅ\r\ncat\r\nかめ\r\n";
}

void TestViewer::sortedText()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QString, sorted);
    QCOMPARE(viewer::sortedText(text, locale), sorted);
}

// Lines that differ in case alone must neither merge nor vanish. Their order among themselves is
// not fixed here, so the test compares them as a set.
void TestViewer::caseOnlyDifferencesAreKept()
{
    const QString sorted = viewer::sortedText(
        QStringLiteral("b\r\nApple\r\napple\r\nAPPLE"), QLocale(QLocale::English));
    QStringList lines = sorted.split(QStringLiteral("\r\n"));
    // The sorted text ends in a break, so the split leaves an empty last piece. Once it is gone,
    // "b" must be last, after the three spellings of apple.
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.takeLast(), QStringLiteral("b"));
    // This plain sort goes by code unit, capitals first, which gives a known order whatever order
    // the sorter chose.
    lines.sort();
    QCOMPARE(lines, QStringList({ "APPLE", "Apple", "apple" }));
}

// Positions count from 1, and 0 stands both for "start at the top" and for "not found". A match
// must begin after the given position, so passing the last result back finds the next one.
void TestViewer::findAfter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<qsizetype>("after");
    QTest::addColumn<qsizetype>("found");
    // The first "ab" begins at 5. CR and LF take 7 and 8, one position each, and eleven y's take 9
    // to 19, so the second begins at 20.
    const QString text = QStringLiteral("xxxxab\r\nyyyyyyyyyyyab");
    QTest::newRow("first from the top") << text << "ab" << qsizetype(0) << qsizetype(5);
    QTest::newRow("next after a match") << text << "ab" << qsizetype(5) << qsizetype(20);
    QTest::newRow("none after the last") << text << "ab" << qsizetype(20) << qsizetype(0);
    QTest::newRow("overlapping, first") << "aaa"
                                        << "aa" << qsizetype(0) << qsizetype(1);
    // The search goes on one position after the last match began, not after its end, so the match
    // at 2 is found.
    QTest::newRow("overlapping, second") << "aaa"
                                         << "aa" << qsizetype(1) << qsizetype(2);
    QTest::newRow("overlapping, none") << "aaa"
                                       << "aa" << qsizetype(2) << qsizetype(0);
    QTest::newRow("at the very end") << "abc"
                                     << "c" << qsizetype(2) << qsizetype(3);
    QTest::newRow("case-sensitive") << "Apple apple"
                                    << "apple" << qsizetype(0) << qsizetype(7);
    QTest::newRow("position past a shorter text") << "abc"
                                                  << "a" << qsizetype(10) << qsizetype(0);
    // QString::indexOf finds an empty string at once, so this result needs a case of its own.
    QTest::newRow("empty needle") << "abc"
                                  << "" << qsizetype(0) << qsizetype(0);
    QTest::newRow("empty text") << ""
                                << "a" << qsizetype(0) << qsizetype(0);
    // 𠮷 is a surrogate pair and takes positions 1 and 2, which puts "a" at 3.
    QTest::newRow("code units, not characters") << "𠮷a"
                                                << "a" << qsizetype(0) << qsizetype(3);
}

void TestViewer::findAfter()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(qsizetype, after);
    QFETCH(qsizetype, found);
    QCOMPARE(viewer::findAfter(text, needle, after), found);
}

// True means that the text would not come back whole from a file in that encoding. The same
// character can be lost in the code page and kept in a Unicode encoding, as the rows for é, 한 and
// 𠮷 show.
void TestViewer::saveLosesCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<FileEncoding>("encoding");
    QTest::addColumn<bool>("loses");
    QTest::newRow("ASCII, code page") << "apple,1\r\n" << FileEncoding::CodePage << false;
    QTest::newRow("Japanese, code page") << "りんご,ｶﾅ,漢字" << FileEncoding::CodePage << false;
    QTest::newRow("accent, code page") << "café" << FileEncoding::CodePage << true;
    QTest::newRow("hangul, code page") << "한" << FileEncoding::CodePage << true;
    QTest::newRow("outside the BMP, code page") << "𠮷" << FileEncoding::CodePage << true;
    QTest::newRow("accent, UTF-8") << "café" << FileEncoding::Utf8 << false;
    QTest::newRow("hangul, UTF-16 LE") << "한" << FileEncoding::Utf16LE << false;
    QTest::newRow("outside the BMP, UTF-16 BE") << "𠮷" << FileEncoding::Utf16BE << false;
    // Half a surrogate pair is no character and has no valid UTF-8 form, so even a Unicode
    // encoding can lose something.
    QTest::newRow("lone surrogate, UTF-8") << QString(QChar(0xD800)) << FileEncoding::Utf8 << true;
    QTest::newRow("second mark, UTF-8")
        << QChar(0xFEFF) + QString("a") << FileEncoding::Utf8 << false;
    // The reader refuses a NUL in a list, so no encoding may store one.
    const QString nul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    // UTF-8 and UTF-16 can both encode U+0000, so an encoder's error flag alone would not yield
    // true in these rows.
    QTest::newRow("NUL, code page") << nul << FileEncoding::CodePage << true;
    QTest::newRow("NUL, UTF-8") << nul << FileEncoding::Utf8 << true;
    QTest::newRow("NUL, UTF-16 LE") << nul << FileEncoding::Utf16LE << true;
}

void TestViewer::saveLosesCharacters()
{
    QFETCH(QString, text);
    QFETCH(FileEncoding, encoding);
    QFETCH(bool, loses);
    QCOMPARE(viewer::saveLosesCharacters(text, encoding), loses);
}

// A QCoreApplication is enough, as no test opens a window. The moc output is included after it
// because the class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestViewer)
#include "tst_viewer.moc"
