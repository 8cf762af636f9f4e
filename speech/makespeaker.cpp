#include "makespeaker.h"

#include "ttsspeaker.h"

#ifdef VOKARU_HAVE_SPEECHD
#include "spdspeaker.h"
#endif
#ifdef VOKARU_HAVE_LOCAL_VOICES
#include "fliteengine.h"
#include "localspeaker.h"
#include "openjtalkengine.h"
#include "pulsesink.h"
#endif

namespace speech {

std::unique_ptr<Speaker> makeSpeaker([[maybe_unused]] const QStringList &fixedTexts)
{
    const QString requested = qEnvironmentVariable("VOKARU_SPEECH");
#ifdef VOKARU_HAVE_LOCAL_VOICES
    if (requested.isEmpty()) {
        return std::make_unique<LocalSpeaker>(std::make_unique<FliteEngine>(),
            std::make_unique<OpenJTalkEngine>(), std::make_unique<PulseSink>(), fixedTexts);
    }
#endif
#ifdef VOKARU_HAVE_SPEECHD
    if (requested == u"speech-dispatcher")
        return std::make_unique<SpdSpeaker>();
#endif
    return std::make_unique<TtsSpeaker>(requested);
}

} // namespace speech
