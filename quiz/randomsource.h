#pragma once

#include <random>

namespace quiz {

// Uniform reals in [0, 1), the only randomness a test uses.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    virtual double random() = 0; // in [0, 1), never 1
    virtual void randomize() = 0; // re-seed from the clock
};

// A Mersenne Twister seeded from the high-resolution clock.
class ClockRandom : public RandomSource
{
public:
    ClockRandom();
    double random() override;
    void randomize() override;

private:
    std::mt19937_64 engine_;
};

} // namespace quiz
