#pragma once

#include <QString>
#include <QStringList>

namespace installer {

// Copies every file of sourceDir (hidden and read-only ones too; no subfolders, and not
// Vokaru.lock, the lock of a running Vokaru) into targetDir under the same name, replacing
// what is there. A file that cannot be copied is skipped. Returns the names copied, in name
// order. Blocks until all are copied.
QStringList copyFiles(const QString &sourceDir, const QString &targetDir);

// Copies one file over to, keeping from's permissions. A read-only earlier copy is replaced
// as well. Atomic: when the copy fails, the old file at to stays as it was.
bool copyFile(const QString &from, const QString &to);

} // namespace installer
