/*
 * Works on 16-bit speech samples in memory: reads them from WAV bytes, cuts silence off both ends,
 * raises the sample rate, measures loudness and brings it to a wanted level. Each step hands back
 * its result and shares no state with the others, so the caller picks their order. levelled takes
 * its gain from speechLevel.
 */
#include "sound/pcm.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace speech {

// A sample counts as sound when its magnitude is above threshold, not equal to it. Where none is,
// the result is empty but keeps its rate.
Pcm trimmedSilence(const Pcm &pcm, int threshold, int keepMs)
{
    const auto loud = [threshold](std::int16_t s) { return std::abs(int(s)) > threshold; };
    const auto first = std::find_if(pcm.samples.begin(), pcm.samples.end(), loud);
    if (first == pcm.samples.end())
        return Pcm { pcm.rate, {} };
    // base() points one past the last loud sample, so from and to form a half-open range.
    const auto last = std::find_if(pcm.samples.rbegin(), pcm.samples.rend(), loud).base();
    const qint64 keep = qint64(pcm.rate) * keepMs / 1000;
    const qint64 from = std::max<qint64>(0, (first - pcm.samples.begin()) - keep);
    const qint64 to
        = std::min<qint64>(qint64(pcm.samples.size()), (last - pcm.samples.begin()) + keep);
    return Pcm { pcm.rate, { pcm.samples.begin() + from, pcm.samples.begin() + to } };
}

// Raises the rate by whole factors, such as 24000 to 48000. For other ratios the input comes back
// at its old rate.
Pcm resampled(const Pcm &pcm, int rate)
{
    if (pcm.rate == rate || pcm.rate <= 0 || rate % pcm.rate != 0)
        return pcm;
    const int factor = rate / pcm.rate;
    // A windowed sinc with its cutoff a little below the input's half rate, reaching
    // `reach` input samples to each side; one set of weights for each output phase.
    constexpr int reach = 12;
    constexpr double cutoff = 0.92; // of the input's half rate
    const auto weight = [](double u) {
        if (std::abs(u) >= reach)
            return 0.0;
        const double x = std::numbers::pi * cutoff * u;
        const double sinc = u == 0.0 ? 1.0 : std::sin(x) / x;
        const double window = 0.42 + 0.5 * std::cos(std::numbers::pi * u / reach)
            + 0.08 * std::cos(2 * std::numbers::pi * u / reach); // Blackman
        return cutoff * sinc * window;
    };
    std::vector<std::array<double, 2 * reach>> phases(static_cast<std::size_t>(factor));
    for (int k = 0; k < factor; ++k) {
        // The weight is taken at the distance from the output point to input sample i + j - 11.
        // With factor 2 and k = 1, j = 11 gives 0.5 and j = 12 gives -0.5.
        for (int j = 0; j < 2 * reach; ++j)
            phases[std::size_t(k)][std::size_t(j)] = weight(double(k) / factor - (j - reach + 1));
    }
    const auto size = qint64(pcm.samples.size());
    Pcm out { rate, {} };
    out.samples.reserve(pcm.samples.size() * std::size_t(factor));
    for (qint64 i = 0; i < size; ++i) {
        for (int k = 0; k < factor; ++k) {
            double sum = 0;
            for (int j = 0; j < 2 * reach; ++j) {
                const qint64 m = i + j - reach + 1;
                if (m >= 0 && m < size)
                    sum += phases[std::size_t(k)][std::size_t(j)] * pcm.samples[std::size_t(m)];
            }
            // The filter can overshoot; without the clamp a loud peak would wrap to the opposite
            // sign.
            out.samples.push_back(std::int16_t(std::clamp(std::lround(sum), -32768L, 32767L)));
        }
    }
    return out;
}

double speechLevel(const Pcm &pcm)
{
    // Frames of 20 ms, 441 samples at 22050 Hz; a shorter tail is left out. A step of 0 would
    // never end the loop.
    const std::size_t frame = std::size_t(std::max(1, pcm.rate / 50));
    std::vector<double> powers;
    for (std::size_t at = 0; at + frame <= pcm.samples.size(); at += frame) {
        double sum = 0;
        for (std::size_t i = at; i < at + frame; ++i)
            sum += double(pcm.samples[i]) * pcm.samples[i];
        powers.push_back(sum / double(frame) / (32768.0 * 32768.0));
    }
    const auto gatedMean = [&](double floor) {
        double sum = 0;
        int n = 0;
        for (const double p : powers) {
            if (p > floor) {
                sum += p;
                ++n;
            }
        }
        return n ? sum / n : 0.0;
    };
    const double absolute = gatedMean(1e-6); // -60 dBFS
    if (absolute <= 0)
        return -100;
    // Frames 10 dB or more below the first mean drop out, so pauses pull the level down less:
    // powers 0.01 and 0.0001 average 0.00505, the floor is 0.000505, and the result is -20 dB.
    return 10 * std::log10(gatedMean(absolute / 10));
}

Pcm levelled(Pcm pcm, const Loudness &loudness)
{
    if (!loudness.adjust || pcm.samples.empty())
        return pcm;
    const double level = speechLevel(pcm);
    // Only the boost is capped: level -30, target -20 and maxBoostDb 6 give 6 dB. Silence,
    // reported as -100, gets no gain.
    const double gainDb
        = level > -100 ? std::min(loudness.levelDb - level, loudness.maxBoostDb) : 0;
    const double gain = std::pow(10.0, gainDb / 20);
    const double ceiling = std::floor(32768 * std::pow(10.0, loudness.peakDb / 20));
    // The gain each sample may have at most, then ramps into and out of every dip, so
    // that the limiter is heard as a brief softening, not as a click.
    const std::size_t n = pcm.samples.size();
    std::vector<float> envelope(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double loud = std::abs(double(pcm.samples[i])) * gain;
        envelope[i] = loud > ceiling ? float(ceiling / loud) : 1.0f;
    }
    const float attack = 1.0f / float(std::max(1, pcm.rate / 1000));
    const float release = 1.0f / float(std::max(1, pcm.rate / 25));
    // Walking backwards lets the gain fall ahead of a peak, within about 1 ms; the next loop
    // spreads the recovery over up to 40 ms. Both only lower the envelope, so the ceiling still
    // holds.
    for (std::size_t i = n - 1; i-- > 0;)
        envelope[i] = std::min(envelope[i], envelope[i + 1] + attack);
    for (std::size_t i = 1; i < n; ++i)
        envelope[i] = std::min(envelope[i], envelope[i - 1] + release);
    for (std::size_t i = 0; i < n; ++i) {
        const double y = std::round(pcm.samples[i] * gain * envelope[i]);
        pcm.samples[i] = std::int16_t(std::clamp(y, -ceiling, ceiling));
    }
    return pcm;
}

// Takes integer PCM, mono, 16 bits; another format, or data ahead of fmt, gives nothing. The first
// data chunk ends the reading.
std::optional<Pcm> pcmFromWav(const QByteArray &wav)
{
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<Pcm> pcm;
    qsizetype at = 12;
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        // A writer that cannot seek back (a pipe) may leave the sizes unset: take what is there.
        const qsizetype size = std::min<qsizetype>(u32(at + 4), wav.size() - at - 8);
        const qsizetype body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || u16(body) != 1 || u16(body + 2) != 1 || u16(body + 14) != 16)
                return std::nullopt;
            pcm = Pcm { int(u32(body + 4)), {} };
        } else if (id == "data") {
            if (!pcm || pcm->rate <= 0)
                return std::nullopt;
            pcm->samples.resize(size / 2);
            for (qsizetype i = 0; i < size / 2; ++i)
                pcm->samples[i] = qint16(u16(body + 2 * i));
            return pcm;
        }
        // Chunks are padded to an even length: one of 5 bytes takes 6 after its header.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace speech
