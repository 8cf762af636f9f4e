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

// The samples of a RIFF WAVE file holding mono 16-bit PCM; nothing for any other data.
std::optional<Pcm> pcmFromWav(const QByteArray &wav);

} // namespace speech
