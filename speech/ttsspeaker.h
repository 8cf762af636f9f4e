#pragma once

#include "speaker.h"

#include <QString>

#include <memory>

class QTextToSpeech;

namespace speech {

// Speaks through the system's text-to-speech engine (QTextToSpeech): Qt's
// speech-dispatcher engine where it exists, the platform's own engine on Windows and
// macOS. The environment variable VOKARU_SPEECH may name the engine to use
// instead (for example "flite" or "speechd"); that engine is then the only one tried.
//
// The engine is created by the first call, never before, and kept for the next ones,
// since creating a speech-dispatcher engine takes seconds. A failed call drops it, so
// the next call starts again from scratch; only an engine that is still speaking (it
// ran out of time) is kept until it has finished, as destroying it would crash.
class TtsSpeaker : public Speaker
{
public:
    // engine: the engine to use; empty takes VOKARU_SPEECH or picks one.
    explicit TtsSpeaker(const QString &engine = QString());
    ~TtsSpeaker() override;

    // Speaks WD in its runs (spokenRuns), each with a Japanese voice when it holds
    // Japanese characters, an English voice otherwise, where the engine has them. Blocks until the
    // text has been spoken: timers and repaints run meanwhile, user input waits until the caller
    // returns to the event loop. An empty text, too, goes to the engine (and is
    // an error when there is none). Throws SpeechError.
    void SpeakToMe(const QString &WD) override;

    // The engine in use; empty before the first call and after a failed one.
    QString engineName() const;

private:
    std::unique_ptr<QTextToSpeech> createEngine() const;
    void chooseVoice(const QString &text);
    void speak(const QString &text);
    void dropEngine();

    QString requested_;
    std::unique_ptr<QTextToSpeech> tts_;
};

} // namespace speech
