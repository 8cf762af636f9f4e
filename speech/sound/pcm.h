#pragma once

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace speech {

// Sound as the engines give it and the sound server takes it: mono, 16-bit samples.
struct Pcm
{
    int rate = 48000; // samples a second
    std::vector<std::int16_t> samples;

    std::chrono::milliseconds duration() const
    {
        return std::chrono::milliseconds(rate > 0 ? qint64(samples.size()) * 1000 / rate : 0);
    }
};

// The part of pcm from keepMs before its first sample louder than threshold to keepMs
// after its last one; empty when no sample is louder.
Pcm trimmedSilence(const Pcm &pcm, int threshold, int keepMs);

// pcm at rate (a whole multiple of pcm's rate, or pcm's own), by band-limited
// interpolation: nothing is added above pcm's own half rate, which a cruder way would
// fill with images of the voice that a listener hears as a buzz.
Pcm resampled(const Pcm &pcm, int rate);

// How loud speech sounds, in dB of full scale: the power of its 20 ms frames louder than
// -60 dBFS and at most 10 dB below their mean (gated, as loudness meters do, so that
// pauses and breaths do not count). -100 when nothing is that loud.
double speechLevel(const Pcm &pcm);

// How a piece of speech is brought to the level of every other.
struct Loudness
{
    bool adjust = true; // false: the sound stays as the engine made it
    double levelDb = -20; // speech level wanted (speechLevel)
    double peakDb = -1.5; // no sample louder: -1 dBFS, and room for the server's resampling
    double maxBoostDb = 18; // a soft piece is raised by no more than this
};

// pcm brought to loudness.levelDb by one gain, its peaks then held to loudness.peakDb by
// a limiter: a gain that falls over 1 ms before a peak and rises again over 40 ms after
// it, so that no sample is louder and nothing is clipped.
Pcm levelled(Pcm pcm, const Loudness &loudness);

// The samples of a RIFF WAVE file holding mono 16-bit PCM; nothing for any other data.
std::optional<Pcm> pcmFromWav(const QByteArray &wav);

} // namespace speech
