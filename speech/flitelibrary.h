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
};

// flite, loaded at the first call and kept. On Linux its shared libraries are opened only
// then, so that a program with speech off holds none of the voice's data. Throws
// SpeechError naming the library and the reason when it cannot be loaded. Safe from any
// thread.
const FliteLibrary &fliteLibrary();

} // namespace speech
