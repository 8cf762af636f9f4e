/*
 * Builds the lock file's path, lets the lock go on destruction and words the message for a second
 * start.
 */
#include "singlerun.h"

#include <QDir>

const QString SingleRun::lockFileName = QStringLiteral("Vokaru.lock");

SingleRun::SingleRun(const QString &programDir)
    : path_(QDir(programDir).filePath(lockFileName))
{ }

SingleRun::~SingleRun()
{
    release();
}

QString SingleRun::alreadyRunning(const QString &programDir)
{
    return QStringLiteral("Vokaru はこのフォルダーですでに起動しています。\n%1")
        .arg(QDir::toNativeSeparators(QDir(programDir).absolutePath()));
}
