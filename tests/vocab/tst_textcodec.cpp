/*
 * Tests the conversion between text and code-page bytes, and the list files built on it.
 * encodeCodePage and decodeCodePage work in the page that codePageName returns; readListText
 * recognises the encoding by the mark at the start of a file and turns line breaks into CR LF, and
 * writeListText takes the text and that encoding to write the file again. Failures arrive as
 * exceptions, whose messages fileErrorOf returns. The environment variable VOKARU_CODEPAGE is
 * state of the whole process, so cleanup removes it after each run.
 */
#include "filefixture.h"
#include "textcodec.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cstring>

using vocab::FileEncoding;

class TestTextCodec : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void codePageName();
    void codePage_data();
    void codePage();
    void unrepresentableBecomesQuestionMark_data();
    void unrepresentableBecomesQuestionMark();
    void otherCodePage();
    void unknownCodePage();
    void badBytesNameTheLine_data();
    void badBytesNameTheLine();

    void readListText_data();
    void readListText();
    void writeListText_data();
    void writeListText();
    void loadAndSaveKeepTheBytes_data();
    void loadAndSaveKeepTheBytes();
    void readListTextRefusesBadBytes();
    void readListTextMissingFile();
    void failedSaveKeepsTheOldFile();
};

// Runs after each test function and data row, failed ones included, so a page chosen by one test
// cannot reach the next.
void TestTextCodec::cleanup()
{
    qunsetenv("VOKARU_CODEPAGE");
}

void TestTextCodec::codePageName()
{
    QCOMPARE(vocab::codePageName(), QByteArray("windows-932"));
    // A variable that is set but empty counts as not set.
    qputenv("VOKARU_CODEPAGE", "");
    QCOMPARE(vocab::codePageName(), QByteArray("windows-932"));
    qputenv("VOKARU_CODEPAGE", "windows-1252");
    // The name follows the variable from one call to the next, so it must not be remembered from
    // the first call.
    QCOMPARE(vocab::codePageName(), QByteArray("windows-1252"));
}

void TestTextCodec::codePage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");

    // For characters that survive both directions unchanged; the text is also the row's name. The
    // bytes are taken up to the first NUL, so this helper cannot carry one.
    const auto same = [](const char *bytes, const char *text) {
        QTest::newRow(text) << QByteArray(bytes) << QString::fromUtf8(text) << QByteArray(bytes);
    };
    same("a,b\r\n", "a,b\r\n");
    same("\x82\xA0", "あ");
    same("\xB1", "ｱ");
    same("\x87\x40", "①");
    same("\x87\x8A", "㈱");
    same("\x81\x5A", "〇");
    same("\x81\x9B", "○");
    same("\x81\x7E", "×");
    // The second byte, 0x5C, is the backslash in ASCII, so it must be read together with the byte
    // before it.
    same("\x95\x5C", "表");
    same("\xFB\xFC", "髙");
    same("\x81\x5F", "＼");
    // These bytes stand for the full-width tilde U+FF5E. The similar wave dash U+301C is another
    // character, and the page has no code for it.
    same("\x81\x60", "～");
    same("\x81\x7C", "－");
    same("\xFA\x40", "ⅰ");
    // Characters with two codes: either is read, the one Windows chooses is written.
    QTest::newRow("NEC-selected IBM extension")
        << QByteArray("\xED\x40") << QString("纊") << QByteArray("\xFA\x5C");
    QTest::newRow("NEC row 13 duplicate")
        << QByteArray("\x87\x9A") << QString("∵") << QByteArray("\x81\xE6");
}

void TestTextCodec::codePage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    // The file name plays no part in the conversion; it is there for error messages.
    QCOMPARE(vocab::decodeCodePage(bytes, "中学1年.dat"), text);
    QCOMPARE(vocab::encodeCodePage(text), written);
}

void TestTextCodec::unrepresentableBecomesQuestionMark_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("accented letter") << QString("aäb") << QByteArray("a?b");
    QTest::newRow("wave dash from another system") << QString("〜") << QByteArray("?");
    // The emoji takes two UTF-16 units but gives one "?", so the count follows characters, not
    // units.
    QTest::newRow("surrogate pair is one character") << QString("x😀y") << QByteArray("x?y");
    QTest::newRow("two pairs in a row") << QString("😀😀") << QByteArray("??");
    // Half a pair is replaced by itself, and the "b" after it must not be swallowed as its other
    // half.
    QTest::newRow("lone high surrogate")
        << QString("a") + QChar(0xD83D) + QString("b") << QByteArray("a?b");
    // Nothing follows the half pair here, so looking for its partner must stop at the end of the
    // text.
    QTest::newRow("lone high surrogate at the end")
        << QString("a") + QChar(0xD83D) << QByteArray("a?");
    QTest::newRow("lone low surrogate") << QChar(0xDE00) + QString("あ") << QByteArray("?\x82\xA0");
    // Only é is lost; the kana on its own line and on the lines around it keep their codes.
    QTest::newRow("only the bad line is slowed down")
        << QString("あ\r\néclair,エクレア\r\nい")
        << QByteArray("\x82\xA0\r\n?clair,\x83\x47\x83\x4E\x83\x8C\x83\x41\r\n\x82\xA2");
    // A real question mark and a replaced character give the same byte, so the loss cannot be seen
    // in the result.
    QTest::newRow("question mark itself") << QString("?") << QByteArray("?");
}

void TestTextCodec::unrepresentableBecomesQuestionMark()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(vocab::encodeCodePage(text), bytes);
}

void TestTextCodec::otherCodePage()
{
    qputenv("VOKARU_CODEPAGE", "windows-1252");
    // é has the code 0xE9 in this page, while あ has none and becomes "?".
    QCOMPARE(vocab::encodeCodePage("café あ"), QByteArray("caf\xE9 ?"));
    QCOMPARE(vocab::decodeCodePage("caf\xE9", "x.dat"), QString("café"));
}

void TestTextCodec::unknownCodePage()
{
    qputenv("VOKARU_CODEPAGE", "no-such-code-page");
    const QString message
        = QStringLiteral("文字コード no-such-code-page はこのシステムでは使えません。");
    // Even plain ASCII fails: an unknown page is an error in both directions, not a reason to fall
    // back on another one.
    QCOMPARE(fileErrorOf([] { vocab::encodeCodePage("a"); }), message);
    QCOMPARE(fileErrorOf([] { vocab::decodeCodePage("a", "x.dat"); }), message);
}

void TestTextCodec::badBytesNameTheLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");

    QTest::newRow("first line") << QByteArray("\xA0") << 1;
    QTest::newRow("third line") << QByteArray("ok\r\nok\r\n\xFD\r\nok\r\n") << 3;
    QTest::newRow("blank lines count") << QByteArray("\n\n\x82\xA0\xFF") << 3;
    // 0x81 opens a two-byte character that the end of the data cuts short.
    QTest::newRow("lead byte cut off at the end") << QByteArray("a\n\x81") << 2;
    // The LF is not a valid second byte, and the error belongs to the line where the character
    // began.
    QTest::newRow("lead byte before LF") << QByteArray("a\x82\nb") << 1;
    // Lines are counted by LF here. readListText, by contrast, treats a lone CR as a break in the
    // text it returns.
    QTest::newRow("lone CR ends no line") << QByteArray("a\rb\n\xFF") << 2;
    QTest::newRow("only the first bad line") << QByteArray("a\n\xA0\n\xA0") << 2;
}

void TestTextCodec::badBytesNameTheLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QCOMPARE(fileErrorOf([&] { vocab::decodeCodePage(bytes, "中学1年.dat"); }),
        QStringLiteral("中学1年.dat の %1 行目は文字コードが正しくありません").arg(line));
}

void TestTextCodec::readListText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<FileEncoding>("encoding");

    // CR LF, LF and CR each become one CR LF, and the last line gains no break of its own.
    QTest::newRow("code page, every kind of break")
        << cp932("あ\r\nい\nう\rえ") << QString("あ\r\nい\r\nう\r\nえ") << FileEncoding::CodePage;
    // The first CR is a break by itself and the CR LF after it a second one, which gives an empty
    // line.
    QTest::newRow("code page, CR CR LF")
        << QByteArray("a\r\r\nb\n\n") << QString("a\r\n\r\nb\r\n\r\n") << FileEncoding::CodePage;
    // An LF at the very start has no character before it to check for a CR.
    QTest::newRow("code page, leading LF")
        << QByteArray("\nab\r\n") << QString("\r\nab\r\n") << FileEncoding::CodePage;
    // Without a mark the code page is assumed, even when there are no bytes to judge by.
    QTest::newRow("empty file") << QByteArray() << QString() << FileEncoding::CodePage;
    QTest::newRow("UTF-8") << "\xEF\xBB\xBF" + utf8("apple,りんご,1\nbook,本,0")
                           << QString("apple,りんご,1\r\nbook,本,0") << FileEncoding::Utf8;
    QTest::newRow("UTF-8, mark only")
        << QByteArray("\xEF\xBB\xBF") << QString() << FileEncoding::Utf8;
    // Only the first mark is taken off; the second stays in the text as U+FEFF. The literal is
    // split before "a" because that letter is a hex digit and would be read as part of the escape.
    QTest::newRow("UTF-8, a second mark is text") << QByteArray(
        "\xEF\xBB\xBF\xEF\xBB\xBF"
        "a") << QChar(0xFEFF) + QString("a") << FileEncoding::Utf8;
    QTest::newRow("UTF-16 LE") << "\xFF\xFE" + utf16("あ\nb\r", QStringConverter::Utf16LE)
                               << QString("あ\r\nb\r\n") << FileEncoding::Utf16LE;
    QTest::newRow("UTF-16 BE") << "\xFE\xFF" + utf16("あ\r\nb", QStringConverter::Utf16BE)
                               << QString("あ\r\nb") << FileEncoding::Utf16BE;
}

void TestTextCodec::readListText()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(FileEncoding, encoding);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("中学1年.dat");
    writeBytes(path, file);
    const vocab::ListText list = vocab::readListText(path);
    QCOMPARE(list.text, text);
    QCOMPARE(list.encoding, encoding);
}

void TestTextCodec::writeListText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<FileEncoding>("encoding");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("code page, last line without a break")
        << QString("あ\r\nい") << FileEncoding::CodePage << QByteArray("\x82\xA0\r\n\x82\xA2");
    QTest::newRow("code page, last line with a break")
        << QString("あ\r\n") << FileEncoding::CodePage << QByteArray("\x82\xA0\r\n");
    // Writing also turns lone LF and CR into CR LF, so callers need not prepare the text.
    QTest::newRow("code page, lone LF and CR")
        << QString("a\nb\rc") << FileEncoding::CodePage << QByteArray("a\r\nb\r\nc");
    QTest::newRow("code page, character it lacks")
        << QString("é\r\n") << FileEncoding::CodePage << QByteArray("?\r\n");
    QTest::newRow("code page, empty") << QString() << FileEncoding::CodePage << QByteArray();
    const QString nul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("\r\n");
    // A NUL is written as "?", here and in the UTF-8 and UTF-16 rows below. In a code-page file it
    // would make the next read fail, since readListText refuses NUL bytes.
    QTest::newRow("code page, NUL") << nul << FileEncoding::CodePage << QByteArray("a?\r\n");
    QTest::newRow("UTF-8, a second mark is text")
        << QChar(0xFEFF) + QString("a") << FileEncoding::Utf8
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                      "a");
    QTest::newRow("UTF-8, NUL") << nul << FileEncoding::Utf8
                                << QByteArray("\xEF\xBB\xBF"
                                              "a?\r\n");
    // The length is given because the data holds NULs, which would otherwise end it: 2 bytes of
    // mark and 4 units of 2 bytes make 10.
    QTest::newRow("UTF-16 BE, NUL")
        << nul << FileEncoding::Utf16BE << QByteArray("\xFE\xFF\0a\0?\0\r\0\n", 10);
    QTest::newRow("UTF-8") << QString("あé\r\n") << FileEncoding::Utf8
                           << QByteArray("\xEF\xBB\xBF\xE3\x81\x82\xC3\xA9\r\n");
    // Even an empty text gets its mark, so the next read still finds UTF-8 instead of the code
    // page.
    QTest::newRow("UTF-8, empty") << QString() << FileEncoding::Utf8 << QByteArray("\xEF\xBB\xBF");
    // The low byte comes first: あ is U+3042, written as 42 30. The mark and three units make 8
    // bytes.
    QTest::newRow("UTF-16 LE") << QString("あ\r\n") << FileEncoding::Utf16LE
                               << QByteArray("\xFF\xFE\x42\x30\r\0\n\0", 8);
    QTest::newRow("UTF-16 BE") << QString("あ\r\n") << FileEncoding::Utf16BE
                               << QByteArray("\xFE\xFF\x30\x42\0\r\0\n", 8);
}

void TestTextCodec::writeListText()
{
    QFETCH(QString, text);
    QFETCH(FileEncoding, encoding);
    QFETCH(QByteArray, file);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("中学1年.dat");
    // Longer than some of the results, so old bytes left at the end would show.
    writeBytes(path, "old contents\r\n");
    vocab::writeListText(path, text, encoding);
    QCOMPARE(readBytes(path), file);
}

void TestTextCodec::loadAndSaveKeepTheBytes_data()
{
    QTest::addColumn<QByteArray>("file");

    // The breaks are CR LF because a read converts the others, and such a file would not come back
    // byte for byte.
    const QString list = QStringLiteral("apple,りんご,1\r\nbook,本,0\r\none,①,0\r\n");
    QTest::newRow("as the test mode writes it") << cp932(list);
    QTest::newRow("last line without a break") << cp932("apple,りんご,1\r\nbook,本,0");
    QTest::newRow("UTF-8") << "\xEF\xBB\xBF" + utf8(list);
    QTest::newRow("UTF-16 LE") << "\xFF\xFE" + utf16(list, QStringConverter::Utf16LE);
    QTest::newRow("UTF-16 BE") << "\xFE\xFF" + utf16(list, QStringConverter::Utf16BE);
}

void TestTextCodec::loadAndSaveKeepTheBytes()
{
    QFETCH(QByteArray, file);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("中学1年.dat");
    writeBytes(path, file);
    const vocab::ListText list = vocab::readListText(path);
    // The encoding from the read is passed on; without it a marked file would be saved in another
    // form.
    vocab::writeListText(path, list.text, list.encoding);
    QCOMPARE(readBytes(path), file);
}

void TestTextCodec::readListTextRefusesBadBytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("中学1年.dat");
    writeBytes(path, "a,b,0\r\nc,\x82\r\n");
    // This message names just the file, without its folder, unlike the messages for files that
    // cannot be read.
    QCOMPARE(fileErrorOf([&] { vocab::readListText(path); }),
        QStringLiteral("中学1年.dat の 2 行目は文字コードが正しくありません"));
    // With the mark the text is checked as UTF-8, where 0xFF cannot occur; the message and the
    // line count are the same as for the code page.
    writeBytes(path,
        "\xEF\xBB\xBF"
        "a,b,0\r\n\xFF\r\n");
    QCOMPARE(fileErrorOf([&] { vocab::readListText(path); }),
        QStringLiteral(
            "中学1年.dat の 2 行目は文字コードが正しくありません")); // UTF-16 without a mark: its
                                                                     // NUL bytes are refused, so a
                                                                     // save cannot destroy it.
    writeBytes(path, utf16("a,b,0\r\n", QStringConverter::Utf16LE));
    QCOMPARE(fileErrorOf([&] { vocab::readListText(path); }),
        QStringLiteral("中学1年.dat の 1 行目は文字コードが正しくありません"));
    // A named pipe is refused without blocking.
    QVERIFY(QFile::remove(path));
    // Nobody writes to this pipe, so an ordinary open for reading would wait forever and the test
    // would hang here instead of failing.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    QCOMPARE(fileErrorOf([&] { vocab::readListText(path); }),
        QStringLiteral("%1 を読み込めません。(通常のファイルではありません)").arg(path));
}

void TestTextCodec::readListTextMissingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("高校2年.dat");
    // The same failed open through QFile supplies the system's wording of the reason, which the
    // expected message then uses instead of a fixed text.
    QFile probe(path);
    QVERIFY(!probe.open(QIODevice::ReadOnly));
    QCOMPARE(fileErrorOf([&] { vocab::readListText(path); }),
        QStringLiteral("%1 を読み込めません。(%2)").arg(path, probe.errorString()));
}

void TestTextCodec::failedSaveKeepsTheOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("中学1年.dat");
    const QByteArray old = cp932("apple,りんご,1\r\n");
    writeBytes(path, old);

    QString error;
    {
        // The text becomes 1000 bytes in the code page, so the write runs into the 64-byte limit
        // partway. The block ends the limit before the file is checked.
        const FileSizeLimit limit(64);
        error = fileErrorOf(
            [&] { vocab::writeListText(path, QString(1000, u'a'), FileEncoding::CodePage); });
    }
    QCOMPARE(error,
        QStringLiteral("%1 に書き込めません。(%2)")
            .arg(path, QString::fromLocal8Bit(std::strerror(EFBIG))));
    QCOMPARE(readBytes(path), old);
    // The old file is the only entry, so no unfinished copy stays in the user's folder.
    QCOMPARE(entries(dir.path()), QStringList { "中学1年.dat" });
}

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
