#include "singlerun.h"

#include <QDir>

const QString SingleRun::lockFileName = QStringLiteral("Vokaru.lock");

SingleRun::SingleRun(const QString &programDir)
    : lock_(QDir(programDir).filePath(lockFileName))
{
    // Only a dead owner makes a lock stale, never its age: a run may last for days.
    lock_.setStaleLockTime(0);
}

bool SingleRun::acquire()
{
    if (lock_.tryLock(0))
        return true;
    return lock_.error() != QLockFile::LockFailedError;
}

QString SingleRun::alreadyRunning(const QString &programDir)
{
    return QStringLiteral("Vokaru はこのフォルダーですでに起動しています。\n%1")
        .arg(QDir::toNativeSeparators(QDir(programDir).absolutePath()));
}
