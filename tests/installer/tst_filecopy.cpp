/*
 * Checks how the installer copies a program folder: which entries it takes, that bytes and mode
 * bits arrive unchanged, and what remains when a copy fails. The tests fill temporary source and
 * target folders, run copyFiles or copyFile, and compare both the returned result and the files on
 * disk. Failures come either from real obstacles, such as a folder in the way, or from guard
 * objects that inject a fault while they live. The last slot names the tests that have to hold for
 * a user without root's rights as well.
 */
#include "filecopy.h"
#include "testfiles.h"
#include "unprivileged.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace testfiles;

namespace {

// In octal these modes are 0755, 0444 and 0640. They leave out the flags for the running user, as
// modeOf does, so the two compare directly. 0640 differs from the 0644 that a umask of 022 gives a
// new file, so a mode that was not carried over shows.
constexpr QFile::Permissions kRunnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
constexpr QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions kPlain = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;

// A program folder: a program larger than one copy block, a list, a hidden and a read-only
// file, and a subfolder with a file of its own.
QMap<QString, QByteArray> makeSource(const QString &dir)
{
    // The number lines all differ (0, 7919, 15838 and so on), so a block that is lost, repeated or
    // out of place changes the content.
    QByteArray program = "#!/bin/sh\nexit 0\n";
    for (int i = 0; program.size() < 200 * 1024; ++i)
        program += QByteArray::number(i * 7919) + '\n';
    // The map lists exactly the files a copy should carry; "sub" is created below but left out.
    // The list's bytes are not valid UTF-8 and end in CR LF, so a copy that passed through text
    // could spoil them.
    const QMap<QString, QByteArray> files = {
        { QStringLiteral("Vokaru"), program },
        { QStringLiteral("中学1年.dat"), QByteArray("apple,\x83\x8a\x83\x93\x83\x53,0\r\n") },
        { QStringLiteral(".hidden"), QByteArray("hidden") },
        { QStringLiteral("readonly.dat"), QByteArray("read only") },
    };
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeFile(dir + u'/' + it.key(), it.value(), kPlain);
    QFile::setPermissions(dir + QStringLiteral("/Vokaru"), kRunnable);
    QFile::setPermissions(dir + QStringLiteral("/readonly.dat"), kReadOnly);
    QDir(dir).mkdir(QStringLiteral("sub"));
    writeFile(dir + QStringLiteral("/sub/inner.dat"), "inner");
    return files;
}

} // namespace

class TestFileCopy : public QObject
{
    Q_OBJECT

private slots:
    void copiesEveryFileButNoFolder();
    void replacesEarlierCopies();
    void copyOntoItselfKeepsFiles();
    void skipsFileThatCannotBeCopied();
    void failureAfterOpenKeepsTheEarlierCopy_data();
    void failureAfterOpenKeepsTheEarlierCopy();
    void permissionsAsUnprivilegedUser();
};

void TestFileCopy::copiesEveryFileButNoFolder()
{
    QTemporaryDir src, dst;
    const QMap<QString, QByteArray> files = makeSource(src.path());
#ifdef Q_OS_UNIX
    // A pipe is no file to install; reading it would hang the copy.
    QVERIFY(mkfifo(QFile::encodeName(src.filePath(QStringLiteral("pipe"))).constData(), 0644) == 0);
#endif
    // A file that only the target has must survive: copying adds and replaces but does not clear
    // the folder.
    QVERIFY(writeFile(dst.filePath(QStringLiteral("other.txt")), "someone else's"));
    // The lock of a Vokaru running in the source folder stays there.
    QVERIFY(writeFile(src.filePath(QStringLiteral("Vokaru.lock")), "4242\nVokaru\nhost\n"));

    const QStringList copied = installer::copyFiles(src.path(), dst.path());

    // The returned names must be in code unit order, capitals before small letters: .hidden,
    // Vokaru, readonly.dat, 中学1年.dat.
    QStringList expected = files.keys();
    expected.sort();
    QCOMPARE(copied, expected);
    for (const QString &name : expected)
        QCOMPARE(readFile(dst.filePath(name)), files.value(name));
    QCOMPARE(modeOf(dst.filePath(QStringLiteral("Vokaru"))), kRunnable);
    QCOMPARE(modeOf(dst.filePath(QStringLiteral("readonly.dat"))), kReadOnly);
    QCOMPARE(modeOf(dst.filePath(QStringLiteral(".hidden"))), kPlain);
    QVERIFY(!QFileInfo::exists(dst.filePath(QStringLiteral("sub"))));
    QVERIFY(!QFileInfo::exists(dst.filePath(QStringLiteral("pipe"))));
    QVERIFY(!QFileInfo::exists(dst.filePath(QStringLiteral("Vokaru.lock"))));
    QCOMPARE(readFile(dst.filePath(QStringLiteral("other.txt"))), QByteArray("someone else's"));
}

void TestFileCopy::replacesEarlierCopies()
{
    QTemporaryDir src, dst;
    const QMap<QString, QByteArray> files = makeSource(src.path());
    // The old program is not executable, so the copy must take its mode from the source and not
    // from the file it replaces. The old readonly.dat cannot be opened for writing by an ordinary
    // user, yet it must be replaced too.
    QVERIFY(writeFile(dst.filePath(QStringLiteral("Vokaru")), "old program", kPlain));
    QVERIFY(writeFile(dst.filePath(QStringLiteral("readonly.dat")), "old, read only", kReadOnly));

    QCOMPARE(installer::copyFiles(src.path(), dst.path()).size(), files.size());

    QCOMPARE(
        readFile(dst.filePath(QStringLiteral("Vokaru"))), files.value(QStringLiteral("Vokaru")));
    QCOMPARE(modeOf(dst.filePath(QStringLiteral("Vokaru"))), kRunnable);
    QCOMPARE(readFile(dst.filePath(QStringLiteral("readonly.dat"))), QByteArray("read only"));
    QCOMPARE(modeOf(dst.filePath(QStringLiteral("readonly.dat"))), kReadOnly);
    // Nothing left behind from the replacing.
    QCOMPARE(QDir(dst.path()).entryList(QDir::Files | QDir::Hidden).size(), files.size());
}

void TestFileCopy::copyOntoItselfKeepsFiles()
{
    QTemporaryDir src;
    const QMap<QString, QByteArray> files = makeSource(src.path());
    // The listing includes hidden entries, so a temporary file left by the copy would change it.
    const QStringList before = QDir(src.path()).entryList(QDir::AllEntries | QDir::Hidden);

    // The second target names the same folder with different text, so comparing the two paths as
    // strings would not reveal it. Opening a target for writing before its source was read would
    // empty the file.
    for (const QString &target : { src.path(), src.path() + QStringLiteral("//") }) {
        QCOMPARE(installer::copyFiles(src.path(), target).size(), files.size());
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QCOMPARE(readFile(src.filePath(it.key())), it.value());
        QCOMPARE(modeOf(src.filePath(QStringLiteral("Vokaru"))), kRunnable);
        QCOMPARE(modeOf(src.filePath(QStringLiteral("readonly.dat"))), kReadOnly);
        QCOMPARE(QDir(src.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    }
}

// One file that fails must not stop the rest: c.dat comes after b.dat and still has to arrive.
void TestFileCopy::skipsFileThatCannotBeCopied()
{
    QTemporaryDir src, dst;
    QVERIFY(writeFile(src.filePath(QStringLiteral("a.dat")), "a"));
    QVERIFY(writeFile(src.filePath(QStringLiteral("b.dat")), "b"));
    QVERIFY(writeFile(src.filePath(QStringLiteral("c.dat")), "c"));
    // A folder of the same name in the target: b.dat cannot be put there.
    QVERIFY(QDir(dst.path()).mkpath(QStringLiteral("b.dat/keep")));
    // No permissions at all: only root can read it.
    const QString locked = src.filePath(QStringLiteral("locked.dat"));
    QVERIFY(writeFile(locked, "locked", QFile::Permissions()));
    // Root can read the file despite its empty mode, so the expected result follows what this user
    // may do. Appending locked.dat keeps the list sorted, as it comes after c.dat.
    const bool lockedReadable = ::access(QFile::encodeName(locked).constData(), R_OK) == 0;

    QStringList expected { QStringLiteral("a.dat"), QStringLiteral("c.dat") };
    if (lockedReadable)
        expected << QStringLiteral("locked.dat");
    QCOMPARE(installer::copyFiles(src.path(), dst.path()), expected);
    QCOMPARE(QFileInfo::exists(dst.filePath(QStringLiteral("locked.dat"))), lockedReadable);
    QCOMPARE(readFile(dst.filePath(QStringLiteral("a.dat"))), QByteArray("a"));
    QCOMPARE(readFile(dst.filePath(QStringLiteral("c.dat"))), QByteArray("c"));
    // The folder in the way must not be removed to make room for the file.
    QVERIFY(QFileInfo(dst.filePath(QStringLiteral("b.dat/keep"))).isDir());
}

void TestFileCopy::failureAfterOpenKeepsTheEarlierCopy_data()
{
    QTest::addColumn<bool>("read");
    QTest::newRow("the read fails") << true;
    QTest::newRow("the commit fails") << false;
}

// A copy whose read or commit fails once the files are open is not counted as copied,
// and the earlier copy stays as it was, read-only mode included.
void TestFileCopy::failureAfterOpenKeepsTheEarlierCopy()
{
    QFETCH(bool, read);
    QTemporaryDir src, dst;
    // The two files differ in mode as well as content, so a failed copy that had already passed on
    // the new mode would be noticed.
    QVERIFY(writeFile(src.filePath(QStringLiteral("a.dat")), "new", kPlain));
    QVERIFY(writeFile(dst.filePath(QStringLiteral("a.dat")), "old", kReadOnly));

    // Starts as true, so that only copyFile's own answer can make the check below pass.
    bool copied = true;
    {
        // The guards cannot be copied, so the chosen one is built in place. The block ends its
        // fault before the target is examined.
        std::optional<FailingReads> reads;
        std::optional<FailingCommit> commit;
        if (read)
            reads.emplace();
        else
            commit.emplace();
        copied = installer::copyFile(
            src.filePath(QStringLiteral("a.dat")), dst.filePath(QStringLiteral("a.dat")));
    }
    QVERIFY(!copied);
    QCOMPARE(readFile(dst.filePath(QStringLiteral("a.dat"))), QByteArray("old"));
    QCOMPARE(modeOf(dst.filePath(QStringLiteral("a.dat"))), kReadOnly);
    // The unfinished copy must not stay behind under another name, hidden or not.
    QCOMPARE(QDir(dst.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("a.dat") });
}

// For root, mode bits block neither reading nor writing, so the unreadable and read-only cases
// mean little there. The tests are named by strings: a renamed slot must be renamed here too, as
// the compiler will not notice.
void TestFileCopy::permissionsAsUnprivilegedUser()
{
    VERIFY_AS_NOBODY(QStringLiteral("copiesEveryFileButNoFolder"),
        QStringLiteral("replacesEarlierCopies"), QStringLiteral("skipsFileThatCannotBeCopied"),
        QStringLiteral("failureAfterOpenKeepsTheEarlierCopy"));
}

QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
