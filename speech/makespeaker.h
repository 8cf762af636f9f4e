#pragma once

#include "speaker.h"

#include <memory>

namespace speech {

// The speaker of this system: speech-dispatcher through its own client library on
// Linux, QTextToSpeech's default engine elsewhere. The environment variable
// VOKARU_SPEECH_ENGINE may name a QTextToSpeech engine instead (for example "flite"
// or "speechd"), or "speech-dispatcher" for the default on Linux.
std::unique_ptr<Speaker> makeSpeaker();

} // namespace speech
