/*
 * A random source whose draws repeat from run to run. Reseeding is only counted, so it neither
 * disturbs the script nor restarts the fallback engine.
 */
#pragma once

#include "randomsource.h"

#include <QList>

#include <random>

// Returns the scripted values in order, then values of a fixed-seed generator.
class ScriptedRandom : public quiz::RandomSource
{
public:
    explicit ScriptedRandom(QList<double> values = {})
        : values_(std::move(values))
    { }

    // Replaces what is left of an earlier script; the engine keeps its position.
    void script(QList<double> values) { values_ = std::move(values); }
    double random() override
    {
        if (!values_.isEmpty())
            return values_.takeFirst();
        return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
    }
    void randomize() override { ++reseeds; }

    int reseeds = 0;

private:
    QList<double> values_;
    std::mt19937 engine_ { 12345 };
};
