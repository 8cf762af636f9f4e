#pragma once

#include "speaker.h"

#include <QStringList>

#include <memory>

namespace speech {

// The speaker of this system. By default the voices in this process: flite's cmu_us_rms
// for English, Open JTalk for Japanese, played through PulseAudio on Linux and waveOut on
// Windows. On Linux the environment variable VOKARU_SPEECH may choose
// "speech-dispatcher" (its client library) or a QTextToSpeech engine by name (for
// example "flite" or "speechd"); a name this build has no engine for speaks nothing and
// says so at each text. fixedTexts are the texts spoken again and
// again (prompts, verdicts), worth getting ready once by prepare().
std::unique_ptr<Speaker> makeSpeaker(const QStringList &fixedTexts = {});

} // namespace speech
