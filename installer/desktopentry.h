#pragma once

#include <QString>

#include <optional>

namespace installer {

// value written for a string key of a desktop entry: backslash, space, newline, tab and
// carriage return become \\, \s, \n, \t and \r.
QString escapeValue(const QString &value);

// argument as one double-quoted argument of an Exec key, before escapeValue: ", `, $ and
// \ get a backslash, % is doubled, so no shell expansion or field code can come of it.
QString quoteExecArgument(const QString &argument);

// The desktop entry that starts program (an absolute path) in its own folder; a path with
// a percent sign is started through /bin/sh, as GLib loads no launcher naming such a path
// as its program. Nothing when the path holds a control character that a desktop entry
// cannot carry.
std::optional<QString> desktopEntryText(const QString &program);

// Writes desktopEntryText(program) to desktopDir/<program's name without extension>.desktop,
// creating desktopDir if missing and replacing an earlier file; the file is marked
// executable. Atomic. False when the launcher could not be written.
bool writeDesktopEntry(const QString &program, const QString &desktopDir);

} // namespace installer
