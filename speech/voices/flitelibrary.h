#pragma once

#include <flite/flite.h>

namespace speech {

// The parts of flite that Vokaru uses, with its cmu_us_rms voice.
struct FliteLibrary
{
    int (*init)() = nullptr;
    cst_voice *(*registerRms)(const char *voxdir) = nullptr;
    cst_wave *(*textToWave)(const char *text, cst_voice *voice) = nullptr;
    void (*deleteWave)(cst_wave *wave) = nullptr;
    // What flite said a text as: its utterance, walked by its relations.
    cst_utterance *(*synthText)(const char *text, cst_voice *voice) = nullptr;
    cst_relation *(*uttRelation)(const cst_utterance *u, const char *name) = nullptr;
    cst_item *(*relationHead)(cst_relation *r) = nullptr;
    cst_item *(*itemNext)(const cst_item *i) = nullptr;
    cst_item *(*pathToItem)(const cst_item *i, const char *path) = nullptr;
    const char *(*itemFeatString)(const cst_item *i, const char *name) = nullptr;
    void (*deleteUtterance)(cst_utterance *u) = nullptr;
};

// flite, loaded at the first call and kept. On Linux its shared libraries are opened only
// then, so that a program with speech off holds none of the voice's data. Throws
// SpeechError naming the library and the reason when it cannot be loaded. Safe from any
// thread.
const FliteLibrary &fliteLibrary();

} // namespace speech
