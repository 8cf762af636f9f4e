#pragma once

#include <QEventLoop>
#include <QString>

#include <stdexcept>

namespace speech {

// Speaking failed: no engine, an engine error, no sound device, or no end of speech
// in time. The message names the engine and its reason.
class SpeechError : public std::runtime_error
{
public:
    explicit SpeechError(const QString &message)
        : std::runtime_error(message.toStdString())
    { }
    QString message() const { return QString::fromUtf8(what()); }
};

// Speaks one text at a time.
class Speaker
{
public:
    virtual ~Speaker() = default;
    // Gets the engine ready in the background, so that the first text is heard
    // sooner. Returns at once.
    virtual void prepare() { }
    // Speaks WD and returns when it has been spoken (blocks; the window repaints,
    // input is held). Throws SpeechError.
    virtual void SpeakToMe(const QString &WD) = 0;
    // Gets text ready to be spoken soon, in the background. Returns at once.
    virtual void prefetch(const QString &text) { static_cast<void>(text); }
    // Stops what is being spoken, at once (the running SpeakToMe returns without an
    // error), and drops what was got ready for later. Returns at once.
    virtual void cancel() { }

    // How the waits inside SpeakToMe run the event loop. By default user input is held
    // there; a caller that holds input itself, and lets a close request through, passes
    // QEventLoop::AllEvents.
    void setWaitFlags(QEventLoop::ProcessEventsFlags flags) { waitFlags_ = flags; }

protected:
    QEventLoop::ProcessEventsFlags waitFlags() const { return waitFlags_; }

private:
    QEventLoop::ProcessEventsFlags waitFlags_ = QEventLoop::ExcludeUserInputEvents;
};

} // namespace speech
