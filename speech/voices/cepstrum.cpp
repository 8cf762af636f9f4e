#include "voices/cepstrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace speech {

double warpedFrequency(double omega, double alpha)
{
    return omega + 2 * std::atan(alpha * std::sin(omega) / (1 - alpha * std::cos(omega)));
}

double logAmplitude(const double *c, std::size_t order, double alpha, double omega)
{
    const double warped = warpedFrequency(omega, alpha);
    double sum = 0;
    for (std::size_t k = 0; k <= order; ++k)
        sum += c[k] * std::cos(double(k) * warped);
    return sum;
}

std::vector<double> lowPassAtRate(const double *taps, std::size_t count, std::size_t ratio)
{
    const std::size_t centre = count / 2;
    const std::size_t side = ratio > 0 ? centre / ratio : 0;
    std::vector<double> kept;
    kept.reserve(2 * side + 1);
    // Every ratio-th tap from the centre out, scaled to keep the gain at 0 Hz.
    for (std::size_t j = 0; j <= 2 * side; ++j)
        kept.push_back(double(ratio) * taps[centre - side * ratio + j * ratio]);
    return kept;
}

CepstrumRate::CepstrumRate(
    std::size_t fromOrder, double fromAlpha, std::size_t ratio, std::size_t toOrder, double toAlpha)
    : fromOrder_(fromOrder)
    , toOrder_(toOrder)
    , ratio_(ratio)
    , matrix_((toOrder + 1) * (fromOrder + 1), 0.0)
    , gainOffset_(-0.5 * std::log(double(ratio)))
{
    // The envelope is sampled at points evenly spaced on the target's warped axis, where
    // the target's coefficients are its cosine series: a cosine transform of the samples
    // gives them. Sampling and transform are one linear map, worked out here once.
    constexpr std::size_t points = 256;
    const double pi = std::numbers::pi;
    for (std::size_t j = 0; j < points; ++j) {
        const double target = pi * (double(j) + 0.5) / double(points);
        const double omega = warpedFrequency(target, -toAlpha) / double(ratio);
        const double source = warpedFrequency(omega, fromAlpha);
        for (std::size_t m = 0; m <= toOrder; ++m) {
            const double weight
                = (m == 0 ? 1.0 : 2.0) / double(points) * std::cos(double(m) * target);
            for (std::size_t k = 0; k <= fromOrder; ++k)
                matrix_[m * (fromOrder + 1) + k] += weight * std::cos(double(k) * source);
        }
    }
}

void CepstrumRate::convert(double *c) const
{
    std::vector<double> out(toOrder_ + 1);
    for (std::size_t m = 0; m <= toOrder_; ++m) {
        const double *row = &matrix_[m * (fromOrder_ + 1)];
        double sum = 0;
        for (std::size_t k = 0; k <= fromOrder_; ++k)
            sum += row[k] * c[k];
        out[m] = sum;
    }
    // The excitation has the same power a sample at either rate, so at a third of the
    // rate it holds three times the power a hertz: the gain is brought down to match.
    out[0] += gainOffset_;
    std::copy(out.begin(), out.end(), c);
    std::fill(c + toOrder_ + 1, c + fromOrder_ + 1, 0.0);
}

} // namespace speech
