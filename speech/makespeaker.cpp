#include "makespeaker.h"

#include "ttsspeaker.h"

#ifdef VOKARU_HAVE_SPEECHD
#include "spdspeaker.h"
#endif

namespace speech {

std::unique_ptr<Speaker> makeSpeaker()
{
    const QString requested = qEnvironmentVariable("VOKARU_SPEECH_ENGINE");
#ifdef VOKARU_HAVE_SPEECHD
    if (requested.isEmpty() || requested == u"speech-dispatcher")
        return std::make_unique<SpdSpeaker>();
#endif
    return std::make_unique<TtsSpeaker>(requested);
}

} // namespace speech
