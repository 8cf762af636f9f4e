/*
 * Fills the same table from functions linked into the program, so nothing is opened at run time.
 */
#include "voices/flitelibrary.h"

extern "C" cst_voice *register_cmu_us_rms(const char *voxdir);

namespace speech {

// flite linked into the program.
const FliteLibrary &fliteLibrary()
{
    // Filled by position: keep the order of FliteLibrary's members.
    static const FliteLibrary library { flite_init, register_cmu_us_rms, flite_text_to_wave,
        delete_wave, flite_synth_text, utt_relation, relation_head, item_next, path_to_item,
        item_feat_string, delete_utterance };
    return library;
}

} // namespace speech
