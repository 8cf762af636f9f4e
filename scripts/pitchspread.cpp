// pitchspread <file.wav>...
// Tracks the pitch of speech in 16-bit PCM WAV files (normalised autocorrelation,
// 60-400 Hz, 10 ms steps) and prints for each file its voiced frames and the spread of
// its pitch in semitones (95th less 5th percentile of the voiced frames), then the
// median spread over all files. Used by scripts/measure-speech.sh.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Sound
{
    int rate = 0;
    std::vector<double> samples;
};

bool readWav(const char *path, Sound &sound)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes { std::istreambuf_iterator<char>(in), {} };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0
        || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    const auto u16 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]))
            | static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    int channels = 0;
    int bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const size_t size = u32(at + 4);
        const size_t body = at + 8;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && body + 16 <= bytes.size()) {
            channels = static_cast<int>(u16(body + 2));
            sound.rate = static_cast<int>(u32(body + 4));
            bits = static_cast<int>(u16(body + 14));
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            if (bits != 16 || channels < 1)
                return false;
            // Some writers leave the data size at its maximum: take what is there.
            const size_t end = std::min(bytes.size(), body + size);
            for (size_t i = body; i + 2 * channels <= end; i += 2 * channels)
                sound.samples.push_back(static_cast<int16_t>(u16(i)) / 32768.0);
            return sound.rate > 0;
        }
        at = body + size + (size & 1);
    }
    return false;
}

// The pitch of each voiced 10 ms step, in Hz.
std::vector<double> pitchTrack(const Sound &sound)
{
    const int window = sound.rate * 40 / 1000;
    const int hop = sound.rate / 100;
    const int minLag = sound.rate / 400;
    const int maxLag = sound.rate / 60;
    double peak = 0;
    for (const double s : sound.samples)
        peak = std::max(peak, std::abs(s));
    std::vector<double> track;
    for (size_t start = 0; start + window + maxLag < sound.samples.size(); start += hop) {
        const double *x = sound.samples.data() + start;
        double energy = 0;
        for (int i = 0; i < window; ++i)
            energy += x[i] * x[i];
        // Quiet frames (pauses, breath) carry no pitch worth measuring.
        if (std::sqrt(energy / window) < peak * 0.05)
            continue;
        double best = 0;
        int bestLag = 0;
        for (int lag = minLag; lag <= maxLag; ++lag) {
            double cross = 0;
            double shifted = 0;
            for (int i = 0; i < window; ++i) {
                cross += x[i] * x[i + lag];
                shifted += x[i + lag] * x[i + lag];
            }
            const double r = cross / std::sqrt(energy * shifted + 1e-12);
            if (r > best) {
                best = r;
                bestLag = lag;
            }
        }
        // A strong periodicity only; the first lag near the best avoids octave errors
        // where a multiple of the period correlates almost as well.
        if (best < 0.6)
            continue;
        for (int lag = minLag; lag < bestLag; ++lag) {
            double cross = 0;
            double shifted = 0;
            for (int i = 0; i < window; ++i) {
                cross += x[i] * x[i + lag];
                shifted += x[i + lag] * x[i + lag];
            }
            if (cross / std::sqrt(energy * shifted + 1e-12) > best * 0.9 && bestLag % lag <= 1) {
                bestLag = lag;
                break;
            }
        }
        track.push_back(static_cast<double>(sound.rate) / bestLag);
    }
    return track;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const double at = p * (values.size() - 1);
    const size_t low = static_cast<size_t>(at);
    const size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - low);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<double> spreads;
    for (int i = 1; i < argc; ++i) {
        Sound sound;
        if (!readWav(argv[i], sound)) {
            std::fprintf(stderr, "pitchspread: %s: not a 16-bit PCM WAV file\n", argv[i]);
            return 1;
        }
        const std::vector<double> track = pitchTrack(sound);
        if (track.size() < 5) {
            std::printf("%s\tvoiced frames %zu\tno pitch\n", argv[i], track.size());
            continue;
        }
        std::vector<double> semitones;
        for (const double f : track)
            semitones.push_back(12 * std::log2(f / 100));
        const double spread = percentile(semitones, 0.95) - percentile(semitones, 0.05);
        std::printf("%s\tvoiced frames %zu\tmedian %.0f Hz\tspread %.1f semitones\n", argv[i],
            track.size(), percentile(track, 0.5), spread);
        spreads.push_back(spread);
    }
    if (spreads.empty())
        return 1;
    std::printf(
        "median spread over %zu files: %.1f semitones\n", spreads.size(), percentile(spreads, 0.5));
    return 0;
}
