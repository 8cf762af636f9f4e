#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace speech {

// The sound of a mel-cepstral HTS voice from its parameters, a frame at a time: pulses at
// the pitch (noise where a frame is unvoiced; with a mixing filter, pulses below its
// cut-off and noise above it) shaped by the MLSA filter of the frame's envelope, whose
// coefficients move sample by sample towards the next frame's. The sound is that of
// hts_engine API's own vocoder, the same noise included; the filter's delay line is
// updated in one pass a sample instead of three, and the gain follows the frame without an
// exponential a sample.
class MlsaVocoder
{
public:
    // order: of the mel-cepstrum; alpha: its all-pass constant; framePeriod: samples a
    // frame; rate: samples a second; volume: a factor on every sample.
    MlsaVocoder(
        std::size_t order, double alpha, std::size_t framePeriod, double rate, double volume);

    // Writes framePeriod samples to out. lf0: the natural log of the pitch in hertz, none
    // where the frame is unvoiced; mcep: order + 1 coefficients; lowPass: the mixing
    // filter's taps (odd in number, the same count every frame), or none.
    void frame(std::optional<double> lf0, const double *mcep, std::span<const double> lowPass,
        double *out);

private:
    double excitation(std::span<const double> lowPass);
    double filter(double x, const double *b);
    double noise();

    std::size_t m_;
    double alpha_;
    std::size_t period_;
    double rate_;
    double volume_;
    bool first_ = true;
    // The filter's coefficients now, at the next frame, and their step a sample.
    std::vector<double> b_, next_, step_;
    // The first stage's state; each further stage's delay line, twice (this sample's and
    // the next's, swapped every sample); the stages' outputs of the last sample.
    std::vector<double> first1_, out1_;
    std::vector<double> lines_[2];
    std::vector<double> out2_;
    int line_ = 0;
    // Excitation.
    double pitch_ = 0; // period in samples at this sample; 0: unvoiced
    double counter_ = 0;
    double pitchStep_ = 0;
    std::vector<double> ring_;
    std::size_t ringAt_ = 0;
    // Gaussian noise: hts_engine API's generator and seed, so the noise is the same.
    unsigned long next_seed_ = 1;
    bool second_ = false;
    double r2_ = 0, scale_ = 0;
};

} // namespace speech
