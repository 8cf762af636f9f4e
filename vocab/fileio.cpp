#include "fileio.h"

#include "fileerror.h"
#include "textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vocab {

QString readFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("%1 を読み込めません。(%2)").arg(QFileInfo(path).fileName(), reason);
}

QString writeFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("%1 に書き込めません。(%2)").arg(QFileInfo(path).fileName(), reason);
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(readFailure(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(readFailure(path, file.errorString()));
    return bytes;
}

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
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
    if (!file.commit())
        throw FileError(writeFailure(path, file.errorString()));
}

void requireCodePage(const QStringConverter &converter)
{
    if (!converter.isValid())
        throw FileError(QStringLiteral("文字コード %1 はこのシステムでは使えません。")
                            .arg(QString::fromLatin1(codePageName())));
}

} // namespace vocab
