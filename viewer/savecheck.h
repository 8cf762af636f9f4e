#pragma once

#include "wordtables.h"

#include <QString>

namespace viewer {

// Whether saving text in encoding would change it: true when the encoding cannot store
// some of its characters or the reader would refuse them (they would be written as "?"):
// characters outside the code page, and a NUL in every encoding.
bool saveLosesCharacters(const QString &text, vocab::FileEncoding encoding);

} // namespace viewer
