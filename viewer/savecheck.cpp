#include "savecheck.h"

#include "fileerror.h"
#include "textcodec.h"

namespace viewer {

bool saveLosesCharacters(const QString &text, vocab::FileEncoding encoding)
{
    if (encoding != vocab::FileEncoding::CodePage)
        return false;
    // A round trip, not the encoder's error flag: a character the code page only has a
    // look-alike for is stored without an error, and lost all the same.
    try {
        return vocab::decodeCodePage(vocab::encodeCodePage(text), QString()) != text;
    } catch (const vocab::FileError &) {
        return true;
    }
}

} // namespace viewer
