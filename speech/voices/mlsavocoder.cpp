#include "voices/mlsavocoder.h"

#include <algorithm>
#include <cmath>

namespace speech {

namespace {

// The Pade approximation of order 5 of the exponential, as the MLSA filter uses it.
constexpr int padeOrder = 5;
constexpr double pade[padeOrder + 1]
    = { 1.0, 0.4999391, 0.1107098, 0.01369984, 0.0009564853, 0.00003041721 };

constexpr double minF0 = 20.0;
constexpr double maxF0 = 20000.0;

// Mel-cepstrum to the filter's coefficients.
void toFilter(const double *mc, double *b, std::size_t m, double a)
{
    b[m] = mc[m];
    for (std::size_t i = m; i-- > 0;)
        b[i] = mc[i] - a * b[i + 1];
}

} // namespace

MlsaVocoder::MlsaVocoder(
    std::size_t order, double alpha, std::size_t framePeriod, double rate, double volume)
    : m_(order)
    , alpha_(alpha)
    , period_(framePeriod)
    , rate_(rate)
    , volume_(volume)
    , b_(order + 1)
    , next_(order + 1)
    , step_(order + 1)
    , first1_(padeOrder + 1)
    , out1_(padeOrder + 1)
    , out2_(padeOrder + 1)
{
    for (std::vector<double> &line : lines_)
        line.assign(std::size_t(padeOrder) * (order + 2), 0.0);
}

double MlsaVocoder::noise()
{
    const auto uniform = [this] {
        next_seed_ = next_seed_ * 1103515245UL + 12345;
        return double((next_seed_ / 65536UL) % 32768UL) / 32767.0;
    };
    if (second_) {
        second_ = false;
        return r2_ * scale_;
    }
    double r1 = 0, s = 0;
    do {
        r1 = 2 * uniform() - 1;
        r2_ = 2 * uniform() - 1;
        s = r1 * r1 + r2_ * r2_;
    } while (s > 1 || s == 0);
    scale_ = std::sqrt(-2 * std::log(s) / s);
    second_ = true;
    return r1 * scale_;
}

double MlsaVocoder::excitation(std::span<const double> lowPass)
{
    if (ring_.empty()) {
        if (pitch_ == 0.0)
            return noise();
        double x = 0;
        counter_ += 1.0;
        if (counter_ >= pitch_) {
            x = std::sqrt(pitch_);
            counter_ -= pitch_;
        }
        pitch_ += pitchStep_;
        return x;
    }
    // Pulses through the mixing filter, noise through its complement, summed ahead in a
    // ring as long as the filter.
    const std::size_t size = ring_.size();
    const std::size_t centre = (size - 1) / 2;
    const double n = noise();
    if (pitch_ == 0.0) {
        ring_[(ringAt_ + centre) % size] += n;
    } else {
        double pulse = 0;
        counter_ += 1.0;
        if (counter_ >= pitch_) {
            pulse = std::sqrt(pitch_);
            counter_ -= pitch_;
        }
        for (std::size_t i = 0, at = ringAt_; i < size; ++i, at = at + 1 == size ? 0 : at + 1)
            ring_[at] += (pulse - n) * lowPass[i] + (i == centre ? n : 0.0);
        pitch_ += pitchStep_;
    }
    const double x = ring_[ringAt_];
    ring_[ringAt_] = 0.0;
    ringAt_ = ringAt_ + 1 == size ? 0 : ringAt_ + 1;
    return x;
}

double MlsaVocoder::filter(double x, const double *b)
{
    const double a = alpha_;
    const double aa = 1 - a * a;
    const std::size_t m = m_;
    // First stage: the filter of b[1] alone.
    double out = 0;
    for (int i = padeOrder; i >= 1; --i) {
        first1_[std::size_t(i)] = aa * out1_[std::size_t(i - 1)] + a * first1_[std::size_t(i)];
        out1_[std::size_t(i)] = first1_[std::size_t(i)] * b[1];
        const double v = out1_[std::size_t(i)] * pade[i];
        x += (i & 1) ? v : -v;
        out += v;
    }
    out1_[0] = x;
    x = out + x;
    // Second stage: the filter of b[2] to b[m], each Pade term an all-pass chain fed by
    // the term before it one sample ago. The chains do not wait on each other: they are
    // run side by side, a delay of each at a time.
    constexpr std::size_t chains = padeOrder;
    const double *d = lines_[line_].data(); // delay k of chain c at d[k * chains + c]
    double *e = lines_[1 - line_].data(); // the same, as the next sample finds them
    double previous[chains];
    double y[chains];
    for (std::size_t c = 0; c < chains; ++c) {
        previous[c] = aa * out2_[c] + a * d[chains + c];
        e[chains + c] = previous[c];
        e[2 * chains + c] = previous[c];
        y[c] = 0;
    }
    for (std::size_t k = 2; k <= m; ++k) {
        const double bk = b[k];
        const double *dk = d + k * chains;
        double *ek = e + (k + 1) * chains;
        for (std::size_t c = 0; c < chains; ++c) {
            const double u = dk[c] + a * (dk[chains + c] - previous[c]);
            y[c] += u * bk;
            ek[c] = u;
            previous[c] = u;
        }
    }
    out = 0;
    for (int i = padeOrder; i >= 1; --i) {
        out2_[std::size_t(i)] = y[i - 1];
        const double v = y[i - 1] * pade[i];
        x += (i & 1) ? v : -v;
        out += v;
    }
    out2_[0] = x;
    line_ = 1 - line_;
    return out + x;
}

void MlsaVocoder::frame(
    std::optional<double> lf0, const double *mcep, std::span<const double> lowPass, double *out)
{
    double pitch = 0;
    if (lf0)
        pitch = rate_ / std::clamp(std::exp(*lf0), minF0, maxF0);
    if (first_) {
        pitch_ = pitch;
        counter_ = pitch;
        pitchStep_ = 0;
        ring_.assign(lowPass.size(), 0.0);
        toFilter(mcep, b_.data(), m_, alpha_);
        first_ = false;
    }
    if (pitch_ != 0.0 && pitch != 0.0) {
        pitchStep_ = (pitch - pitch_) / double(period_);
    } else {
        pitchStep_ = 0;
        pitch_ = pitch;
        counter_ = pitch;
    }
    toFilter(mcep, next_.data(), m_, alpha_);
    for (std::size_t k = 0; k <= m_; ++k)
        step_[k] = (next_[k] - b_[k]) / double(period_);
    // The gain, exp(b[0]), follows b[0]'s straight line by a constant factor a sample.
    double gain = std::exp(b_[0]);
    const double gainStep = std::exp(step_[0]);
    for (std::size_t j = 0; j < period_; ++j) {
        out[j] = filter(excitation(lowPass) * gain, b_.data()) * volume_;
        for (std::size_t k = 0; k <= m_; ++k)
            b_[k] += step_[k];
        gain *= gainStep;
    }
    pitch_ = pitch;
    std::copy(next_.begin(), next_.end(), b_.begin());
}

} // namespace speech
