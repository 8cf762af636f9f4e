#pragma once

// Whether Open JTalk's sound in this process is the speech of Debian's open_jtalk program
// speaking the same text with the same files. The program keeps the voice's half second
// of silence at each end, which this process does not make, and the pulses and noise start
// at another phase after it: the speech alone is compared, by its length, its loudness
// over time and its spectrum.

#include "sound/pcm.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace debiansvoice {

// The cosine of the angle between two equally long sounds: 1 for the same shape.
inline double likeness(const speech::Pcm &a, const speech::Pcm &b)
{
    double dot = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.samples.size() && i < b.samples.size(); ++i) {
        dot += double(a.samples[i]) * b.samples[i];
        aa += double(a.samples[i]) * a.samples[i];
        bb += double(b.samples[i]) * b.samples[i];
    }
    return aa > 0 && bb > 0 ? dot / std::sqrt(aa * bb) : 0;
}

// The loudness of pcm, 10 ms at a time.
inline speech::Pcm envelope(const speech::Pcm &pcm)
{
    speech::Pcm loudness { 100, {} };
    const std::size_t window = std::size_t(pcm.rate / 100);
    for (std::size_t at = 0; at + window <= pcm.samples.size(); at += window) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i)
            sum += double(pcm.samples[i]) * pcm.samples[i];
        loudness.samples.push_back(std::int16_t(std::sqrt(sum / double(window))));
    }
    return loudness;
}

// The long-term spectrum of pcm's loud parts (frames within 20 dB of the loudest), in
// sixth-octave bands from 200 Hz to 6.4 kHz, in dB about their mean: the voice's timbre,
// whatever its level.
inline std::vector<double> spectrum(const speech::Pcm &pcm)
{
    constexpr std::size_t frame = 1024;
    constexpr int bands = 30;
    constexpr int perBand = 4;
    const double pi = std::numbers::pi;
    std::vector<double> window(frame);
    for (std::size_t n = 0; n < frame; ++n)
        window[n] = 0.5 - 0.5 * std::cos(2 * pi * double(n) / double(frame));
    std::vector<std::size_t> loud;
    std::vector<double> energies;
    for (std::size_t at = 0; at + frame <= pcm.samples.size(); at += frame) {
        double energy = 0;
        for (std::size_t n = 0; n < frame; ++n)
            energy += double(pcm.samples[at + n]) * pcm.samples[at + n];
        energies.push_back(energy);
    }
    const double loudest
        = energies.empty() ? 0 : *std::max_element(energies.begin(), energies.end());
    for (std::size_t i = 0; i < energies.size(); ++i) {
        if (energies[i] > 0 && energies[i] * 100 >= loudest)
            loud.push_back(i * frame);
    }
    std::vector<double> power(bands, 0.0);
    for (int band = 0; band < bands; ++band) {
        for (int k = 0; k < perBand; ++k) {
            const double octaves = (band + (k + 0.5) / perBand) / 6.0;
            const double w = 2 * pi * 200 * std::pow(2.0, octaves) / pcm.rate;
            for (const std::size_t at : loud) {
                double re = 0, im = 0;
                for (std::size_t n = 0; n < frame; ++n) {
                    const double x = window[n] * pcm.samples[at + n];
                    re += x * std::cos(w * double(n));
                    im -= x * std::sin(w * double(n));
                }
                power[std::size_t(band)] += re * re + im * im;
            }
        }
    }
    std::vector<double> db;
    for (const double p : power)
        db.push_back(10 * std::log10(p + 1e-9));
    double mean = 0;
    for (const double d : db)
        mean += d / double(db.size());
    for (double &d : db)
        d -= mean;
    return db;
}

// How far apart the long-term spectra of a and b are: the mean difference of their bands,
// in dB.
inline double spectralDistance(const speech::Pcm &a, const speech::Pcm &b)
{
    const std::vector<double> x = spectrum(a);
    const std::vector<double> y = spectrum(b);
    double sum = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        sum += std::abs(x[i] - y[i]);
    return sum / double(x.size());
}

// How periodic the voice is between 2 and 6 kHz, where a voiced sound is still made of
// pulses: the mean over the loud 40 ms frames of the highest autocorrelation at a pitch
// period (70 to 400 Hz). Near 0 for noise; a voice whose pulses are cut off too low for
// its rate sounds hoarse and scores low.
inline double periodicity(const speech::Pcm &pcm)
{
    const double pi = std::numbers::pi;
    const int taps = pcm.rate / 100 | 1;
    const int half = taps / 2;
    std::vector<double> filter(static_cast<std::size_t>(taps), 0.0);
    const double low = 2000.0 / pcm.rate, high = 6000.0 / pcm.rate;
    for (int n = -half; n <= half; ++n) {
        const double band = n == 0
            ? 2 * (high - low)
            : (std::sin(2 * pi * high * n) - std::sin(2 * pi * low * n)) / (pi * n);
        filter[std::size_t(n + half)] = band * (0.54 + 0.46 * std::cos(pi * n / half));
    }
    std::vector<double> x(pcm.samples.size(), 0.0);
    for (std::size_t i = std::size_t(half); i + std::size_t(half) < pcm.samples.size(); ++i) {
        double sum = 0;
        for (int k = 0; k < taps; ++k)
            sum += filter[std::size_t(k)] * pcm.samples[i + std::size_t(k) - std::size_t(half)];
        x[i] = sum;
    }
    const std::size_t frame = std::size_t(pcm.rate / 25), hop = frame / 2;
    const std::size_t shortest = std::size_t(pcm.rate / 400), longest = std::size_t(pcm.rate / 70);
    std::vector<double> energies, scores;
    for (std::size_t at = 0; at + frame + longest <= x.size(); at += hop) {
        double energy = 0;
        for (std::size_t i = at; i < at + frame; ++i)
            energy += x[i] * x[i];
        energies.push_back(energy);
    }
    const double loudest
        = energies.empty() ? 0 : *std::max_element(energies.begin(), energies.end());
    for (std::size_t f = 0; f < energies.size(); ++f) {
        if (energies[f] <= 0 || energies[f] * 100 < loudest)
            continue;
        const std::size_t at = f * hop;
        double best = 0;
        for (std::size_t lag = shortest; lag <= longest; ++lag) {
            double dot = 0, later = 0;
            for (std::size_t i = at; i < at + frame; ++i) {
                dot += x[i] * x[i + lag];
                later += x[i + lag] * x[i + lag];
            }
            if (later > 0)
                best = std::max(best, dot / std::sqrt(energies[f] * later));
        }
        scores.push_back(best);
    }
    double mean = 0;
    for (const double score : scores)
        mean += score / double(scores.size());
    return mean;
}

// Why spoken, the engine's sound, is not debians, the speech of Debian's program; empty
// when it is. spoken may be at a whole fraction of the program's rate.
inline QString otherSpeech(const speech::Pcm &spoken, const speech::Pcm &debians)
{
    if (spoken.rate <= 0 || debians.rate % spoken.rate != 0)
        return QStringLiteral("rate %1, Debian's %2").arg(spoken.rate).arg(debians.rate);
    // The engine leaves the voice 6 dB of headroom: brought back to the program's scale.
    speech::Pcm louder = speech::resampled(spoken, debians.rate);
    for (std::int16_t &sample : louder.samples)
        sample = std::int16_t(std::clamp(2 * int(sample), -32768, 32767));
    const speech::Pcm a = speech::trimmedSilence(louder, 200, 10);
    const speech::Pcm b = speech::trimmedSilence(debians, 200, 10);
    // The onsets and fades cross the threshold a little earlier or later as the level of
    // their first pulses differs (up to 40 ms measured); a mora more or less is 100 ms.
    if (std::abs(qint64(a.samples.size()) - qint64(b.samples.size())) >= a.rate / 20) {
        return QStringLiteral("%1 samples of speech, Debian's %2")
            .arg(a.samples.size())
            .arg(b.samples.size());
    }
    // Without the silence at the ends the first and last sounds have other neighbours in
    // the voice's model, which shifts a text with pauses a little (0.92 for the digits);
    // a misread text is far apart.
    if (const double like = likeness(envelope(a), envelope(b)); like <= 0.9)
        return QStringLiteral("loudness over time alike by %1").arg(like);
    // Voiced sounds stay made of pulses up to the voice's own cut-off, not hoarse.
    // Measured over 20 texts, against Debian's: 0.83 to 1.10 (0.63 for 浮かぶ、浮く, which
    // Debian's program clips); hoarse, 0.55 to 0.80 (0.93 for ほお, a single vowel).
    if (const double own = periodicity(spoken), theirs = periodicity(debians); own < 0.75 * theirs)
        return QStringLiteral("pulses %1 as periodic as Debian's").arg(own / theirs);
    // The voice heard at a lower rate keeps its timbre below that rate's half.
    if (const double apart = spectralDistance(a, b); apart > 2.5)
        return QStringLiteral("spectrum %1 dB apart").arg(apart);
    return QString();
}

} // namespace debiansvoice
