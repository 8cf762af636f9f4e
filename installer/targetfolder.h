#pragma once

#include <QString>

namespace installer {

// The main program's file name in the program folder ("Vokaru.exe" on Windows).
QString mainProgramName();

// The folder the window offers first: %LOCALAPPDATA%\Programs\Vokaru\ on Windows, else
// ~/Vokaru/.
QString defaultTarget();

// The typed folder as an absolute path (relative ones against the current folder), so a
// launcher made from it works from anywhere. An empty text stays empty.
QString absoluteFolder(const QString &typed);

// folder + name with exactly one separator between them, however many the folder ends with.
QString joinPath(const QString &folder, const QString &name);

// Makes sure folder exists, creating only its last level. False when the text is empty,
// the parent is missing, a file of that name is in the way or the folder cannot be made.
bool makeTargetFolder(const QString &folder);

} // namespace installer
