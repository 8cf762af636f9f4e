#include "filecopy.h"

#include "filefaults.h"
#include "targetfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace installer {

namespace {

// The file's mode bits. The User flags describe what the running user may do (as root:
// everything) and would widen the mode if written back, so they are left out.
QFile::Permissions modeOf(const QFileInfo &info)
{
    return info.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

} // namespace

QStringList copyFiles(const QString &sourceDir, const QString &targetDir)
{
    QStringList copied;
    const QFileInfoList entries
        = QDir(sourceDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // Pipes, sockets and devices are not program files, and reading a pipe would block.
        if (!entry.isFile())
            continue;
        // The lock of a Vokaru running in the source folder: copied, it would keep Vokaru
        // from starting in the target folder as long as that run lasts.
        if (entry.fileName() == QLatin1String("Vokaru.lock"))
            continue;
        if (copyFile(entry.filePath(), joinPath(targetDir, entry.fileName())))
            copied << entry.fileName();
    }
    return copied;
}

bool copyFile(const QString &from, const QString &to)
{
    const QFileInfo source(from);
    const QFileInfo dest(to);
    // Installing into the installer's own folder: the file is already in place.
    if (dest.exists() && source.canonicalFilePath() == dest.canonicalFilePath())
        return true;

    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    if (fileFaults().afterOpenForRead)
        fileFaults().afterOpenForRead(in.handle());

    // QSaveFile refuses to replace a read-only file; an earlier read-only copy is unlocked
    // and gets its mode back should this copy fail.
    const QFile::Permissions oldPermissions = modeOf(dest);
    const bool unlocked = dest.isFile() && !dest.isWritable()
        && QFile::setPermissions(to, oldPermissions | QFile::WriteOwner);

    QSaveFile out(to);
    bool ok = out.open(QIODevice::WriteOnly);
    char buffer[64 * 1024];
    while (ok) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = out.write(buffer, n) == n;
    }
    // The permissions go onto the new file before it takes the old one's place.
    ok = ok && out.setPermissions(modeOf(source));
    if (ok && takeCommitFault())
        out.cancelWriting();
    ok = ok && out.commit();
    if (!ok) {
        out.cancelWriting();
        if (unlocked)
            QFile::setPermissions(to, oldPermissions);
    }
    return ok;
}

} // namespace installer
