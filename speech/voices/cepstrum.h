#pragma once

#include <cstddef>
#include <vector>

namespace speech {

// A mel-cepstrum (the spectral envelope an HTS voice gives for each frame) for a lower
// sampling rate: the same envelope, as heard, up to the lower rate's half, described on
// that rate's frequency warping, and the same sound level. A voice made at 48 kHz can so be heard
// at 16 kHz, with a third of the samples to make.
class CepstrumRate
{
public:
    // From order fromOrder, all-pass constant fromAlpha, at a rate ratio times the target
    // rate (3 for 48 kHz to 16 kHz), to order toOrder and all-pass constant toAlpha.
    CepstrumRate(std::size_t fromOrder, double fromAlpha, std::size_t ratio, std::size_t toOrder,
        double toAlpha);

    // c holds fromOrder + 1 coefficients; they are overwritten by the converted envelope,
    // zero beyond toOrder.
    void convert(double *c) const;

    std::size_t toOrder() const { return toOrder_; }
    std::size_t ratio() const { return ratio_; }

private:
    std::size_t fromOrder_;
    std::size_t toOrder_;
    std::size_t ratio_;
    std::vector<double> matrix_; // (toOrder + 1) rows of fromOrder + 1
    double gainOffset_; // added to the log gain
};

// The taps of a voice's low-pass filter (odd in number, centred, made for a rate ratio
// times the target rate) for the target rate: the same response up to the target rate's
// half, where the filter passes nothing more. An HTS voice mixes pulses below this filter's
// cut-off with noise above it; at the lower rate with its own taps the cut-off would fall
// to a third, and voiced sounds turn hoarse.
std::vector<double> lowPassAtRate(const double *taps, std::size_t count, std::size_t ratio);

// The frequency, in radians from 0 to pi, that the all-pass constant alpha takes
// omega to (the mel-like axis of a mel-cepstrum); a negative alpha turns it back.
double warpedFrequency(double omega, double alpha);

// The log amplitude of the envelope c (order + 1 coefficients, all-pass constant alpha)
// at frequency omega, in radians from 0 to pi.
double logAmplitude(const double *c, std::size_t order, double alpha, double omega);

} // namespace speech
