#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>

namespace vocab {

// The learner's messages for a file that cannot be read or written; they name the file
// without its folder and give the system's reason.
QString readFailure(const QString &path, const QString &reason);
QString writeFailure(const QString &path, const QString &reason);

// Reads the whole file at path. Throws FileError (readFailure).
QByteArray readFileBytes(const QString &path);

// Replaces the contents of path with bytes through a temporary file that takes the old
// file's place only when everything is written, so a failure leaves the old file whole.
// Throws FileError (writeFailure).
void writeFileBytes(const QString &path, const QByteArray &bytes);

// Throws FileError when the system does not know the code page that `converter` was made
// for (codePageName()).
//
// Make code page converters in place and never move them: Qt hands ICU the converter's
// address for counting bad characters, so a moved converter stops reporting errors.
void requireCodePage(const QStringConverter &converter);

} // namespace vocab
