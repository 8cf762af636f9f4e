#include "fileowner.h"

namespace vocab {

// A new file in a folder takes its access rights from the folder; there is no owner and
// group pair to carry over.
void keepOwner(const QString &, int) { }

} // namespace vocab
