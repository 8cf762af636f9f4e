#include "singlerun.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A second process that, once the pipe `go` is closed, takes the folder's lock, tells through a
// pipe whether it got it, then waits to be killed.
struct LockingChild
{
    pid_t pid = -1;
    int answer = -1; // read end: '1' got the lock, '0' refused

    bool got() const
    {
        char c = '0';
        return ::read(answer, &c, 1) == 1 && c == '1';
    }
    void kill()
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(answer);
    }
};

LockingChild startLockingChild(const QString &dir, const int *go = nullptr)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        char c;
        if (go) {
            ::close(go[1]);
            (void)!::read(go[0], &c, 1);
        }
        SingleRun run(dir);
        const char got = run.acquire() ? '1' : '0';
        (void)!::write(fds[1], &got, 1);
        for (;;)
            ::pause();
    }
    ::close(fds[1]);
    return { child, fds[0] };
}

// The bytes of a regular file (a pipe would block the read).
QByteArray readAll(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Sets the file's times a day back, as a lock made at yesterday's start has them.
void ageByADay(const QString &path)
{
    struct timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= 24 * 3600;
    times[1] = times[0];
    ::utimes(QFile::encodeName(path).constData(), times);
}

} // namespace

class TestSingleRun : public QObject
{
    Q_OBJECT

private slots:
    void lockFileStates_data();
    void lockFileStates();
    void lockFileStatesAsNobody();
    void secondRunInTheSameFolderIsRefused();
    void lockOfAKilledRunIsTakenOver();
    void startsAtTheSameInstantGiveOneRun();
};

void TestSingleRun::lockFileStates_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<bool>("holdsPid"); // the lock is held and the file names this process
    QTest::newRow("no file") << "none" << true << true;
    QTest::newRow("empty (power cut)") << "empty" << true << true;
    QTest::newRow("random bytes") << "garbage" << true << true;
    QTest::newRow("dead owner") << "dead" << true << true;
    QTest::newRow("live owner") << "live" << false << false;
    QTest::newRow("live owner, a day old") << "live old" << false << false;
    QTest::newRow("folder in its place") << "directory" << true << false;
    QTest::newRow("link to another file") << "link" << true << false;
    QTest::newRow("link to nothing") << "dangling" << true << false;
    QTest::newRow("named pipe") << "fifo" << true << false;
    QTest::newRow("unreadable") << "unreadable" << true << false;
    QTest::newRow("folder not writable") << "read-only folder" << true << false;
}

// Only a live Vokaru holding the folder stops a start; what is in the lock's place or in
// the file never does, and nothing but a regular lock file is written.
void TestSingleRun::lockFileStates()
{
    QFETCH(QString, state);
    QFETCH(bool, runs);
    QFETCH(bool, holdsPid);
    const bool root = ::geteuid() == 0;
    if (root && (state == u"unreadable" || state == u"read-only folder"))
        QSKIP("root opens every file; this state is checked as the user nobody");
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString lock = dir.filePath(SingleRun::lockFileName);
    const QString other = elsewhere.filePath(QStringLiteral("notes.txt"));
    const QByteArray otherBytes = "someone else's file\n";
    QVERIFY(writeAll(other, otherBytes));
    LockingChild owner;
    if (state == u"empty") {
        QVERIFY(writeAll(lock, QByteArray()));
    } else if (state == u"garbage") {
        QVERIFY(writeAll(lock, QByteArray("\x00\xff\x93\xfa garbage\n\x01", 14)));
    } else if (state == u"dead" || state.startsWith(u"live")) {
        owner = startLockingChild(dir.path());
        QVERIFY(owner.pid > 0);
        QVERIFY(owner.got());
        if (state == u"live old")
            ageByADay(lock);
        if (state == u"dead")
            owner.kill();
    } else if (state == u"directory") {
        QVERIFY(QDir(dir.path()).mkdir(SingleRun::lockFileName));
    } else if (state == u"link") {
        QVERIFY(QFile::link(other, lock));
    } else if (state == u"dangling") {
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("gone")), lock));
    } else if (state == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0644), 0);
    } else if (state == u"unreadable") {
        QVERIFY(writeAll(lock, "12345\n"));
        QVERIFY(QFile::setPermissions(lock, {}));
    } else if (state == u"read-only folder") {
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    const QByteArray before = readAll(lock);

    bool got = false;
    {
        SingleRun run(dir.path());
        got = run.acquire();
        if (holdsPid) {
            QCOMPARE(readAll(lock), QByteArray::number(qint64(::getpid())) + '\n');
            // Held for as long as the run lives: another process is refused meanwhile.
            LockingChild second = startLockingChild(dir.path());
            const bool secondGot = second.got();
            second.kill();
            QVERIFY(!secondGot);
        }
    }
    if (state.startsWith(u"live"))
        owner.kill();
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(got, runs);

    // Nothing else is written over or made.
    const QFileInfo info(lock);
    if (!holdsPid && state != u"none") {
        QCOMPARE(readAll(lock), before);
        QCOMPARE(readAll(other), otherBytes);
    }
    if (state == u"directory")
        QVERIFY(info.isDir());
    if (state == u"link" || state == u"dangling")
        QVERIFY(info.isSymLink());
    if (state == u"dangling")
        QVERIFY(!QFileInfo::exists(elsewhere.filePath(QStringLiteral("gone"))));
    if (state == u"read-only folder")
        QVERIFY(!info.exists());
}

// Root passes every permission check: the unreadable file and the folder that cannot be
// written are made real for the user nobody.
void TestSingleRun::lockFileStatesAsNobody()
{
    VERIFY_AS_NOBODY(QStringLiteral("lockFileStates"));
}

void TestSingleRun::secondRunInTheSameFolderIsRefused()
{
    QTemporaryDir dir;
    QTemporaryDir otherDir;
    SingleRun first(dir.path());
    QVERIFY(first.acquire());
    QVERIFY(QFileInfo::exists(dir.filePath(SingleRun::lockFileName)));

    SingleRun second(dir.path());
    QVERIFY(!second.acquire());
    SingleRun elsewhere(otherDir.path());
    QVERIFY(elsewhere.acquire());

    const QString message = SingleRun::alreadyRunning(dir.path());
    QVERIFY2(message.startsWith(QStringLiteral("Vokaru はこのフォルダーですでに起動しています。")),
        qPrintable(message));
    QVERIFY(message.contains(dir.path()));
}

// A run in another process holds the lock while it lives; once it has been killed, the
// next start takes its lock over.
void TestSingleRun::lockOfAKilledRunIsTakenOver()
{
    QTemporaryDir dir;
    LockingChild child = startLockingChild(dir.path());
    QVERIFY(child.pid > 0);
    QVERIFY(child.got());
    const QByteArray childPid = QByteArray::number(qint64(child.pid)) + '\n';
    QCOMPARE(readAll(dir.filePath(SingleRun::lockFileName)), childPid);

    SingleRun second(dir.path());
    const bool refused = !second.acquire();
    child.kill();
    QVERIFY(refused);

    SingleRun third(dir.path());
    QVERIFY(third.acquire());
}

// Eight starts let go at the same instant: exactly one runs.
void TestSingleRun::startsAtTheSameInstantGiveOneRun()
{
    for (int round = 0; round < 5; ++round) {
        QTemporaryDir dir;
        int go[2];
        QCOMPARE(::pipe(go), 0);
        QList<LockingChild> children;
        for (int i = 0; i < 8; ++i)
            children << startLockingChild(dir.path(), go);
        // Closing the write end wakes every child's read at once.
        ::close(go[1]);
        // Every answer first: a run killed early would let a slower start in after it.
        int running = 0;
        for (const LockingChild &child : children)
            running += child.got() ? 1 : 0;
        for (LockingChild &child : children)
            child.kill();
        ::close(go[0]);
        QCOMPARE(running, 1);
    }
}

QTEST_GUILESS_MAIN(TestSingleRun)
#include "tst_singlerun.moc"
