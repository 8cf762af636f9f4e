/*
 * Tests loading and saving word lists against real files in a temporary folder. TangoGet reads a
 * list into the main table, copies the rows flagged "0" to a second table and then writes the list
 * back in normal form, so the tests look at both the tables and the bytes on disk. TangoPut does
 * the writing alone. The failure tests load a small earlier list first and then check that a
 * refused load leaves the tables and the file as they were. Folder and tables are made anew before
 * each data row, so no state passes between rows.
 */
#include "filefixture.h"
#include "listfile.h"
#include "textcodec.h"
#include "unprivileged.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>
#include <optional>

#include <sys/stat.h>

using vocab::FileEncoding;
using vocab::WordTables;

using Rows = QList<QStringList>;

// Rows and columns of the tables count from 1, while the expected Rows lists count from 0, hence
// the r - 1 in the comparisons.
class TestListFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void load_data();
    void load();
    void loadKeepsTestMarksAndOlderRows();
    void putWritesTheTableAsItStands();

    void byteOrderMark_data();
    void byteOrderMark();
    void badBytesAreRefused_data();
    void badBytesAreRefused();
    void tooManyLines_data();
    void tooManyLines();
    void unreadableFile_data();
    void unreadableFile();
    void linkToAListIsFollowed();
    void failedWriteKeepsTheOldFile();
    void failureAfterOpen_data();
    void failureAfterOpen();
    void writeBackKeepsTheMode_data();
    void writeBackKeepsTheMode();
    void permissionsAsUnprivilegedUser();

private:
    // The default name also appears in the expected error texts and folder listings, so a change
    // here must be made there too.
    QString listPath(const QString &name = QStringLiteral("中学1年")) const
    {
        return dir_->filePath(name + QStringLiteral(".dat"));
    }
    // Loads a small list into tables_, so that a refused load has something to keep.
    void loadEarlierList();

    // Replacing the pointer in init() destroys the previous folder object, which removes that
    // folder with its files.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<WordTables> tables_;
};

void TestListFile::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    tables_ = std::make_unique<WordTables>();
}

// Uses another file name, so the list under test does not exist yet when this returns. One of the
// two rows is flagged "0", hence Hmax 2 and Hmax2 1. A failed comparison here leaves only this
// helper; the calling test runs on, though it is marked as failed.
void TestListFile::loadEarlierList()
{
    writeBytes(listPath(QStringLiteral("特別1")), cp932("first,一番,1\r\nsecond,二番,0\r\n"));
    vocab::TangoGet(*tables_, listPath(QStringLiteral("特別1")));
    QCOMPARE(tables_->Hmax, 2);
    QCOMPARE(tables_->Hmax2, 1);
}

// For each input file, "rows" is what the main table must hold and "written" is what the
// write-back must leave on disk. With more than one comma, the English ends at the first and the
// flag starts after the last: "book,本,0," gives the meaning "本,0" and an empty flag, which becomes
// "0".
void TestListFile::load_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QByteArray>("written");

    const QByteArray wellFormed = cp932("apple,りんご,1\r\nbook,本,0\r\n");
    const Rows twoWords { { "apple", "りんご", "1" }, { "book", "本", "0" } };

    QTest::newRow("well formed comes back byte for byte") << wellFormed << twoWords << wellFormed;
    QTest::newRow("LF only") << cp932("apple,りんご,1\nbook,本,0\n") << twoWords << wellFormed;
    QTest::newRow("last line without a break")
        << cp932("apple,りんご,1\r\nbook,本,0") << twoWords << wellFormed;
    // A CR is dropped even inside a word, so "ap\rple" loads as "apple". Only LF ends a line.
    QTest::newRow("lone CRs are dropped")
        << cp932("ap\rple,りんご,1\r\nbook,本\r,0\r\r\n") << twoWords << wellFormed;
    // The second line is empty and still makes a row: empty English, a space as the meaning, flag
    // "0". The write leaves it out because its English is empty, so the file gets shorter than the
    // table.
    QTest::newRow("CR LF CR LF at the end gives a blank row")
        << cp932("apple,りんご,1\r\n\r\n") << Rows { { "apple", "りんご", "1" }, { "", " ", "0" } }
        << cp932("apple,りんご,1\r\n");
    QTest::newRow("blank line inside")
        << cp932("apple,りんご,1\r\n\r\nbook,本,0\r\n")
        << Rows { { "apple", "りんご", "1" }, { "", " ", "0" }, { "book", "本", "0" } }
        << wellFormed;
    QTest::newRow("only English and Japanese")
        << cp932("apple,りんご\r\n") << Rows { { "apple", "りんご", "0" } }
        << cp932("apple,りんご,0\r\n");
    QTest::newRow("only English") << cp932("apple\r\n") << Rows { { "apple", " ", "0" } }
                                  << cp932("apple, ,0\r\n");
    // Only the exact text "1" counts as set. A space beside it, a leading zero, the full-width
    // digit and "True" all load as "0" and are written back that way.
    QTest::newRow("flags that are not exactly 1")
        << cp932("a,x, 1\r\nb,x,1 \r\nc,x,01\r\nd,x,\r\ne,x,2\r\nf,x,１\r\ng,x,True\r\n")
        << Rows { { "a", "x", "0" }, { "b", "x", "0" }, { "c", "x", "0" }, { "d", "x", "0" },
               { "e", "x", "0" }, { "f", "x", "0" }, { "g", "x", "0" } }
        << cp932("a,x,0\r\nb,x,0\r\nc,x,0\r\nd,x,0\r\ne,x,0\r\nf,x,0\r\ng,x,0\r\n");
    // Written back as read, only the flag (the last field) made "0" or "1".
    QTest::newRow("a meaning with commas keeps them")
        << cp932("run,走る,走らせる,1\r\nsee,見る, 会う,わかる,0\r\nbook,本,0,\r\nx,,,2\r\n")
        << Rows { { "run", "走る,走らせる", "1" }, { "see", "見る, 会う,わかる", "0" },
               { "book", "本,0", "0" }, { "x", ",", "0" } }
        << cp932("run,走る,走らせる,1\r\nsee,見る, 会う,わかる,0\r\nbook,本,0,0\r\nx,,,0\r\n");
    // Even a file without bytes gives one blank row, so Hmax is 1 and not 0.
    QTest::newRow("empty file") << QByteArray() << Rows { { "", " ", "0" } } << QByteArray();
    QTest::newRow("a single LF") << QByteArray("\n") << Rows { { "", " ", "0" } } << QByteArray();
    QTest::newRow("empty English keeps its flag but is not written")
        << cp932(",,1\r\nbook,本,0\r\n") << Rows { { "", "", "1" }, { "book", "本", "0" } }
        << cp932("book,本,0\r\n");
    QTest::newRow("spaces are part of the fields")
        << cp932(" apple , りんご ,1\r\n") << Rows { { " apple ", " りんご ", "1" } }
        << cp932(" apple , りんご ,1\r\n");
    // Second bytes 0x5C ("\") and 0x7C ("|") must not be taken as ASCII.
    QTest::newRow("trail bytes in the ASCII range")
        << cp932("table,表,0\r\nsofa,ソファ,1\r\nability,能力,0\r\n")
        << Rows { { "table", "表", "0" }, { "sofa", "ソファ", "1" }, { "ability", "能力", "0" } }
        << cp932("table,表,0\r\nsofa,ソファ,1\r\nability,能力,0\r\n");
    // Input and output are spelled as raw bytes, so this case does not depend on the cp932()
    // helper. The characters must come back as the same bytes.
    QTest::newRow("code page 932 specials")
        << QByteArray("one,\x87\x40,0\r\nltd,\x87\x8A,1\r\nmaru,\x81\x5A,0\r\nbatsu,\x81\x7E,0\r\n"
                      "taka,\xFB\xFC,0\r\n")
        << Rows { { "one", "①", "0" }, { "ltd", "㈱", "1" }, { "maru", "〇", "0" },
               { "batsu", "×", "0" }, { "taka", "髙", "0" } }
        << QByteArray("one,\x87\x40,0\r\nltd,\x87\x8A,1\r\nmaru,\x81\x5A,0\r\nbatsu,\x81\x7E,0\r\n"
                      "taka,\xFB\xFC,0\r\n");
}

void TestListFile::load()
{
    QFETCH(QByteArray, file);
    QFETCH(Rows, rows);
    QFETCH(QByteArray, written);

    writeBytes(listPath(), file);
    vocab::TangoGet(*tables_, listPath());
    const WordTables &t = *tables_;

    QCOMPARE(t.Hmax, int(rows.size()));
    for (int r = 1; r <= t.Hmax; ++r)
        QCOMPARE((QStringList { t.Htango(r, 1), t.Htango(r, 2), t.Htango(r, 3) }), rows[r - 1]);

    // One missed-word row for every row whose flag is "0", in row order.
    int k = 0;
    // Walks the main rows while k counts the missed words expected so far. With the flags "1",
    // "0", "0", row 2 must be missed word 1 and row 3 missed word 2, with "2" and "3" in column 5,
    // which leads back to the main row. Columns 3 and 4 start as "0".
    for (int r = 1; r <= t.Hmax; ++r) {
        if (rows[r - 1][2] != "0")
            continue;
        ++k;
        // Stops before a row past the end of the missed-word table would be read.
        QVERIFY(k <= t.Hmax2);
        QCOMPARE((QStringList { t.Htango2(k, 1), t.Htango2(k, 2), t.Htango2(k, 3), t.Htango2(k, 4),
                     t.Htango2(k, 5) }),
            (QStringList { rows[r - 1][0], rows[r - 1][1], "0", "0", QString::number(r) }));
    }
    // The loop finds missing entries; this comparison finds surplus ones.
    QCOMPARE(t.Hmax2, k);

    QCOMPARE(t.encoding, FileEncoding::CodePage);
    QCOMPARE(readBytes(listPath()), written);
    // The write-back must leave no other file, such as a temporary one, beside the list.
    QCOMPARE(entries(dir_->path()), QStringList { QStringLiteral("中学1年.dat") });
}

// Loads a list of three rows and then one of two. Hmax alone says how many rows count: the load
// overwrites columns 1 to 3 of the rows it fills and clears nothing behind them, so code that goes
// past Hmax meets words of the earlier list.
void TestListFile::loadKeepsTestMarksAndOlderRows()
{
    writeBytes(listPath(), cp932("apple,りんご,1\r\nbook,本,0\r\ncat,猫,0\r\n"));
    vocab::TangoGet(*tables_, listPath());
    tables_->Htango(1, 4) = "2";
    tables_->Htango(2, 4) = "1";

    writeBytes(listPath(), cp932("dog,犬,0\r\negg,卵,1\r\n"));
    vocab::TangoGet(*tables_, listPath());
    const WordTables &t = *tables_;

    QCOMPARE(t.Hmax, 2);
    QCOMPARE(t.Htango(1, 1), "dog");
    QCOMPARE(t.Htango(2, 3), "1");
    // The test marks belong to the quiz; a load leaves them alone.
    QCOMPARE(t.Htango(1, 4), "2");
    QCOMPARE(t.Htango(2, 4), "1");
    // The longer list's last row stays in memory but is not written.
    QCOMPARE((QStringList { t.Htango(3, 1), t.Htango(3, 2), t.Htango(3, 3) }),
        (QStringList { "cat", "猫", "0" }));
    // The missed words are counted afresh: "dog" is the only one now, although the first list had
    // two.
    QCOMPARE(t.Hmax2, 1);
    QCOMPARE(t.Htango2(1, 5), "1");
    QCOMPARE(readBytes(listPath()), cp932("dog,犬,0\r\negg,卵,1\r\n"));
}

// Changes flags in memory and saves without another load, so the file must follow column 3 as it
// stands. The third row is still within Hmax, but its cleared English keeps it out of the file.
void TestListFile::putWritesTheTableAsItStands()
{
    writeBytes(listPath(), cp932("apple,りんご,1\r\nbook,本,0\r\ncat,猫,0\r\n"));
    vocab::TangoGet(*tables_, listPath());
    tables_->Htango(1, 3) = "0";
    tables_->Htango(2, 3) = "1";
    tables_->Htango(3, 1).clear();

    vocab::TangoPut(*tables_, listPath());
    QCOMPARE(readBytes(listPath()), cp932("apple,りんご,0\r\nbook,本,1\r\n"));
}

// The input has bare LFs and lacks the flag of "book", so the expected output differs from it in
// each encoding. Returning the input unchanged would not pass.
void TestListFile::byteOrderMark_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<FileEncoding>("encoding");
    QTest::addColumn<QByteArray>("written");

    const QString read = QStringLiteral("apple,りんご,1\nbook,本\n");
    const QString put = QStringLiteral("apple,りんご,1\r\nbook,本,0\r\n");
    QTest::newRow("UTF-8") << "\xEF\xBB\xBF" + utf8(read) << FileEncoding::Utf8
                           << "\xEF\xBB\xBF" + utf8(put);
    QTest::newRow("UTF-16 LE") << "\xFF\xFE" + utf16(read, QStringConverter::Utf16LE)
                               << FileEncoding::Utf16LE
                               << "\xFF\xFE" + utf16(put, QStringConverter::Utf16LE);
    QTest::newRow("UTF-16 BE") << "\xFE\xFF" + utf16(read, QStringConverter::Utf16BE)
                               << FileEncoding::Utf16BE
                               << "\xFE\xFF" + utf16(put, QStringConverter::Utf16BE);
    QTest::newRow("no mark") << cp932(read) << FileEncoding::CodePage << cp932(put);
}

void TestListFile::byteOrderMark()
{
    QFETCH(QByteArray, file);
    QFETCH(FileEncoding, encoding);
    QFETCH(QByteArray, written);

    writeBytes(listPath(), file);
    vocab::TangoGet(*tables_, listPath());
    QCOMPARE(tables_->encoding, encoding);
    QCOMPARE(tables_->Hmax, 2);
    QCOMPARE(tables_->Htango(1, 1), "apple");
    QCOMPARE(tables_->Htango(1, 2), "りんご");
    QCOMPARE(tables_->Htango(2, 2), "本");
    QCOMPARE(readBytes(listPath()), written);

    // The end of a test writes the same way.
    tables_->Htango(2, 3) = "1";
    vocab::TangoPut(*tables_, listPath());
    // The text read back starts with "apple", so the mark itself is not part of it. That the
    // encoding is found again shows that TangoPut wrote the mark.
    QCOMPARE(
        vocab::readListText(listPath()).text, QStringLiteral("apple,りんご,1\r\nbook,本,1\r\n"));
    QCOMPARE(vocab::readListText(listPath()).encoding, encoding);

    // The next list without a mark is read and written in the code page again.
    writeBytes(listPath(QStringLiteral("特別2")), cp932("cat,猫,0\r\n"));
    vocab::TangoGet(*tables_, listPath(QStringLiteral("特別2")));
    QCOMPARE(tables_->encoding, FileEncoding::CodePage);
    QCOMPARE(readBytes(listPath(QStringLiteral("特別2"))), cp932("cat,猫,0\r\n"));
}

// The line number in the error counts from 1 and must be that of the line holding the bad byte,
// also where that byte stands next to a line break or at the end of the file.
void TestListFile::badBytesAreRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");

    QTest::newRow("byte not in the code page")
        << cp932("a,あ,0\r\nb,い,0\r\n") + "c,\xA0,0\r\n" + cp932("d,え,0\r\n") << 3;
    QTest::newRow("lead byte cut off at the end") << QByteArray("a,b,0\r\nc,\x82") << 2;
    QTest::newRow("lead byte before the line break") << QByteArray("a,\x82\r\nb,c,0\r\n") << 1;
    QTest::newRow("lone CR ends no line") << QByteArray("a,b,0\rc,d,0\r\n\xFD,x,0\r\n") << 2;
    // 0xC3 announces a second byte, but "(" is not a continuation byte. The literal is split after
    // the mark so that the "a" is not read as part of the hex escape.
    QTest::newRow("UTF-8 with mark, broken sequence") << QByteArray(
        "\xEF\xBB\xBF"
        "a,b,0\r\nc,d,0\r\ne,\xC3(,0\r\n") << 3;
    QTest::newRow("UTF-16 LE with a stray last byte")
        << "\xFF\xFE" + utf16("a,b,0\r\nc", QStringConverter::Utf16LE) + "x" << 2;
    QTest::newRow("UTF-16 BE with a stray last byte")
        << "\xFE\xFF" + utf16("a,b,0\r\nc", QStringConverter::Utf16BE) + "x" << 2;
    // NUL is a valid code-page byte, but a list holding one is UTF-16 without its mark.
    QTest::newRow("UTF-16 LE without a mark")
        << utf16("a,b,0\r\nc,d,0\r\n", QStringConverter::Utf16LE) << 1;
    QTest::newRow("UTF-16 BE without a mark")
        << utf16("a,b,0\r\nc,d,0\r\n", QStringConverter::Utf16BE) << 1;
    QTest::newRow("NUL byte in the third line")
        << cp932("a,あ,0\r\nb,い,0\r\n") + QByteArray("c,d\0,0\r\n", 9) << 3;
}

// The bytes must be checked before a table is touched: after the refusal the counts, the first
// word and the encoding are still those of the earlier list. The file is compared too, since a
// write-back would have destroyed the bytes that could not be read.
void TestListFile::badBytesAreRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);

    loadEarlierList();
    writeBytes(listPath(), file);
    QCOMPARE(fileErrorOf([&] { vocab::TangoGet(*tables_, listPath()); }),
        QStringLiteral("中学1年.dat の %1 行目は文字コードが正しくありません").arg(line));

    QCOMPARE(tables_->Hmax, 2);
    QCOMPARE(tables_->Hmax2, 1);
    QCOMPARE(tables_->Htango(1, 1), "first");
    QCOMPARE(tables_->encoding, FileEncoding::CodePage);
    QCOMPARE(readBytes(listPath()), file);
}

void TestListFile::tooManyLines_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("refused");

    QTest::newRow("10000 lines") << 10000 << QByteArray() << false;
    QTest::newRow("10000 lines, the last without a break") << 9999 << cp932("last,最後,0") << false;
    QTest::newRow("10001 lines") << 10001 << QByteArray() << true;
    QTest::newRow("10000 lines and a blank one") << 10000 << QByteArray("\r\n") << true;
}

void TestListFile::tooManyLines()
{
    QFETCH(int, lines);
    QFETCH(QByteArray, tail);
    QFETCH(bool, refused);

    // Each generated row is flagged "0", so a full list fills the missed-word table to its last
    // row as well, and row 10000 there must point to main row 10000.
    QByteArray file;
    for (int i = 1; i <= lines; ++i)
        file += "word" + QByteArray::number(i) + ",x,0\r\n";
    file += tail;

    loadEarlierList();
    writeBytes(listPath(), file);
    const QString error = fileErrorOf([&] { vocab::TangoGet(*tables_, listPath()); });
    // fileErrorOf gives "<no error>" when nothing was thrown. The accepted sizes end here, as the
    // checks below expect the earlier list in the tables.
    if (!refused) {
        QCOMPARE(error, "<no error>");
        QCOMPARE(tables_->Hmax, 10000);
        QCOMPARE(tables_->Hmax2, 10000);
        QCOMPARE(tables_->Htango2(10000, 5), "10000");
        return;
    }
    QCOMPARE(error, QStringLiteral("単語が多すぎます。10000 行までです。"));
    QCOMPARE(tables_->Hmax, 2);
    QCOMPARE(tables_->Hmax2, 1);
    QCOMPARE(tables_->Htango(1, 1), "first");
    QCOMPARE(readBytes(listPath()), file);
}

void TestListFile::unreadableFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("a folder of that name") << "folder";
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a link to a device") << "device";
}

// Anything but a regular file is refused before it is opened: opening a pipe would block
// for good, and a device such as /dev/zero never ends.
void TestListFile::unreadableFile()
{
    QFETCH(QString, kind);

    loadEarlierList();
    QString reason = QStringLiteral("通常のファイルではありません");
    if (kind == "missing") {
        // Takes the reason from a failed open of the same path, so the expected text matches the
        // system's wording without being spelled out here.
        QFile probe(listPath());
        QVERIFY(!probe.open(QIODevice::ReadOnly));
        reason = probe.errorString();
    } else if (kind == "folder") {
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("中学1年.dat")));
    } else if (kind == "pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(listPath()).constData(), 0644), 0);
    } else {
        // The link tests that the kind of its target decides, not the link itself.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), listPath()));
    }

    QCOMPARE(fileErrorOf([&] { vocab::TangoGet(*tables_, listPath()); }),
        QStringLiteral("%1 を読み込めません。(%2)").arg(listPath(), reason));
    QCOMPARE(tables_->Hmax, 2);
    QCOMPARE(tables_->Htango(2, 1), "second");
    // Whatever stood at the path must still be there, not a new regular file in its place.
    QCOMPARE(QFileInfo(listPath()).isDir(), kind == "folder");
    QCOMPARE(QFileInfo(listPath()).isSymLink(), kind == "device");
}

// A symbolic link to a list is read, and the write-back goes to the list it points to.
void TestListFile::linkToAListIsFollowed()
{
    const QString target = dir_->filePath(QStringLiteral("lists/real.dat"));
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("lists")));
    // The flag "x" is written back as "0", so the bytes change and show which file the write
    // reached.
    writeBytes(target, cp932("cat,猫,x\r\n"));
    QVERIFY(QFile::link(target, listPath()));

    vocab::TangoGet(*tables_, listPath());

    QCOMPARE(tables_->Htango(1, 2), "猫");
    QVERIFY(QFileInfo(listPath()).isSymLink());
    QCOMPARE(readBytes(target), cp932("cat,猫,0\r\n"));
}

// The list has 4392 bytes and would have 4692 with CR LF ends, far above the 1024 given to the
// limit. The limit is set only after the list is on disk, as writing that would run into it too,
// and it ends with the block, before the checks.
void TestListFile::failedWriteKeepsTheOldFile()
{
    // LF line ends, so that the write-back differs from what is there.
    QByteArray file;
    for (int i = 1; i <= 300; ++i)
        file += cp932(QStringLiteral("word%1,単語,0\n").arg(i));
    writeBytes(listPath(), file);

    QString error;
    {
        const FileSizeLimit limit(1024);
        error = fileErrorOf([&] { vocab::TangoGet(*tables_, listPath()); });
    }
    QCOMPARE(error,
        QStringLiteral("%1 に書き込めません。(%2)")
            .arg(listPath(), QString::fromLocal8Bit(std::strerror(EFBIG))));
    QCOMPARE(readBytes(listPath()), file);
    // The failed write must also clear away anything it had begun beside the list.
    QCOMPARE(entries(dir_->path()), QStringList { QStringLiteral("中学1年.dat") });
    // The read itself went through, as the write comes last.
    QCOMPARE(tables_->Hmax, 300);
}

void TestListFile::failureAfterOpen_data()
{
    QTest::addColumn<bool>("read");
    QTest::newRow("the read fails") << true;
    QTest::newRow("the commit fails") << false;
}

// A read or a commit that fails once the file is open is reported, and nothing is taken
// as read or saved: the tables keep the earlier list, the file keeps its bytes.
void TestListFile::failureAfterOpen()
{
    QFETCH(bool, read);
    loadEarlierList();
    // Both the flag "x" and the bare LF call for a write-back that differs from the file, so an
    // unwanted save would show in the bytes.
    const QByteArray file = cp932("apple,りんご,x\n");
    writeBytes(listPath(), file);

    QString error;
    {
        // The optionals let one of the two guards be made inside a branch and still last until the
        // block ends. It must be gone before readBytes() below opens the file for the comparison.
        std::optional<FailingReads> reads;
        std::optional<FailingCommit> commit;
        if (read)
            reads.emplace();
        else
            commit.emplace();
        error = fileErrorOf([&] { vocab::TangoGet(*tables_, listPath()); });
    }
    QVERIFY2(error.startsWith(listPath()
                 + (read ? QStringLiteral(" を読み込めません。(")
                         : QStringLiteral(" に書き込めません。("))),
        qPrintable(error));
    QCOMPARE(readBytes(listPath()), file);
    QCOMPARE(entries(dir_->path()), (QStringList { "中学1年.dat", "特別1.dat" }));
    // The tables are checked for the read alone. The write comes last, so by the time a commit
    // fails they have already taken the new list, as in failedWriteKeepsTheOldFile.
    if (read) {
        QCOMPARE(tables_->Hmax, 2);
        QCOMPARE(tables_->Htango(1, 1), "first");
    }
}

void TestListFile::writeBackKeepsTheMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0644") << 0644;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0600") << 0600;
    QTest::newRow("0664") << 0664;
    QTest::newRow("read-only 0444") << 0444;
}

// The write-back keeps the list's mode. A read-only list is written back only by root
// (whom the mode does not stop) and stays read-only; anyone else gets the error.
void TestListFile::writeBackKeepsTheMode()
{
    QFETCH(int, mode);
    const QByteArray file = cp932("apple,りんご,x\n");
    writeBytes(listPath(), file);
    QCOMPARE(::chmod(QFile::encodeName(listPath()).constData(), mode_t(mode)), 0);
    // Asks the system whether this process may write instead of deriving it from the mode: root
    // gets yes even for 0444, another user gets no. The result picks the branch below.
    const bool writable = ::access(QFile::encodeName(listPath()).constData(), W_OK) == 0;

    const QString error = fileErrorOf([&] { vocab::TangoGet(*tables_, listPath()); });

    struct stat after
    { };
    QCOMPARE(::stat(QFile::encodeName(listPath()).constData(), &after), 0);
    // The mask cuts off the file type bits, leaving the permissions with the set-id and sticky
    // bits.
    QCOMPARE(int(after.st_mode & 07777), mode);
    if (writable) {
        QCOMPARE(error, "<no error>");
        QCOMPARE(readBytes(listPath()), cp932("apple,りんご,0\r\n"));
    } else {
        // Only the start of the message is compared, as the reason in the brackets comes from the
        // system.
        QVERIFY2(error.startsWith(listPath() + QStringLiteral(" に書き込めません。(")),
            qPrintable(error));
        QCOMPARE(readBytes(listPath()), file);
    }
}

// Run by root, writeBackKeepsTheMode does not reach its error branch, because access() allows
// writing even to the 0444 list. The tests are named as strings, so renaming one of these slots
// needs the same change here.
void TestListFile::permissionsAsUnprivilegedUser()
{
    VERIFY_AS_NOBODY(QStringLiteral("writeBackKeepsTheMode"), QStringLiteral("unreadableFile"));
}

QTEST_GUILESS_MAIN(TestListFile)
#include "tst_listfile.moc"
