#include "filefixture.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <exception>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The C library's text for an error under the locale `name`, or empty when the system
// lacks that locale. Leaves the process in the C locale.
QString reasonUnder(const char *name, int error)
{
    if (!std::setlocale(LC_ALL, name))
        return {};
    const QString text = QString::fromLocal8Bit(std::strerror(error));
    std::setlocale(LC_ALL, "C");
    return text;
}

} // namespace

class TestFileIo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void onlyRegularFilesAreReplaced_data();
    void onlyRegularFilesAreReplaced();
    void linkToARegularFileIsFollowed();
    void ownerAndGroupAreKept_data();
    void ownerAndGroupAreKept();
    void reasonInTheUserLanguage_data();
    void reasonInTheUserLanguage();

private:
    QString path() const { return dir_->filePath(QStringLiteral("高校1年.dat")); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestFileIo::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestFileIo::cleanup()
{
    std::setlocale(LC_ALL, "C");
}

void TestFileIo::onlyRegularFilesAreReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("link to a pipe") << "link to a pipe";
    QTest::newRow("link to a folder") << "link to a folder";
    QTest::newRow("link to nothing") << "link to nothing";
}

// A write never replaces a device, a pipe or a folder with a regular file, directly or
// through a link, and makes no file where a link to nothing points.
void TestFileIo::onlyRegularFilesAreReplaced()
{
    QFETCH(QString, kind);
    const QString other = dir_->filePath(QStringLiteral("other"));
    const QString placed = kind.startsWith(u"link") ? other : path();
    if (kind.endsWith(u"folder"))
        QVERIFY(QDir().mkdir(placed));
    else if (kind.endsWith(u"pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(placed).constData(), 0644), 0);
    if (kind.startsWith(u"link"))
        QVERIFY(QFile::link(other, path()));
    const QStringList before = entries(dir_->path());

    QCOMPARE(fileErrorOf([&] { vocab::writeFileBytes(path(), "apple,りんご,0\r\n"); }),
        QStringLiteral("%1 に書き込めません。(通常のファイルではありません)").arg(path()));

    QCOMPARE(entries(dir_->path()), before);
    struct stat st
    { };
    QCOMPARE(
        ::lstat(QFile::encodeName(placed).constData(), &st), kind == "link to nothing" ? -1 : 0);
    if (kind.endsWith(u"pipe"))
        QVERIFY(S_ISFIFO(st.st_mode));
    if (kind.endsWith(u"folder"))
        QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(QFileInfo(path()).isSymLink(), kind.startsWith(u"link"));
}

// A list kept elsewhere on purpose: the link stays, the file it names gets the bytes.
void TestFileIo::linkToARegularFileIsFollowed()
{
    const QString target = dir_->filePath(QStringLiteral("kept/real.dat"));
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("kept")));
    writeBytes(target, "old\r\n");
    QVERIFY(QFile::link(target, path()));

    vocab::writeFileBytes(path(), "new\r\n");

    QCOMPARE(QFileInfo(path()).symLinkTarget(), target);
    QCOMPARE(readBytes(target), QByteArray("new\r\n"));
}

void TestFileIo::ownerAndGroupAreKept_data()
{
    QTest::addColumn<uint>("uid");
    QTest::addColumn<uint>("gid");
    QTest::addColumn<bool>("link"); // the list is a link (root's own) to the file
    QTest::newRow("another user's") << 65534u << 65534u << false;
    QTest::newRow("only the group another") << 0u << 65534u << false;
    QTest::newRow("only the owner another") << 65534u << 0u << false;
    QTest::newRow("through a link") << 65534u << 65534u << true;
}

// A list that root saves stays its owner's and its group's (the file's, where the list is
// a link to it); the mode stays too.
void TestFileIo::ownerAndGroupAreKept()
{
    QFETCH(uint, uid);
    QFETCH(uint, gid);
    QFETCH(bool, link);
    if (::geteuid() != 0)
        QSKIP("only root can hand a file to another user");
    const QString file = link ? dir_->filePath(QStringLiteral("kept/list.dat")) : path();
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    writeBytes(file, "old\r\n");
    if (link)
        QVERIFY(QFile::link(file, path()));
    const QByteArray name = QFile::encodeName(file);
    QCOMPARE(::chown(name.constData(), uid, gid), 0);
    QCOMPARE(::chmod(name.constData(), 0640), 0);

    vocab::writeFileBytes(path(), "new\r\n");

    struct stat after
    { };
    QCOMPARE(::stat(name.constData(), &after), 0);
    QCOMPARE(after.st_uid, uid_t(uid));
    QCOMPARE(after.st_gid, gid_t(gid));
    QCOMPARE(int(after.st_mode & 07777), 0640);
    QCOMPARE(readBytes(file), QByteArray("new\r\n"));
    QCOMPARE(QFileInfo(path()).isSymLink(), link);
    // A new file is the writer's own.
    const QString fresh = dir_->filePath(QStringLiteral("new.dat"));
    vocab::writeFileBytes(fresh, "x");
    QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &after), 0);
    QCOMPARE(after.st_uid, uid_t(0));
}

void TestFileIo::reasonInTheUserLanguage_data()
{
    QTest::addColumn<bool>("read");
    QTest::newRow("read") << true;
    QTest::newRow("write") << false;
}

// The message names the file with its folder and gives the system's reason in the user's
// language, where Qt has English text of its own ("Too many open files").
void TestFileIo::reasonInTheUserLanguage()
{
    QFETCH(bool, read);
    const QString japanese = reasonUnder("ja_JP.UTF-8", EMFILE);
    QVERIFY2(!japanese.isEmpty(), "the ja_JP.UTF-8 locale is missing (scripts/deps.sh makes it)");
    QVERIFY(japanese != reasonUnder("C", EMFILE));
    writeBytes(path(), "old\r\n");

    QVERIFY(std::setlocale(LC_ALL, "ja_JP.UTF-8"));
    // The error is looked at only once files can be opened again: the sanitizers need a
    // pipe to check an object's type.
    std::exception_ptr thrown;
    {
        const NoMoreOpenFiles noFiles;
        try {
            if (read)
                vocab::readFileBytes(path());
            else
                vocab::writeFileBytes(path(), "new\r\n");
        } catch (...) {
            thrown = std::current_exception();
        }
    }
    std::setlocale(LC_ALL, "C");
    QVERIFY(thrown);
    const QString error = fileErrorOf([&] { std::rethrow_exception(thrown); });
    QCOMPARE(error,
        (read ? QStringLiteral("%1 を読み込めません。(%2)")
              : QStringLiteral("%1 に書き込めません。(%2)"))
            .arg(path(), japanese));
    QCOMPARE(readBytes(path()), QByteArray("old\r\n"));
}

QTEST_GUILESS_MAIN(TestFileIo)
#include "tst_fileio.moc"
