#include "targetfolder.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <objbase.h>
#include <shlobj.h>
#endif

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
    // A program installed for one user goes to %LOCALAPPDATA%\Programs, as Windows's own
    // installers do. That folder may not exist yet (Wine does not make it), and the install
    // makes only the last level of the target: it is made here, as Windows would.
    QString programs;
    PWSTR known = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_UserProgramFiles, KF_FLAG_CREATE, nullptr, &known)))
        programs = QString::fromWCharArray(known);
    CoTaskMemFree(known);
    if (programs.isEmpty())
        programs = qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("\\Programs");
    QDir().mkpath(programs);
    return programs + QStringLiteral("\\Vokaru\\");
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
