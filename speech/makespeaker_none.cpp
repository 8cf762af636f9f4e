#include "makespeaker.h"

namespace speech {

namespace {

// The speaker of a build without any speech engine: every text is an error.
class NoSpeaker : public Speaker
{
public:
    void SpeakToMe(const QString &) override
    {
        throw SpeechError(QStringLiteral("no speech engine in this build"));
    }
};

} // namespace

std::unique_ptr<Speaker> makeSpeaker(const QStringList &)
{
    return std::make_unique<NoSpeaker>();
}

} // namespace speech
