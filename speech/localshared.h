#pragma once

#include "said/pieces.h"
#include "sound/pcm.h"
#include "sound/soundsink.h"
#include "voices/voiceengine.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace speech {

// A text's synthesis, a piece at a time. Its fields after `streamed` are guarded by
// LocalShared's mutex.
struct LocalJob
{
    QString text;
    // Worked out on the speaker's thread, not the synthesis thread: the regular
    // expressions behind them keep per-thread state, which a thread Qt did not start
    // leaves to Qt to free after it ends (on Windows, at times after the program's own
    // end, a crash).
    QList<SpokenPiece> pieces;
    // A long text's sound is handed to playback piece by piece and let go, with only a
    // few pieces made ahead; a short one's is kept whole, to be spoken again.
    bool streamed = false;
    bool running = false; // a piece is in synthesis
    bool done = false; // no more pieces will come: all made, one failed, or the longest reached
    std::vector<std::shared_ptr<const Pcm>> sound; // by piece; null once a stream let it go
    qsizetype taken = 0; // pieces a stream has handed to playback
    std::chrono::milliseconds length {}; // of the sound made so far
    QString engine; // the engine at work on it, or that failed
    QString error; // empty while no piece failed
};

// A text's sound given to the playback thread. Guarded by LocalShared's mutex but for
// cancel.
struct LocalPlay
{
    std::shared_ptr<LocalJob> job;
    std::atomic<bool> cancel = false;
    qsizetype next = 0; // the next piece to hand to the sink
    std::chrono::milliseconds handed {}; // sound handed to the sink so far
    bool started = false;
    bool done = false;
    QString error;
};

// What the speaker shares with its two threads, synthesis and playback; it outlives the
// speaker while a thread that is stuck in an engine or the sound server still uses it.
struct LocalShared
{
    static constexpr int outputRate = 48000;
    // Pieces of a long text made ahead of playback at most.
    static constexpr qsizetype ahead = 2;

    // Has the speaker's wait look again. Called with the mutex held.
    void report();
    void synthesisLoop();
    void playbackLoop();

    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable exited;
    QObject *relay = nullptr; // null once the speaker is gone
    std::function<void()> onReport; // runs on the relay's thread
    bool stopping = false;
    bool started = false;
    int running = 0; // threads not yet ended

    std::unique_ptr<VoiceEngine> english;
    std::unique_ptr<VoiceEngine> japanese;
    std::unique_ptr<SoundSink> sink;
    Loudness loudness;
    std::chrono::milliseconds longest {}; // of a text's sound; the rest is not made

    std::deque<std::shared_ptr<LocalJob>> queue;
    std::shared_ptr<LocalJob> stuckJob; // a piece in synthesis past a speaker's limit
    std::shared_ptr<LocalPlay> nextPlay;
    std::shared_ptr<LocalPlay> stuckPlay; // playing past a speaker's limit

private:
    // The first job of the queue with a piece to make now. Called with the mutex held.
    std::shared_ptr<LocalJob> nextJob() const;
    void synthesizePiece(LocalJob &job, std::unique_lock<std::mutex> &lock);
    // The next piece of play's sound, once made; nothing at its end or on cancel.
    std::optional<Pcm> nextPiece(LocalPlay &play);
};

} // namespace speech
