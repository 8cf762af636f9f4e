#pragma once

#include "wordtables.h"

#include <QString>

namespace viewer {

// Whether saving text in encoding would change it: true when the code page cannot store
// some of its characters (they would be written as "?"). The UTF encodings store all.
bool saveLosesCharacters(const QString &text, vocab::FileEncoding encoding);

} // namespace viewer
