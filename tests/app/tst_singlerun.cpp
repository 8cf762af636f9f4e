#include "singlerun.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A second process that takes the folder's lock, tells through a pipe whether it got it,
// then waits to be killed. Returns its id and the answer.
std::pair<pid_t, bool> lockInAnotherProcess(const QString &dir)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return { -1, false };
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        SingleRun run(dir);
        const char got = run.acquire() ? '1' : '0';
        (void)!::write(fds[1], &got, 1);
        for (;;)
            ::pause();
    }
    ::close(fds[1]);
    char got = '0';
    (void)!::read(fds[0], &got, 1);
    ::close(fds[0]);
    return { child, got == '1' };
}

} // namespace

class TestSingleRun : public QObject
{
    Q_OBJECT

private slots:
    void secondRunInTheSameFolderIsRefused();
    void lockOfAKilledRunIsTakenOver();
};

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
    const auto [child, got] = lockInAnotherProcess(dir.path());
    QVERIFY(child > 0);
    QVERIFY(got);

    SingleRun second(dir.path());
    const bool refused = !second.acquire();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    QVERIFY(refused);

    QVERIFY(QFileInfo::exists(dir.filePath(SingleRun::lockFileName)));
    SingleRun third(dir.path());
    QVERIFY(third.acquire());
}

QTEST_GUILESS_MAIN(TestSingleRun)
#include "tst_singlerun.moc"
