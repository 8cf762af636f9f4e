#pragma once

#include "sound/pcm.h"
#include "sound/soundsink.h"
#include "speaker.h"
#include "voices/voiceengine.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace speech {

struct LocalShared;
struct LocalJob;
struct LocalPlay;

// How long a text may take before its engine or the sound server counts as hung.
struct SpeakingLimits
{
    // From the call to the first sound reaching the server: synthesis of the first piece
    // included. A later piece has as long again beyond the sound before it.
    std::chrono::milliseconds begin = std::chrono::seconds(10);
    // Beyond the sound's own length, for the rest of it to be heard.
    std::chrono::milliseconds finishMargin = std::chrono::seconds(3);
    // No more of a text is made once this much of its sound has been: a learner waits
    // for a word to be said before answering, and nothing after its first minute helps
    // to know it. The screen shows it whole.
    std::chrono::milliseconds longest = std::chrono::seconds(60);
};

// Speaks in this process: each piece of a text (see spokenRuns and spokenPieces) through
// the engine of its voice, trimmed of the engines' silence and brought to the level of
// every other piece (see levelled), then played through the sink. Synthesis and playback
// each run on a thread of their own, a piece at a time: a long text is heard as soon as
// its first piece is made, and only a few pieces of it wait made at any time. Texts given
// to prefetch are synthesized ahead, so that speaking them later needs only playback.
//
// Fails fast: while the engine or the sound server has left a text unanswered past its
// limit, the next texts that need it fail at once, until it answers again.
class LocalSpeaker : public Speaker
{
public:
    // fixedTexts are synthesized by prepare() in their order and kept through cancel().
    LocalSpeaker(std::unique_ptr<VoiceEngine> english, std::unique_ptr<VoiceEngine> japanese,
        std::unique_ptr<SoundSink> sink, QStringList fixedTexts = {}, SpeakingLimits limits = {},
        Loudness loudness = {});
    ~LocalSpeaker() override;
    LocalSpeaker(const LocalSpeaker &) = delete;
    LocalSpeaker &operator=(const LocalSpeaker &) = delete;

    // Starts the threads, loads the voices and synthesizes the fixed texts, in the
    // background. Returns at once.
    void prepare() override;
    // Synthesizes text in the background, after what is already waiting. Returns at once.
    void prefetch(const QString &text) override;
    // Speaks WD and returns when it has been heard or cancelled. Blocks: timers and
    // repaints run meanwhile, user input waits until the caller returns to the event
    // loop. Throws SpeechError naming the engine (or sound server) and the reason.
    void SpeakToMe(const QString &WD) override;
    // Stops what is playing (the waiting SpeakToMe returns) and drops what was prepared
    // ahead, the fixed texts apart. Returns at once.
    void cancel() override;

private:
    std::shared_ptr<LocalJob> jobFor(const QString &text, bool urgent);
    // Waits until play has been heard; false when it stopped past its limit, which is
    // given in limit (counted from the call).
    bool waitForEnd(LocalPlay &play, std::chrono::milliseconds &limit);
    bool waitUntil(const std::function<bool()> &done, std::chrono::steady_clock::time_point until);
    // The engine that speaks text, as messages name it.
    QString engineName(const QString &text) const;
    [[noreturn]] void fail(const QString &engine, const QString &reason);

    QObject relay_; // receives the threads' reports on this speaker's thread
    std::shared_ptr<LocalShared> shared_;
    QStringList fixedTexts_;
    SpeakingLimits limits_;
    QList<std::shared_ptr<LocalJob>> cache_; // least recently used first
    std::shared_ptr<LocalPlay> current_; // the sound being played by SpeakToMe
    std::function<void()> wake_; // quits the wait that runs, if any
    bool cancelled_ = false; // cancel() was called during the running SpeakToMe
};

} // namespace speech
