/*
 * Opens the voice's shared library at the first call and looks up each flite function by name into
 * one table, which later calls return. A mutex covers both the check and the loading, so two
 * threads cannot load at once. A library or function that is missing ends in a SpeechError.
 */
#include "voices/flitelibrary.h"

#include "speaker.h"

#include <dlfcn.h>

#include <mutex>

namespace speech {

namespace {

// Opening the voice opens the libraries it needs: flite, its English and its lexicon.
constexpr const char *voiceLibrary = "libflite_cmu_us_rms.so.1";

template<typename Function> void find(void *handle, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function) {
        throw SpeechError(QStringLiteral("ライブラリ %1 に %2 がありません")
                              .arg(QString::fromLatin1(voiceLibrary), QString::fromLatin1(name)));
    }
}

} // namespace

const FliteLibrary &fliteLibrary()
{
    static std::mutex mutex;
    static FliteLibrary library;
    const std::lock_guard lock(mutex);
    // Set only when the whole table is, so this one pointer tells that loading succeeded.
    if (library.deleteWave)
        return library;
    // Never closed: flite's voice stays registered for the process's life.
    void *handle = dlopen(voiceLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Reading the reason also clears it, so it is fetched once and kept.
        const char *reason = dlerror();
        throw SpeechError(QStringLiteral("ライブラリ %1 を読み込めません（%2）")
                              .arg(QString::fromLatin1(voiceLibrary),
                                  QString::fromLocal8Bit(reason ? reason : "")));
    }
    // Filled apart from the static table: if a find() throws midway, that one stays empty and the
    // next call starts over.
    FliteLibrary found;
    // dlsym also searches the libraries this one depends on, so flite's own functions are found
    // through the voice's handle.
    find(handle, "flite_init", found.init);
    find(handle, "register_cmu_us_rms", found.registerRms);
    find(handle, "flite_text_to_wave", found.textToWave);
    find(handle, "delete_wave", found.deleteWave);
    find(handle, "flite_synth_text", found.synthText);
    find(handle, "utt_relation", found.uttRelation);
    find(handle, "relation_head", found.relationHead);
    find(handle, "item_next", found.itemNext);
    find(handle, "path_to_item", found.pathToItem);
    find(handle, "item_feat_string", found.itemFeatString);
    find(handle, "delete_utterance", found.deleteUtterance);
    library = found;
    return library;
}

} // namespace speech
