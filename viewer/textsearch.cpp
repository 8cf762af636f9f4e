#include "textsearch.h"

namespace viewer {

qsizetype findAfter(const QString &text, const QString &needle, qsizetype after)
{
    if (needle.isEmpty() || after < 0 || after >= text.size())
        return 0;
    // Position after + 1 from 1 is index `after` from 0.
    const qsizetype found = text.indexOf(needle, after, Qt::CaseSensitive);
    return found < 0 ? 0 : found + 1;
}

} // namespace viewer
