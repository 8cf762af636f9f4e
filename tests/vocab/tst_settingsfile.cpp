/*
 * Tests EJSWGet and EJSWPut, which load and store three flags and a count as one comma-separated
 * line. init gives each run a fresh temporary folder, and path() names the settings file in it, so
 * a test decides for itself whether that file exists. Reads start from values opposite to the
 * expected ones, or from known values where nothing may change. The failure tests use scoped
 * fixtures that make opening, reading, writing or committing fail, then check the message and that
 * settings and file kept their contents.
 */
#include "filefixture.h"
#include "settingsfile.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <exception>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

using vocab::Settings;

namespace {

// Packs the four values into one tuple so that a single QCOMPARE covers them. A field added to
// Settings goes unchecked until it is added here too.
auto fields(const Settings &s)
{
    return std::make_tuple(s.EJSWFlg, s.TMDFLG, s.onseiFLG, s.GTMS);
}

// The arguments follow the order of the fields in the file: makeSettings(false, true, false, 1)
// corresponds to "False,True,False,1".
Settings makeSettings(bool ejsw, bool tmd, bool onsei, int gtms)
{
    Settings s;
    s.EJSWFlg = ejsw;
    s.TMDFLG = tmd;
    s.onseiFLG = onsei;
    s.GTMS = gtms;
    return s;
}

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // a file left by an earlier one.
    void init();

    void read_data();
    void read();
    void longFirstLine_data();
    void longFirstLine();
    void absentFileChangesNothing_data();
    void absentFileChangesNothing();
    void unreadableFileChangesNothing();

    void write_data();
    void write();
    void readAfterWrite();
    void firstWriteMakesAnOrdinaryFile_data();
    void firstWriteMakesAnOrdinaryFile();
    void failedWriteKeepsTheOldFile();
    void folderNamedLikeTheFileRefusesTheWrite();
    void failureAfterOpen();

private:
    // Valid only after init has set dir_. The name alone creates nothing; a test has to write the
    // file or make a folder there.
    QString path() const { return dir_->filePath("EJSW"); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSettingsFile::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder and
    // contents.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestSettingsFile::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ejsw");
    QTest::addColumn<bool>("tmd");
    QTest::addColumn<bool>("onsei");
    QTest::addColumn<int>("gtms");

    QTest::newRow("all on") << QByteArray("True,True,True,1\r\n") << true << true << true << 1;
    QTest::newRow("as written") << QByteArray("False,True,False,10\r\n") << false << true << false
                                << 10;
    // Flags match "True" exactly, case included; other spellings read as false and raise no error.
    QTest::newRow("other case is not True")
        << QByteArray("true,TRUE,True,1\r\n") << false << false << true << 1;
    // The count is compared as text, not parsed as a number: "01" is not "1", so it falls to the
    // other value, 10.
    QTest::newRow("count other than exactly 1")
        << QByteArray("True,True,True,01\r\n") << true << true << true << 10;
    QTest::newRow("count with a space")
        << QByteArray("True,True,True, 1\r\n") << true << true << true << 10;
    QTest::newRow("flag with a space")
        << QByteArray(" True,True,True,1\r\n") << false << true << true << 1;
    // Fields the line lacks read as false and 10.
    QTest::newRow("two fields only") << QByteArray("True,True\r\n") << true << true << false << 10;
    // An empty file still sets the four values, unlike an absent one, which leaves them as they
    // were.
    QTest::newRow("empty file") << QByteArray() << false << false << false << 10;
    QTest::newRow("extra fields and lines")
        << QByteArray("True,False,True,1,x\r\nFalse,False,False,10\r\n") << true << false << true
        << 1;
    // The "1" on the second line must not be taken for the missing fourth field.
    QTest::newRow("second line not read")
        << QByteArray("True,False,True\r\n1,x\r\n") << true << false << true << 10;
    QTest::newRow("LF only") << QByteArray("True,True,True,1\n") << true << true << true << 1;
    QTest::newRow("no line break") << QByteArray("True,True,True,1") << true << true << true << 1;
    // The CR inside "Tr\rue" vanishes and the pieces join to "True"; a CR without LF does not end
    // the line.
    QTest::newRow("lone CR dropped")
        << QByteArray("True,Tr\rue,True,1\r") << true << true << true << 1;
    // A bad byte spoils just the field it stands in. The load goes on instead of reporting an
    // error.
    QTest::newRow("byte not in the code page")
        << QByteArray("True,\xA0,True,1\r\n") << true << false << true << 1;
    // 0x81 needs a second byte. Alone at the end it still makes the last field differ from "1", so
    // the count is 10.
    QTest::newRow("half a character at the end of the file")
        << QByteArray("True,True,True,1\x81") << true << true << true << 10;
    // The CR is dropped but the byte after it is not, so again the field is more than "1".
    QTest::newRow("half a character before a lone CR at the end")
        << QByteArray("True,True,True,1\r\xEF") << true << true << true << 10;
}

void TestSettingsFile::read()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, ejsw);
    QFETCH(bool, tmd);
    QFETCH(bool, onsei);
    QFETCH(int, gtms);

    writeBytes(path(), file);
    // Start from the opposite of the expected values, so every field must be set.
    Settings settings = makeSettings(!ejsw, !tmd, !onsei, gtms == 1 ? 10 : 1);
    vocab::EJSWGet(settings, path());
    QCOMPARE(fields(settings), std::make_tuple(ejsw, tmd, onsei, gtms));
}

void TestSettingsFile::longFirstLine_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ejsw");
    QTest::addColumn<bool>("tmd");
    QTest::addColumn<bool>("onsei");
    QTest::addColumn<int>("gtms");
    const QByteArray tail(1 << 20, 'x'); // a megabyte without a line break
    QTest::newRow("values, then a long field")
        << "True,True,True,1," + tail << true << true << true << 1;
    // The count runs into the x's, so its field starts with "1" without being equal to it.
    QTest::newRow("count run on") << "True,True,True,1" + tail << true << true << true << 10;
    // The count's "1" is the last byte read: the rest of it is never seen.
    QTest::newRow("count cut at the bound")
        << "True,True," + QByteArray(vocab::kSettingsLineBound - 12, ' ') + ",1" + tail << true
        << true << false << 10;
    // A line of exactly the bound's length is read whole, its line break the last bytes read.
    const QByteArray boundLine
        = "True,True," + QByteArray(vocab::kSettingsLineBound - 14, ' ') + ",1";
    // boundLine is 10 + (bound - 14) + 2 = bound - 2 bytes long, and CR LF fills the last two. The
    // blanks are the third field, hence false.
    QTest::newRow("line of the bound's length") << boundLine + "\r\nFalse,False,False,10\r\n"
                                                << true << true << false << 1;
    // The first bound bytes are the same as in the row cut at the bound, but here the file ends
    // with them, so the "1" is complete and counts.
    QTest::newRow("file of the bound's length, no line break")
        << "True,True," + QByteArray(vocab::kSettingsLineBound - 12, ' ') + ",1" << true << true
        << false << 1;
    QTest::newRow("no comma") << tail << false << false << false << 10;
    // The good second line lies far beyond the bound, and the first gives an empty field and a run
    // of x's.
    QTest::newRow("a long first line, then a good one") << "," + tail + "\r\nTrue,True,True,1\r\n"
                                                        << false << false << false << 10;
}

// Only the first kSettingsLineBound bytes are read, however long the line: a field that
// reaches past them reads as a wrong value, as it would read in full.
void TestSettingsFile::longFirstLine()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, ejsw);
    QFETCH(bool, tmd);
    QFETCH(bool, onsei);
    QFETCH(int, gtms);
    writeBytes(path(), file);

    // A second descriptor shares the file position, which tells how much was read.
    int reader = -1;
    // dup gives a descriptor with the same file offset that stays open after EJSWGet has closed
    // its own, so the offset can still be asked for afterwards.
    vocab::fileFaults().afterOpenForRead = [&reader](int handle) { reader = ::dup(handle); };
    Settings settings = makeSettings(!ejsw, !tmd, !onsei, gtms == 1 ? 10 : 1);
    vocab::EJSWGet(settings, path());
    // The hook holds a reference to the local variable reader, so it has to go before this
    // function returns.
    vocab::fileFaults().afterOpenForRead = nullptr;
    QVERIFY(reader >= 0);
    // Seeking by 0 from the current position moves nothing and returns the offset.
    const off_t consumed = ::lseek(reader, 0, SEEK_CUR);
    ::close(reader);

    QVERIFY2(consumed <= vocab::kSettingsLineBound, qPrintable(QString::number(consumed)));
    QCOMPARE(fields(settings), std::make_tuple(ejsw, tmd, onsei, gtms));
}

void TestSettingsFile::absentFileChangesNothing_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("missing") << false;
    QTest::newRow("a folder of that name") << true;
}

void TestSettingsFile::absentFileChangesNothing()
{
    QFETCH(bool, folder);
    if (folder)
        QVERIFY(QDir(dir_->path()).mkdir("EJSW"));

    // The two sets differ in every field. A load that wrote some default into a field would
    // therefore be caught by one of them, whatever the default.
    for (const Settings &before :
        { makeSettings(true, false, true, 10), makeSettings(false, true, false, 1) }) {
        Settings settings = before;
        vocab::EJSWGet(settings, path());
        QCOMPARE(fields(settings), fields(before));
    }
}

void TestSettingsFile::unreadableFileChangesNothing()
{
    // The file differs from the settings in each field, so a partial load would show.
    writeBytes(path(), "False,False,False,10\r\n");
    const Settings before = makeSettings(true, true, true, 1);
    Settings settings = before;

    // The error is looked at only once files can be opened again: the sanitizers need a
    // pipe to check an object's type.
    std::exception_ptr thrown;
    {
        // Lives only in this block: its destructor has to run before the checks below, which need
        // descriptors again.
        const NoMoreOpenFiles noFiles;
        try {
            vocab::EJSWGet(settings, path());
        } catch (...) {
            // The exception_ptr keeps the exception alive after the handler ends.
            thrown = std::current_exception();
        }
    }
    QVERIFY(thrown);
    // fileErrorOf takes a callable, so the stored exception is thrown again inside one to get at
    // its message.
    const QString error = fileErrorOf([&] { std::rethrow_exception(thrown); });
    QCOMPARE(error,
        QStringLiteral("%1 を読み込めません。(%2)")
            .arg(path(), QString::fromLocal8Bit(std::strerror(EMFILE))));
    QCOMPARE(fields(settings), fields(before));
}

void TestSettingsFile::write_data()
{
    QTest::addColumn<bool>("ejsw");
    QTest::addColumn<bool>("tmd");
    QTest::addColumn<bool>("onsei");
    QTest::addColumn<int>("gtms");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("first start") << false << true << false << 1
                                 << QByteArray("False,True,False,1\r\n");
    QTest::newRow("all on, ten") << true << true << true << 10
                                 << QByteArray("True,True,True,10\r\n");
    QTest::newRow("all off, ten") << false << false << false << 10
                                  << QByteArray("False,False,False,10\r\n");
    // 5 is written as 10, so what is read back can differ from what was handed in.
    QTest::newRow("any count but 1 is 10")
        << true << false << true << 5 << QByteArray("True,False,True,10\r\n");
    QTest::newRow("count 0") << false << false << true << 0
                             << QByteArray("False,False,True,10\r\n");
}

void TestSettingsFile::write()
{
    QFETCH(bool, ejsw);
    QFETCH(bool, tmd);
    QFETCH(bool, onsei);
    QFETCH(int, gtms);
    QFETCH(QByteArray, file);

    // Whatever was there before is replaced.
    writeBytes(path(), "True,True,True,1,extra\r\nsecond line\r\n");
    vocab::EJSWPut(makeSettings(ejsw, tmd, onsei, gtms), path());
    QCOMPARE(readBytes(path()), file);
}

void TestSettingsFile::readAfterWrite()
{
    // Four bits give the 16 combinations: bits 0 to 2 are the flags and bit 3 picks the count. For
    // example, bits = 10 is binary 1010, which sets TMDFLG and a count of 10, written as
    // "False,True,False,10".
    for (int bits = 0; bits < 16; ++bits) {
        const Settings written = makeSettings(bits & 1, bits & 2, bits & 4, (bits & 8) ? 10 : 1);
        vocab::EJSWPut(written, path());
        // Each field starts as the opposite of what was written, so one that the read skips fails
        // the comparison.
        Settings read = makeSettings(
            !written.EJSWFlg, !written.TMDFLG, !written.onseiFLG, written.GTMS == 1 ? 10 : 1);
        vocab::EJSWGet(read, path());
        QCOMPARE(fields(read), fields(written));
    }
}

void TestSettingsFile::firstWriteMakesAnOrdinaryFile_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode");
    // New files ask for 0666 and the umask takes bits away: 0666 without 022 is 0644, and without
    // 077 it is 0600.
    QTest::newRow("umask 022") << 022 << 0644;
    QTest::newRow("umask 077") << 077 << 0600;
}

// Without an earlier file to take the mode from, the new file gets the mode every new file
// gets: readable and writable as far as the umask allows.
void TestSettingsFile::firstWriteMakesAnOrdinaryFile()
{
    QFETCH(int, umask);
    QFETCH(int, mode);

    // The mask belongs to the whole process. It is put back right after the write and before the
    // checks, because a failing check returns at once and later tests would inherit the mask.
    const mode_t oldMask = ::umask(mode_t(umask));
    vocab::EJSWPut(makeSettings(false, true, false, 1), path());
    ::umask(oldMask);

    struct stat after
    { };
    QCOMPARE(::stat(QFile::encodeName(path()).constData(), &after), 0);
    // st_mode also holds the file type; 07777 keeps the permission and special bits.
    QCOMPARE(int(after.st_mode & 07777), mode);
    QCOMPARE(readBytes(path()), QByteArray("False,True,False,1\r\n"));
}

void TestSettingsFile::failedWriteKeepsTheOldFile()
{
    writeBytes(path(), "True,True,True,1\r\n");
    QString error;
    {
        // The new line, "False,False,False,10\r\n", has 22 bytes, so it cannot fit into 4 and the
        // write fails with EFBIG. The limit ends with the block, before the file is looked at.
        const FileSizeLimit limit(4);
        error = fileErrorOf([&] { vocab::EJSWPut(makeSettings(false, false, false, 10), path()); });
    }
    QCOMPARE(error,
        QStringLiteral("%1 に書き込めません。(%2)")
            .arg(path(), QString::fromLocal8Bit(std::strerror(EFBIG))));
    QCOMPARE(readBytes(path()), QByteArray("True,True,True,1\r\n"));
    // The folder listing shows that the failed write left no temporary file behind.
    QCOMPARE(entries(dir_->path()), QStringList { "EJSW" });
}

void TestSettingsFile::folderNamedLikeTheFileRefusesTheWrite()
{
    QVERIFY(QDir(dir_->path()).mkdir("EJSW"));
    const QString error
        = fileErrorOf([&] { vocab::EJSWPut(makeSettings(true, true, true, 1), path()); });
    // Only the start is compared; the reason in the parentheses is left open.
    QVERIFY2(error.startsWith(path() + " に書き込めません。("), qPrintable(error));
    QVERIFY(QFileInfo(path()).isDir());
    QCOMPARE(entries(dir_->path()), QStringList { "EJSW" });
}

// A read or a commit that fails once the file is open is reported; the settings keep
// their values and the file its bytes.
void TestSettingsFile::failureAfterOpen()
{
    writeBytes(path(), "False,False,False,10\r\n");
    // Opposite to the file in each field, so these values serve both halves: a read that got
    // through would change them, and a commit that got through would change the file.
    const Settings before = makeSettings(true, true, true, 1);
    Settings settings = before;
    QString error;
    {
        const FailingReads reads;
        error = fileErrorOf([&] { vocab::EJSWGet(settings, path()); });
    }
    QVERIFY2(error.startsWith(path() + " を読み込めません。("), qPrintable(error));
    QCOMPARE(fields(settings), fields(before));

    {
        // The write itself may succeed here; it is the last step, putting the new file in place,
        // that fails. The old bytes must survive even then.
        const FailingCommit commit;
        error = fileErrorOf([&] { vocab::EJSWPut(settings, path()); });
    }
    QVERIFY2(error.startsWith(path() + " に書き込めません。("), qPrintable(error));
    QCOMPARE(readBytes(path()), QByteArray("False,False,False,10\r\n"));
    QCOMPARE(entries(dir_->path()), QStringList { "EJSW" });
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
