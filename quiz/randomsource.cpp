#include "randomsource.h"

#include <chrono>

namespace quiz {

ClockRandom::ClockRandom()
{
    randomize();
}

double ClockRandom::random()
{
    // generate_canonical can round up to 1.0 with some libraries; [0, 1) must hold.
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    double value = uniform(engine_);
    return value < 1.0 ? value : 0.0;
}

void ClockRandom::randomize()
{
    engine_.seed(
        std::uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

} // namespace quiz
