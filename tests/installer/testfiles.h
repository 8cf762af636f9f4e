#pragma once

// Helpers shared by the installer's tests: writing fixture files, and reading a desktop entry
// by the Desktop Entry rules, written apart from the installer's own code so that a
// misunderstanding of the rules does not hide in both.

#include "filefaults.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace testfiles {

inline bool writeFile(const QString &path, const QByteArray &bytes,
    QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner)
{
    QFile file(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size() && file.setPermissions(mode);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mode bits of a file, without the flags that say what the running user may do.
inline QFile::Permissions modeOf(const QString &path)
{
    return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// Undoes the string escapes of a key file value: \s \n \t \r \\. Nothing for any other
// backslash sequence.
inline std::optional<QString> unescapeValue(const QString &raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != u'\\') {
            out += raw[i];
            continue;
        }
        if (++i == raw.size())
            return std::nullopt;
        switch (raw[i].unicode()) {
        case u's':
            out += u' ';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'\\':
            out += u'\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// The keys of the [Desktop Entry] group with their values unescaped. Nothing when the
// file cannot be read or a value has a bad escape.
inline std::optional<QMap<QString, QString>> readDesktopEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QMap<QString, QString> keys;
    bool inGroup = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'[')) {
            inGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inGroup || line.startsWith(u'#') || equals < 0)
            continue;
        const std::optional<QString> value = unescapeValue(line.mid(equals + 1).trimmed());
        if (!value)
            return std::nullopt;
        keys.insert(line.left(equals).trimmed(), *value);
    }
    return keys;
}

// Splits an (unescaped) Exec value into its arguments. Inside double quotes the characters
// " ` $ and the backslash must come escaped by a backslash, which escapes nothing else;
// outside, reserved characters are not allowed; %% is a percent sign, and any other field code
// makes it no plain command line. Nothing when the value breaks these rules.
inline std::optional<QStringList> splitExec(const QString &exec)
{
    const QString reserved = QStringLiteral("\t\n\"'\\><~|&;$*?#()`");
    QStringList args;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == u'%') {
            if (i + 1 == exec.size() || exec[i + 1] != u'%')
                return std::nullopt;
            ++i;
            current += u'%';
            inArgument = true;
        } else if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'`' || c == u'$') {
                return std::nullopt;
            } else if (c == u'\\') {
                if (i + 1 == exec.size() || !QStringLiteral("\"`$\\").contains(exec[i + 1]))
                    return std::nullopt;
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == u' ') {
            if (inArgument)
                args << current;
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            quoted = true;
            inArgument = true;
        } else if (reserved.contains(c)) {
            return std::nullopt;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        args << current;
    return args;
}

// While alive, every file the installer opens for copying fails at its first read, as a
// failing disk would: its descriptor is swapped for one of a folder ("Is a directory").
class FailingReads
{
public:
    FailingReads()
    {
        installer::fileFaults().afterOpenForRead = [](int handle) {
            const int folder = ::open("/", O_RDONLY | O_DIRECTORY);
            ::dup2(folder, handle);
            ::close(folder);
        };
    }
    ~FailingReads() { installer::fileFaults().afterOpenForRead = nullptr; }
    FailingReads(const FailingReads &) = delete;
    FailingReads &operator=(const FailingReads &) = delete;
};

// While alive, the next write's commit fails after everything has been written.
class FailingCommit
{
public:
    FailingCommit() { installer::fileFaults().failNextCommit = true; }
    ~FailingCommit() { installer::fileFaults().failNextCommit = false; }
    FailingCommit(const FailingCommit &) = delete;
    FailingCommit &operator=(const FailingCommit &) = delete;
};

} // namespace testfiles
