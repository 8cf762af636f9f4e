#pragma once

#include "speaker.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace speech {

struct SpdChannel;
struct SpokenRun;

// What libspeechd reports of a message: its start, its end mark, its end or cancel.
enum class SpdEvent { Begun, Marked, Ended };

// Speaks through speech-dispatcher's own client library, on one connection for the
// program's life. A text is spoken in its runs (spokenRuns): Japanese runs as kana by
// espeak-ng (or another module with a Japanese voice), English runs by espeak-ng (or
// another module with an English voice), whatever the daemon's default module. A
// message counts as spoken at a mark at its end, not at its end event, which comes
// after the engine's trailing silence.
//
// libspeechd reports the end of each message on a thread of its own; the reports are
// handed to the thread that created the speaker through its event queue.
class SpdSpeaker : public Speaker
{
public:
    SpdSpeaker();
    ~SpdSpeaker() override;
    SpdSpeaker(const SpdSpeaker &) = delete;
    SpdSpeaker &operator=(const SpdSpeaker &) = delete;

    // Opens the connection on a thread of its own, starting the daemon when it does
    // not run, and loads the reading dictionary. Returns at once; does nothing while
    // a connection is open or being opened.
    void prepare() override;

    // Speaks WD and returns when speech-dispatcher reports the mark at its end (or its
    // end, or a cancel). Blocks: timers and repaints run meanwhile, user input waits until the
    // caller returns to the event loop. Waits for the connection first when it is
    // still being opened, and opens it when there is none. Throws SpeechError
    // naming speech-dispatcher and the reason.
    void SpeakToMe(const QString &WD) override;

    // Is told of each report of speech-dispatcher as this speaker takes it in, on this
    // speaker's thread: what began and what ended a message can be watched.
    void setEventWatch(std::function<void(int message, SpdEvent event)> watch)
    {
        watch_ = std::move(watch);
    }

private:
    void waitForConnection();
    void say(const SpokenRun &run);
    void waitForEnd(int message, const QString &text);
    void dropConnection();
    [[noreturn]] void fail(const QString &reason);

    QObject relay_; // receives the other threads' reports on this speaker's thread
    std::shared_ptr<SpdChannel> channel_;
    QString language_; // the language last set on the connection
    QString module_; // the output module last set on the connection
    QSet<int> begun_; // messages reported begun, not yet waited for
    QSet<int> ended_; // messages reported ended or cancelled, not yet waited for
    std::function<void()> wake_; // quits the wait that runs, if any
    std::function<void(int message, SpdEvent event)> watch_;
    bool outage_ = false; // the last text waited out a limit
};

} // namespace speech
