#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace vocab {

// The learner's messages for a file that cannot be read or written; they name the file
// with its full path and give the reason.
QString readFailure(const QString &path, const QString &reason);
QString writeFailure(const QString &path, const QString &reason);

// The reason for a failure: the system's text for the error number `error` in the user's
// language (the C library's messages under the process's locale), else `fallback`, the
// toolkit's text, where the failure left no error number (error 0).
QString failureReason(int error, const QString &fallback);

// The reason given when something other than a regular file is in a list's place.
QString notRegularFile();

// Reads the whole file at path. Only a regular file (or a link to one) is read: a pipe or
// a device is refused without being opened, as opening it could block for good. Throws
// FileError (readFailure).
QByteArray readFileBytes(const QString &path);

// Replaces the contents of path with bytes through a temporary file that takes the old
// file's place only when everything is written, so a failure leaves the old file whole.
// The file keeps the mode bits it had, and its owner and group where the process may give
// them. A link is followed to the regular file it names; anything else that is not a
// regular file (a folder, a device, a pipe, a link to nothing) is refused untouched.
// Throws FileError (writeFailure).
void writeFileBytes(const QString &path, const QByteArray &bytes);

// Failures that cannot be caused from outside once a file is open, for tests. Both are
// empty in the program.
struct FileFaults
{
    // Runs with the descriptor of every file opened for reading, before it is read.
    std::function<void(int handle)> afterOpenForRead;
    // Cancels the next write just before its commit, so that the commit fails.
    bool failNextCommit = false;
};
FileFaults &fileFaults();

// Runs the afterOpenForRead fault, if any, on an open file.
void faultAfterOpen(int handle);

// Throws FileError when the system does not know the code page codePageName().
void requireCodePage();

} // namespace vocab
