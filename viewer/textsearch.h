#pragma once

#include <QString>

// The list viewer's search, free of widgets.
namespace viewer {

// Position (from 1) of the first occurrence of needle in text that starts after position
// `after` (from 1; 0 searches from the start), compared exactly, code unit by code unit.
// Occurrences may overlap the one at `after`. 0 when there is none or needle is empty.
qsizetype findAfter(const QString &text, const QString &needle, qsizetype after);

} // namespace viewer
