/*
 * Turns English text into sound, or into words with their phones, through the function table that
 * fliteLibrary() returns. Both synthesize() and saidWords() call load() first, so a caller need
 * not. Each copies what it needs out of flite's result before freeing it, and one registered voice
 * serves every engine in the process.
 */
#include "voices/fliteengine.h"

#include "speaker.h"
#include "voices/flitelibrary.h"

#include <mutex>

namespace speech {

QString FliteEngine::name() const
{
    return QStringLiteral("flite (cmu_us_rms)");
}

// A failed registration leaves both pointers null, so the next call tries again; a second engine
// takes the voice the first one registered.
void FliteEngine::load()
{
    if (voice_)
        return;
    const FliteLibrary &flite = fliteLibrary();
    // flite's tables are global: set them up once for the process.
    static std::once_flag initialised;
    std::call_once(initialised, [&flite] { flite.init(); });
    static std::mutex registering;
    const std::lock_guard lock(registering);
    static cst_voice *voice = nullptr;
    if (!voice)
        voice = flite.registerRms(nullptr);
    if (!voice)
        throw SpeechError(QStringLiteral("音声 cmu_us_rms を読み込めません"));
    voice_ = voice;
}

Pcm FliteEngine::synthesize(const QString &text)
{
    load();
    const FliteLibrary &flite = fliteLibrary();
    cst_wave *wave = flite.textToWave(text.toUtf8().constData(), voice_);
    if (!wave)
        throw SpeechError(QStringLiteral("音を作れません"));
    Pcm pcm { wave->sample_rate, {} };
    // flite gives one channel for its voices; should one ever give more, the first is kept.
    const int channels = wave->num_channels > 0 ? wave->num_channels : 1;
    pcm.samples.reserve(wave->num_samples);
    // The channels' samples alternate: with two channels, i = 3 reads samples[6].
    for (int i = 0; i < wave->num_samples; ++i)
        pcm.samples.push_back(wave->samples[i * channels]);
    flite.deleteWave(wave);
    return pcm;
}

QList<FliteEngine::SaidWord> FliteEngine::saidWords(const QString &text)
{
    load();
    QList<SaidWord> words;
    const FliteLibrary &flite = fliteLibrary();
    cst_utterance *utterance = flite.synthText(text.toUtf8().constData(), voice_);
    if (!utterance)
        throw SpeechError(QStringLiteral("音を作れません"));
    const cst_item *last = nullptr;
    for (cst_item *segment = flite.relationHead(flite.uttRelation(utterance, "Segment")); segment;
         segment = flite.itemNext(segment)) {
        // Up from the phone to its syllable, then to its word.
        const cst_item *word = flite.pathToItem(segment, "R:SylStructure.parent.parent");
        if (!word)
            continue; // a pause
        // Compared by item, not by name, so "the the" gives two words.
        if (word != last)
            words.append({ QString::fromUtf8(flite.itemFeatString(word, "name")), {} });
        last = word;
        words.back().phones << QString::fromUtf8(flite.itemFeatString(segment, "name"));
    }
    // The names are QString copies by now and outlive the utterance.
    flite.deleteUtterance(utterance);
    return words;
}

} // namespace speech
