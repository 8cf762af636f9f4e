#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

// What came of running test functions as an unprivileged user.
struct UnprivilegedRun
{
    QString skipped; // why nothing ran; empty when the functions ran
    bool passed = false;
    QString output;
};

// Runs the named test functions of this test program once more in a child process as the
// user nobody (uid and gid 65534, no other groups): root passes every permission check,
// so a permission path tested only as root proves nothing. Nothing runs when the tests do
// not run as root (they ran unprivileged already) or privileges cannot be dropped here.
inline UnprivilegedRun runAsNobody(const QStringList &functions)
{
    UnprivilegedRun run;
    if (::geteuid() != 0) {
        run.skipped = QStringLiteral("the tests run unprivileged already");
        return run;
    }
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        run.skipped = QStringLiteral("setpriv is not installed");
        return run;
    }
    const QStringList drop = { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
        QStringLiteral("--clear-groups"), QStringLiteral("--") };
    QProcess probe;
    probe.start(setpriv, drop + QStringList { QStringLiteral("true") });
    if (!probe.waitForFinished() || probe.exitCode() != 0) {
        run.skipped = QStringLiteral("privileges cannot be dropped here");
        return run;
    }
    // A copy of this program in a folder open to everyone: the build folder may lie where
    // nobody cannot reach it (under /root, say).
    QTemporaryDir place;
    const QString program = place.filePath(QStringLiteral("unprivileged-test"));
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (!place.isValid() || !QFile::copy(QCoreApplication::applicationFilePath(), program)
        || !QFile::setPermissions(place.path(), open) || !QFile::setPermissions(program, open)) {
        run.skipped = QStringLiteral("the test program cannot be copied for nobody");
        return run;
    }
    QProcess child;
    child.setWorkingDirectory(place.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, drop + QStringList { program } + functions);
    run.passed = child.waitForFinished(240000) && child.exitStatus() == QProcess::NormalExit
        && child.exitCode() == 0;
    run.output = QString::fromLocal8Bit(child.readAll());
    return run;
}

// Runs the functions as nobody from inside a test function: skips it when that cannot be
// done, fails it with the child's output when a function fails.
#define VERIFY_AS_NOBODY(...)                                                                      \
    do {                                                                                           \
        const UnprivilegedRun run = runAsNobody({ __VA_ARGS__ });                                  \
        if (!run.skipped.isEmpty())                                                                \
            QSKIP(qPrintable(run.skipped));                                                        \
        QVERIFY2(run.passed, qPrintable(run.output));                                              \
    } while (false)
