#pragma once

#include "voiceengine.h"

struct cst_voice_struct;

namespace speech {

// English through flite's cmu_us_rms voice, in this process.
class FliteEngine : public VoiceEngine
{
public:
    QString name() const override;
    void load() override;
    // At the rate of the voice (16 kHz).
    Pcm synthesize(const QString &text) override;

private:
    cst_voice_struct *voice_ = nullptr;
};

} // namespace speech
