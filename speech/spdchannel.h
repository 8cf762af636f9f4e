#pragma once

// The connection to speech-dispatcher that SpdSpeaker keeps, and the waits on it: opened on
// a thread of its own, every request run on a short-lived thread with a bound.

#include "spdspeaker.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QString>

#include <libspeechd.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace speech {

// What the speaker shares with the thread that opens its connection and with
// libspeechd's event thread. Reports reach the speaker only through relay's event
// queue, and only while the speaker exists.
struct SpdChannel
{
    std::mutex mutex;
    QObject *relay = nullptr; // null once the speaker is gone
    std::function<void(int message, SpdEvent event)> onEvent; // runs on the relay's thread
    std::function<void()> onOpened; // runs on the relay's thread
    bool opening = false;
    bool opened = false; // an opening has finished: connection or error is set
    SPDConnection *connection = nullptr;
    size_t clientId = 0;
    QString error;
    // The output modules that speak each language, chosen when the connection opened;
    // empty where none does.
    QString englishModule;
    QString japaneseModule;
    // The connection in use, and its client number: the speaker's thread only.
    SPDConnection *active = nullptr;
    size_t activeClient = 0;

    void post(std::function<void()> call)
    {
        const std::lock_guard lock(mutex);
        if (relay)
            QMetaObject::invokeMethod(relay, std::move(call), Qt::QueuedConnection);
    }
};

// The mark placed at the end of every message: reaching it is the end of the speech,
// before the silence that the engine adds and speech-dispatcher waits out.
extern const QByteArray spdEndMark;

// How long opening the connection may take, starting the daemon included.
constexpr std::chrono::milliseconds openLimit = std::chrono::seconds(30);
// How long a request (set the language, say a text) may wait for the daemon's reply.
constexpr std::chrono::milliseconds commandLimit = std::chrono::seconds(10);
// How long a message may wait for its start: synthesis of the first words and the
// opening of the sound device.
constexpr std::chrono::milliseconds beginLimit = std::chrono::seconds(10);

// Opens and sets up a connection for channel, then hands it over (or the reason it could
// not be opened) and tells channel->onOpened; closes it when the speaker has gone meanwhile.
void openInBackground(std::shared_ptr<SpdChannel> channel);

// Closes a connection; its reports are no longer passed on.
void closeConnection(SPDConnection *connection, size_t clientId);

// Waits, user input held, until done() holds or the limit has passed; wake is set to
// a function that the reports call to have done() checked again.
bool waitUntil(const std::function<bool()> &done, std::function<void()> &wake,
    std::chrono::milliseconds limit, QEventLoop::ProcessEventsFlags flags);

// Runs a request on the channel's connection and waits for its result, user input
// held; nothing when it did not return in time, and the connection is then given up.
std::optional<int> command(const std::shared_ptr<SpdChannel> &owner, std::function<void()> &wake,
    QEventLoop::ProcessEventsFlags flags, std::function<int(SPDConnection *)> run);

} // namespace speech
