#pragma once

#include <QString>

namespace vocab {

// Gives the file open as `handle` the owner and group of the file at oldPath (a link is
// followed), as far as the process may: root can give both, another user may keep a
// group it belongs to. Does nothing where oldPath names no file, or where the file system
// has no owners. Never fails.
void keepOwner(const QString &oldPath, int handle);

} // namespace vocab
