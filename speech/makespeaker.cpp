/*
 * Picks a speaker from what the build includes and what the environment variable holds at the
 * call. makeSpeaker makes its tests in order: an empty variable takes the voices in this process,
 * a known name its own speaker. Whatever is left gets a MissingSpeaker, so the caller receives an
 * object rather than null and the problem surfaces as a SpeechError when a text is spoken.
 */
#include "makespeaker.h"

#ifdef VOKARU_HAVE_SPEECHD
#include "spdspeaker.h"
#endif
#ifdef VOKARU_HAVE_LOCAL_VOICES
#include "localspeaker.h"
#include "voices/fliteengine.h"
#include "voices/openjtalklibengine.h"
#ifdef Q_OS_WIN
#include "sound/winmmsink.h"
#else
#include "sound/pulsesink.h"
#endif
#endif

namespace speech {

namespace {

// The speaker asked for by name where this build has no such engine: every text is an
// error that names it.
class MissingSpeaker : public Speaker
{
public:
    explicit MissingSpeaker(QString engine)
        : engine_(std::move(engine))
    { }
    void SpeakToMe(const QString &) override
    {
        throw SpeechError(QStringLiteral("音声エンジン %1 はこの版にはありません").arg(engine_));
    }

private:
    QString engine_;
};

} // namespace

std::unique_ptr<Speaker> makeSpeaker([[maybe_unused]] const QStringList &fixedTexts)
{
    const QString requested = qEnvironmentVariable("VOKARU_SPEECH");
#ifdef VOKARU_HAVE_LOCAL_VOICES
    // Unset and set but empty count alike. Any other value passes these voices by.
    if (requested.isEmpty()) {
#ifdef Q_OS_WIN
        return std::make_unique<LocalSpeaker>(std::make_unique<FliteEngine>(),
            std::make_unique<OpenJTalkLibEngine>(), std::make_unique<WinMMSink>(), fixedTexts);
#else
        return std::make_unique<LocalSpeaker>(std::make_unique<FliteEngine>(),
            std::make_unique<OpenJTalkLibEngine>(), std::make_unique<PulseSink>(), fixedTexts);
#endif
    }
#endif
#ifdef VOKARU_HAVE_SPEECHD
    if (requested == u"speech-dispatcher")
        return std::make_unique<SpdSpeaker>();
#endif
    // An empty name arrives here only in a build without the local voices.
    return std::make_unique<MissingSpeaker>(
        requested.isEmpty() ? QStringLiteral("（既定）") : requested);
}

} // namespace speech
