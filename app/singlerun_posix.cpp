#include "singlerun.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

bool SingleRun::acquire()
{
    release();
    // Not following a link keeps a link from having some other file written over; not
    // blocking keeps a pipe in the lock's place from holding the start up. Closed on exec,
    // so that no program started later holds the lock past this run's end.
    const int fd = ::open(QFile::encodeName(path_).constData(),
        O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return true;
    struct stat st
    { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return true;
    }
    int locked;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    handle_ = fd;
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.constData(), std::size_t(pid.size()), 0);
    return true;
}

void SingleRun::release()
{
    if (handle_ >= 0)
        ::close(int(handle_));
    handle_ = -1;
}
