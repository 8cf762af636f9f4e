#pragma once

#include "sound/pcm.h"

#include <QString>

namespace speech {

// A synthesizer of one language's voice. Used from one thread at a time, not
// necessarily the one that made it.
class VoiceEngine
{
public:
    virtual ~VoiceEngine() = default;
    // The engine and voice as the learner's error messages name them.
    virtual QString name() const = 0;
    // Loads the voice, so that the first text need not wait for it. Throws SpeechError
    // with the reason alone.
    virtual void load() { }
    // The sound of text, untrimmed. Blocks. Throws SpeechError with the reason alone.
    virtual Pcm synthesize(const QString &text) = 0;
};

} // namespace speech
