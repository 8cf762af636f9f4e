/*
 * Works on sound held in memory: cuts off quiet ends, raises the rate by a whole factor and reads
 * samples out of WAV bytes. The functions share no state and leave their input as it was. They
 * report trouble differently: pcmFromWav returns nothing, trimmedSilence an empty sound at the
 * same rate, and resampled its input unchanged.
 */
#include "pcm.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>

namespace speech {

Pcm trimmedSilence(const Pcm &pcm, int threshold, int keepMs)
{
    // Widened to int first, since the magnitude of -32768 does not fit 16 bits. A sample equal to
    // the threshold counts as silence.
    const auto loud = [threshold](std::int16_t s) { return std::abs(int(s)) > threshold; };
    const auto first = std::find_if(pcm.samples.begin(), pcm.samples.end(), loud);
    if (first == pcm.samples.end())
        return Pcm { pcm.rate, {} };
    // base() of the reverse iterator points one past the last loud sample, which makes it an
    // exclusive end.
    const auto last = std::find_if(pcm.samples.rbegin(), pcm.samples.rend(), loud).base();
    // At 48000 samples a second and 10 ms this is 480; if the first loud sample is number 100,
    // from stops at 0.
    const qint64 keep = qint64(pcm.rate) * keepMs / 1000;
    const qint64 from = std::max<qint64>(0, (first - pcm.samples.begin()) - keep);
    const qint64 to
        = std::min<qint64>(qint64(pcm.samples.size()), (last - pcm.samples.begin()) + keep);
    return Pcm { pcm.rate, { pcm.samples.begin() + from, pcm.samples.begin() + to } };
}

Pcm resampled(const Pcm &pcm, int rate)
{
    // When rate is no whole multiple, the result still has pcm's own rate, so the caller must go
    // by the rate returned.
    if (pcm.rate == rate || pcm.rate <= 0 || rate % pcm.rate != 0)
        return pcm;
    const int factor = rate / pcm.rate;
    Pcm out { rate, {} };
    out.samples.reserve(pcm.samples.size() * factor);
    for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
        const int a = pcm.samples[i];
        // The last sample is held: there is nothing after it to move towards.
        const int b = i + 1 < pcm.samples.size() ? pcm.samples[i + 1] : a;
        // From 24000 to 48000 the factor is 2: neighbours 100 and 200 give 100 and 150, and the
        // next round begins at 200.
        for (int k = 0; k < factor; ++k)
            out.samples.push_back(std::int16_t(a + (b - a) * k / factor));
    }
    return out;
}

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
            // The size test comes first because it keeps the reads that follow inside the buffer.
            if (size < 16 || u16(body) != 1 || u16(body + 2) != 1 || u16(body + 14) != 16)
                return std::nullopt;
            pcm = Pcm { int(u32(body + 4)), {} };
        } else if (id == "data") {
            // The format must precede the data. A rate too large for int has turned negative and
            // is refused here too.
            if (!pcm || pcm->rate <= 0)
                return std::nullopt;
            // An odd last byte is dropped: 5 bytes give 2 samples.
            pcm->samples.resize(size / 2);
            for (qsizetype i = 0; i < size / 2; ++i)
                pcm->samples[i] = qint16(u16(body + 2 * i));
            return pcm;
        }
        // RIFF pads chunks to an even length, so a 5-byte chunk is followed by the next one 6
        // bytes on.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace speech
