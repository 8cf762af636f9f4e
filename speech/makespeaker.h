#pragma once

#include "speaker.h"

#include <QStringList>

#include <memory>

namespace speech {

// The speaker of this system. By default the voices in this process: flite's cmu_us_rms
// for English, Open JTalk for Japanese, played through PulseAudio on Linux and waveOut on
// Windows. On Linux the environment variable VOKARU_SPEECH may choose
// "speech-dispatcher" (its client library, with the voices and settings of the user's
// screen reader); a name this build has no speaker for speaks nothing and says so at
// each text. fixedTexts are the texts spoken again and
// again (prompts, verdicts), worth getting ready once by prepare().
std::unique_ptr<Speaker> makeSpeaker(const QStringList &fixedTexts = {});

} // namespace speech
