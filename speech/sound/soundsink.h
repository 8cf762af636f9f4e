#pragma once

#include "sound/pcm.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace speech {

// Where sound is played. Used from one thread at a time, not necessarily the one that
// made it.
class SoundSink
{
public:
    virtual ~SoundSink() = default;
    // The sound server as the learner's error messages name it.
    virtual QString name() const = 0;
    // Plays pcm and returns when it has been heard, or soon after cancel is set. Calls
    // started once the first of it has reached the server. Blocks. Throws SpeechError
    // with the reason alone.
    virtual void play(
        const Pcm &pcm, const std::function<void()> &started, const std::atomic<bool> &cancel)
        = 0;
    // Plays the pieces that next gives, one after another, until it gives none; returns
    // when they have been heard, or soon after cancel is set. next blocks until a piece
    // is ready; started is called once the first of them has reached the server. Blocks.
    // Throws SpeechError with the reason alone. Here each piece is played on its own; a
    // sink that can keep its stream going between pieces does so.
    virtual void playPieces(const std::function<std::optional<Pcm>()> &next,
        const std::function<void()> &started, const std::atomic<bool> &cancel)
    {
        bool first = true;
        while (!cancel) {
            const std::optional<Pcm> pcm = next();
            if (!pcm || cancel)
                return;
            play(
                *pcm, first ? started : [] {}, cancel);
            first = false;
        }
    }
};

} // namespace speech
