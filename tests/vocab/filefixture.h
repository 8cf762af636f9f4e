#pragma once

#include "fileerror.h"
#include "fileio.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

// Small helpers for the file tests: exact bytes in and out, and write or open failures that
// stop root too (the tests run as root, whom file permissions do not stop).

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return file.readAll();
}

// Fixture bytes in the list encodings, made by Qt directly rather than by the code under test.
inline QByteArray cp932(const QString &text)
{
#ifdef Q_OS_UNIX
    QStringEncoder encoder("windows-932");
    const QByteArray bytes = encoder.encode(text);
    const bool failed = encoder.hasError();
#else
    // Qt for Windows has no ICU: Windows's own table, which agrees for fixture texts.
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    BOOL failed = FALSE;
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    bytes.resize(WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide, int(text.size()),
        bytes.data(), int(bytes.size()), nullptr, &failed));
#endif
    if (failed)
        qFatal("fixture text not in code page 932");
    return bytes;
}

inline QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

inline QByteArray utf16(const QString &text, QStringConverter::Encoding encoding)
{
    return QStringEncoder(encoding).encode(text);
}

// The learner's message of the FileError that f throws.
template<typename F> QString fileErrorOf(F &&f)
{
    try {
        f();
    } catch (const vocab::FileError &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

// Names in dir other than . and .., hidden ones included: a failed write must leave no
// temporary file behind.
inline QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

#ifdef Q_OS_UNIX
// While alive, no file of this process can grow past `bytes`: a write beyond fails with
// "File too large", as on a full device.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit old_ {};
    void (*oldHandler_)(int) = nullptr;
};

// While alive, this process cannot open another file ("Too many open files").
class NoMoreOpenFiles
{
public:
    NoMoreOpenFiles()
    {
        const int lowestFree = ::open("/dev/null", O_RDONLY);
        ::close(lowestFree);
        getrlimit(RLIMIT_NOFILE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = rlim_t(lowestFree);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~NoMoreOpenFiles() { setrlimit(RLIMIT_NOFILE, &old_); }
    NoMoreOpenFiles(const NoMoreOpenFiles &) = delete;
    NoMoreOpenFiles &operator=(const NoMoreOpenFiles &) = delete;

private:
    rlimit old_ {};
};

// While alive, every file the program opens for reading fails at its first read, as a
// failing disk would: its descriptor is swapped for one of a folder ("Is a directory").
class FailingReads
{
public:
    FailingReads()
    {
        vocab::fileFaults().afterOpenForRead = [](int handle) {
            const int folder = ::open("/", O_RDONLY | O_DIRECTORY);
            ::dup2(folder, handle);
            ::close(folder);
        };
    }
    ~FailingReads() { vocab::fileFaults().afterOpenForRead = nullptr; }
    FailingReads(const FailingReads &) = delete;
    FailingReads &operator=(const FailingReads &) = delete;
};

#endif

// While alive, the next write's commit fails after everything has been written.
class FailingCommit
{
public:
    FailingCommit() { vocab::fileFaults().failNextCommit = true; }
    ~FailingCommit() { vocab::fileFaults().failNextCommit = false; }
    FailingCommit(const FailingCommit &) = delete;
    FailingCommit &operator=(const FailingCommit &) = delete;
};
