#include "fileowner.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace vocab {

void keepOwner(const QString &oldPath, int handle)
{
    struct stat old
    { };
    if (handle < 0 || ::stat(QFile::encodeName(oldPath).constData(), &old) != 0
        || !S_ISREG(old.st_mode))
        return;
    if (old.st_uid == ::geteuid() && old.st_gid == ::getegid())
        return;
    // Refused for another owner unless the process is root; the group alone may still
    // be given by a member of it.
    if (::fchown(handle, old.st_uid, old.st_gid) != 0)
        (void)!::fchown(handle, uid_t(-1), old.st_gid);
}

} // namespace vocab
