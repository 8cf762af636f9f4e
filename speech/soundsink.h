#pragma once

#include "pcm.h"

#include <QString>

#include <atomic>
#include <functional>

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
};

} // namespace speech
