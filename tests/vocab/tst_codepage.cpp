/*
 * Checks the code page at two levels: the codec alone, by tables of bytes and texts, then list and
 * settings files in a temporary folder. Decoding is strict: a bad byte throws a FileError that
 * names the file and the line. Encoding is lenient: a character without a code becomes a question
 * mark. Settings follow a third way, where a field that does not read gets a fallback value and
 * nothing is thrown. Expected bytes are written out as literals, so that matching mistakes in
 * encoder and decoder cannot cancel out.
 */
#include "fileerror.h"
#include "listfile.h"
#include "settingsfile.h"
#include "textcodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Code page 932 as list files meet it on every platform: Windows's own table differs from
// the Linux one (ICU) in a few single bytes and in best-fit replacements, and the program
// must refuse and replace exactly alike on both. Runs on Linux and under Windows.
namespace {

// A file that cannot be opened gives a marker, so that it is not mistaken for an empty one in a
// comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
}

// False also when fewer bytes than asked were accepted, so a test does not go on with a cut
// fixture.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Catches FileError alone; another exception leaves the test function and fails it. The marker for
// "nothing thrown" makes a missing refusal show up as an ordinary text mismatch.
template<typename F> QString errorOf(F &&f)
{
    try {
        f();
    } catch (const vocab::FileError &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

// The file name is part of the message, so tests that compare with it must use this very name. %1
// is the line, counted from 1.
const QString kBadLine = QStringLiteral("中学1年.dat の %1 行目は文字コードが正しくありません");

} // namespace

// Each file test makes its own temporary folder, so the tests share no state and may run alone or
// in another order.
class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void refusedBytes_data();
    void refusedBytes();
    void encode_data();
    void encode();
    void listFileRoundTrip();
    void listWithRefusedByteIsLeftAlone();
    void settingsRoundTrip();
    void settingsWithRefusedByte();
};

void TestCodePage::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // The three control bytes the Linux table swaps.
    QTest::newRow("0x1A") << QByteArray("\x1A") << QString(QChar(0x1C));
    // The three form a ring: 0x1A reads as U+001C, 0x1C as U+007F and 0x7F as U+001A. The encoding
    // table holds the inverse, and both must change together or files would not keep their bytes.
    QTest::newRow("0x1C") << QByteArray("\x1C") << QString(QChar(0x7F));
    QTest::newRow("0x7F") << QByteArray("\x7F") << QString(QChar(0x1A));
    // 0x80 is refused by itself but valid after a lead byte, so a check for bad bytes has to walk
    // the pairs and cannot just look for the value.
    QTest::newRow("0x80 as a second byte") << QByteArray("\x81\x80") << QString("÷");
    QTest::newRow("backslash and tilde stay ASCII") << QByteArray("\\~") << QString("\\~");
    QTest::newRow("half-width kana") << QByteArray("\xB1\xDF") << QString("ｱﾟ");
    QTest::newRow("NEC special") << QByteArray("\x87\x82") << QString("№");
    QTest::newRow("IBM extension") << QByteArray("\xFA\x5C") << QString("纊");
    QTest::newRow("user-defined area") << QByteArray("\xF0\x40") << QString(QChar(0xE000));
}

void TestCodePage::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(vocab::decodeCodePage(bytes, "中学1年.dat"), text);
}

void TestCodePage::refusedBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");

    QTest::newRow("0x80, defined only on Windows") << QByteArray("ok\r\n\x80\r\n") << 2;
    QTest::newRow("0xA0") << QByteArray("\xA0") << 1;
    QTest::newRow("0xFD") << QByteArray("a\n\xFD") << 2;
    QTest::newRow("0xFE") << QByteArray("\xFE") << 1;
    QTest::newRow("0xFF") << QByteArray("\xFF") << 1;
    QTest::newRow("lead byte at the end") << QByteArray("a\n\x82") << 2;
    // CR cannot be a second byte. The error belongs to the line of the lead byte, before the break
    // is counted.
    QTest::newRow("lead byte before a line break") << QByteArray("\x82\r\nb") << 1;
    // Second bytes begin at 0x40, so a space cannot complete the pair.
    QTest::newRow("second byte out of range") << QByteArray("\x82\x20") << 1;
    // The length is given because the constructor would otherwise stop at the NUL and leave a
    // valid text.
    QTest::newRow("NUL") << QByteArray("a\nb\0c", 5) << 2;
}

void TestCodePage::refusedBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QCOMPARE(errorOf([&] { vocab::decodeCodePage(bytes, "中学1年.dat"); }), kBadLine.arg(line));
}

void TestCodePage::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // The inverse of the decoding ring: 0x7F reads as U+001A, so U+001A must be written as 0x7F.
    QTest::newRow("U+001A") << QString(QChar(0x1A)) << QByteArray("\x7F");
    QTest::newRow("U+001C") << QString(QChar(0x1C)) << QByteArray("\x1A");
    QTest::newRow("U+007F") << QString(QChar(0x7F)) << QByteArray("\x1C");
    QTest::newRow("U+0080 has no code") << QString("a") + QChar(0x80) + "b" << QByteArray("a?b");
    // Windows pairs these code points with single bytes such as 0xA0 and 0xFF, which the decoder
    // refuses; writing them would make a list that cannot be read again.
    QTest::newRow("private use U+F8F0..U+F8F3 have no code")
        << QString("x") + QChar(0xF8F0) + QChar(0xF8F3) << QByteArray("x??");
    // One way only: the same two bytes decode to №, not back to U+F86F.
    QTest::newRow("U+F86F is written as No.") << QString(QChar(0xF86F)) << QByteArray("\x87\x82");
    // Windows would write its best fit (a backslash, a tilde, a plain letter) without asking.
    QTest::newRow("yen sign") << QString("¥100") << QByteArray("?100");
    QTest::newRow("overline") << QString("‾") << QByteArray("?");
    QTest::newRow("accented letter") << QString("café") << QByteArray("caf?");
    QTest::newRow("wave dash") << QString("〜") << QByteArray("?");
    // The emoji is two code units in a QString, but the replacement goes by character and gives
    // one mark, not two.
    QTest::newRow("emoji is one question mark") << QString("a😀b") << QByteArray("a?b");
    QTest::newRow("Japanese") << QString("りんご,①")
                              << QByteArray("\x82\xE8\x82\xF1\x82\xB2,\x87\x40");
}

void TestCodePage::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(vocab::encodeCodePage(text), bytes);
}

// Follows one file through loading, a changed save and a save as plain text, comparing the whole
// file after each step so that a change in an untouched line shows too.
void TestCodePage::listFileRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("中学1年.dat");
    // りんご, 本, ① and the control byte 0x7F, which the Linux table reads as U+001A.
    const QByteArray file(
        "apple,\x82\xE8\x82\xF1\x82\xB2,1\r\nbook,\x96\x7B,0\r\none,\x87\x40\x7F,0\r\n");
    QVERIFY(writeAll(path, file));
    auto tables = std::make_unique<vocab::WordTables>();
    vocab::TangoGet(*tables, path);
    QCOMPARE(tables->Hmax, 3);
    QCOMPARE(tables->Htango(1, 2), QString("りんご"));
    QCOMPARE(tables->Htango(2, 2), QString("本"));
    QCOMPARE(tables->Htango(3, 2), QString("①") + QChar(0x1A));
    QCOMPARE(readAll(path), file);

    // Rows and columns count from 1. Row 2 gets a new third field and row 1 a new word; the
    // control byte in row 3 must still come out as 0x7F.
    tables->Htango(2, 3) = "1";
    tables->Htango(1, 2) = "林檎";
    vocab::TangoPut(*tables, path);
    QCOMPARE(readAll(path),
        QByteArray("apple,\x97\xD1\x8C\xE7,1\r\nbook,\x96\x7B,1\r\none,\x87\x40\x7F,0\r\n"));

    // The text goes back in the encoding it was read with. The added é has no code there and
    // becomes the final question mark, after the last break.
    const vocab::ListText shown = vocab::readListText(path);
    vocab::writeListText(path, shown.text + QString("é"), shown.encoding);
    QCOMPARE(readAll(path),
        QByteArray("apple,\x97\xD1\x8C\xE7,1\r\nbook,\x96\x7B,1\r\none,\x87\x40\x7F,0\r\n?"));
}

// The first line is valid and the second is not. Loading must fail as a whole: no rows counted in
// the tables, and the file unchanged byte for byte.
void TestCodePage::listWithRefusedByteIsLeftAlone()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("中学1年.dat");
    const QByteArray file("apple,\x82\xE8,1\r\nbook,\x80,0\r\n");
    QVERIFY(writeAll(path, file));
    auto tables = std::make_unique<vocab::WordTables>();
    QCOMPARE(errorOf([&] { vocab::TangoGet(*tables, path); }), kBadLine.arg(2));
    QCOMPARE(tables->Hmax, 0);
    QCOMPARE(readAll(path), file);
}

// The fields are stored in the order EJSWFlg, TMDFLG, onseiFLG, GTMS. TMDFLG is not set here, so
// its False comes from the default.
void TestCodePage::settingsRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("EJSW.dat");
    vocab::Settings settings;
    settings.EJSWFlg = true;
    settings.onseiFLG = true;
    settings.GTMS = 10;
    vocab::EJSWPut(settings, path);
    QCOMPARE(readAll(path), QByteArray("True,False,True,10\r\n"));
    vocab::Settings read;
    vocab::EJSWGet(read, path);
    QCOMPARE(read.EJSWFlg, true);
    QCOMPARE(read.TMDFLG, false);
    QCOMPARE(read.onseiFLG, true);
    QCOMPARE(read.GTMS, 10);
}

// Dropping the bad byte would turn the fields into "True" and "1", so the expected false and 10
// show that it was kept. The literal is split after \x80 because the e would otherwise count as
// another hex digit.
void TestCodePage::settingsWithRefusedByte()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("EJSW.dat");
    // A byte that does not decode is never dropped: "Tru\x80e" and "1\x80" are wrong values.
    QVERIFY(writeAll(path,
        "Tru\x80"
        "e,True,True,1\x80\r\n"));
    vocab::Settings read;
    // Set to something other than 10 beforehand, so that the 10 at the end must come from the
    // reader.
    read.GTMS = 1;
    vocab::EJSWGet(read, path);
    QCOMPARE(read.EJSWFlg, false);
    QCOMPARE(read.TMDFLG, true);
    QCOMPARE(read.onseiFLG, true);
    QCOMPARE(read.GTMS, 10);
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
