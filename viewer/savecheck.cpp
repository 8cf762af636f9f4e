#include "savecheck.h"

#include "textcodec.h"

namespace viewer {

bool saveLosesCharacters(const QString &text, vocab::FileEncoding encoding)
{
    // A round trip, not the encoder's error flag: a character the code page only has a
    // look-alike for is stored without an error, and lost all the same.
    return vocab::storableText(text, encoding) != text;
}

} // namespace viewer
