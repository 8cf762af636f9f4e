#include "fileio.h"

#include "codepage.h"
#include "fileerror.h"
#include "fileowner.h"
#include "textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vocab {

QString readFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("%1 を読み込めません。(%2)").arg(QDir::toNativeSeparators(path), reason);
}

QString writeFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("%1 に書き込めません。(%2)").arg(QDir::toNativeSeparators(path), reason);
}

QString failureReason(int error, const QString &fallback)
{
    // Qt gives some errors its own English text; the C library speaks the user's language.
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : fallback;
}

QString notRegularFile()
{
    return QStringLiteral("通常のファイルではありません");
}

FileFaults &fileFaults()
{
    static FileFaults faults;
    return faults;
}

void faultAfterOpen(int handle)
{
    if (fileFaults().afterOpenForRead)
        fileFaults().afterOpenForRead(handle);
}

QByteArray readFileBytes(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw FileError(readFailure(path, notRegularFile()));
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(readFailure(path, failureReason(errno, file.errorString())));
    faultAfterOpen(file.handle());
    errno = 0;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(readFailure(path, failureReason(errno, file.errorString())));
    return bytes;
}

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    const QFileInfo old(path);
    // A link to nothing counts too: the write would make a file wherever it points.
    if ((old.exists() || old.isSymLink()) && !old.isFile())
        throw FileError(writeFailure(path, notRegularFile()));
    QSaveFile file(path);
    const auto fail = [&path, &file](int error) {
        return FileError(writeFailure(path, failureReason(error, file.errorString())));
    };
    // Unbuffered, so that every write reaches the file here: a full device or a size limit
    // shows first as a short write, which neither QSaveFile nor its buffer's flush counts
    // as an error. Writing on until the write itself fails gives the system's reason. The
    // temporary file is discarded when `file` goes out of scope without a commit.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw fail(errno);
    qint64 written = 0;
    while (written < bytes.size()) {
        errno = 0;
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            throw fail(errno);
        written += n;
    }
    // Before the mode: a change of owner clears the set-user-ID and set-group-ID bits.
    // A list that root saves stays the learner's, whose own saves would fail otherwise.
    if (old.isFile())
        keepOwner(path, file.handle());
    // QSaveFile gives the new file the old one's mode with owner write added; a read-only
    // list that root saves stays read-only. The User flags say what the running user may
    // do and are no mode bits. A file system without modes refuses this harmlessly.
    if (old.isFile())
        file.setPermissions(
            old.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
    if (std::exchange(fileFaults().failNextCommit, false))
        file.cancelWriting();
    errno = 0;
    if (!file.commit())
        throw fail(errno);
}

void requireCodePage()
{
    if (!codePageKnown(codePageName()))
        throw FileError(QStringLiteral("文字コード %1 はこのシステムでは使えません。")
                            .arg(QString::fromLatin1(codePageName())));
}

} // namespace vocab
