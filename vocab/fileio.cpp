#include "fileio.h"

#include "codepage.h"
#include "fileerror.h"
#include "textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace vocab {

QString readFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("%1 を読み込めません。(%2)").arg(QFileInfo(path).fileName(), reason);
}

QString writeFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("%1 に書き込めません。(%2)").arg(QFileInfo(path).fileName(), reason);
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
        throw FileError(readFailure(path, QStringLiteral("通常のファイルではありません")));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(readFailure(path, file.errorString()));
    faultAfterOpen(file.handle());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(readFailure(path, file.errorString()));
    return bytes;
}

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    const QFileInfo old(path);
    QSaveFile file(path);
    // Unbuffered, so that every write reaches the file here: a full device or a size limit
    // shows first as a short write, which neither QSaveFile nor its buffer's flush counts
    // as an error. Writing on until the write itself fails gives the system's reason. The
    // temporary file is discarded when `file` goes out of scope without a commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileError(writeFailure(path, file.errorString()));
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            throw FileError(writeFailure(path, file.errorString()));
        written += n;
    }
    // QSaveFile gives the new file the old one's mode with owner write added; a read-only
    // list that root saves stays read-only. The User flags say what the running user may
    // do and are no mode bits. A file system without modes refuses this harmlessly.
    if (old.isFile())
        file.setPermissions(
            old.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
    if (std::exchange(fileFaults().failNextCommit, false))
        file.cancelWriting();
    if (!file.commit())
        throw FileError(writeFailure(path, file.errorString()));
}

void requireCodePage()
{
    if (!codePageKnown(codePageName()))
        throw FileError(QStringLiteral("文字コード %1 はこのシステムでは使えません。")
                            .arg(QString::fromLatin1(codePageName())));
}

} // namespace vocab
