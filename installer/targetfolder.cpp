#include "targetfolder.h"

#include <QDir>
#include <QFileInfo>

namespace installer {

QString mainProgramName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Vokaru.exe");
#else
    return QStringLiteral("Vokaru");
#endif
}

QString defaultTarget()
{
#ifdef Q_OS_WIN
    return QStringLiteral("d:\\Vokaru\\");
#else
    return QDir::homePath() + QStringLiteral("/Vokaru/");
#endif
}

QString absoluteFolder(const QString &typed)
{
    if (typed.isEmpty())
        return typed;
    // Only Windows turns backslashes into separators; elsewhere they belong to the name.
    const QString folder = QDir::fromNativeSeparators(typed);
    return QDir::isAbsolutePath(folder) ? folder : QDir::current().absoluteFilePath(folder);
}

QString joinPath(const QString &folder, const QString &name)
{
    QString base = QDir::fromNativeSeparators(folder);
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + u'/' + name;
}

bool makeTargetFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (QFileInfo(folder).isDir())
        return true;
    return QDir().mkdir(folder);
}

} // namespace installer
