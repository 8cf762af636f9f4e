#include "flitelibrary.h"

extern "C" cst_voice *register_cmu_us_rms(const char *voxdir);

namespace speech {

// flite linked into the program.
const FliteLibrary &fliteLibrary()
{
    static const FliteLibrary library { flite_init, register_cmu_us_rms, flite_text_to_wave,
        delete_wave };
    return library;
}

} // namespace speech
