#include "spdchannel.h"

#include "spdmodules.h"

#include <QTimer>

#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

namespace speech {

const QByteArray spdEndMark = "vokaru-end";

namespace {

// libspeechd's callbacks carry no pointer of ours, only the client number of the
// connection; this finds the channel of a connection by it.
std::mutex registryMutex;
std::map<size_t, std::weak_ptr<SpdChannel>> registry;

void registerClient(size_t clientId, const std::shared_ptr<SpdChannel> &channel)
{
    const std::lock_guard lock(registryMutex);
    registry[clientId] = channel;
}

void unregisterClient(size_t clientId)
{
    const std::lock_guard lock(registryMutex);
    registry.erase(clientId);
}

// Runs on libspeechd's event thread.
void report(size_t message, size_t clientId, SpdEvent event)
{
    // spd_close cancels this thread; it must not be cancelled while it holds a lock.
    int oldState = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &oldState);
    std::shared_ptr<SpdChannel> channel;
    {
        const std::lock_guard lock(registryMutex);
        const auto found = registry.find(clientId);
        if (found != registry.end())
            channel = found->second.lock();
    }
    if (channel) {
        const int id = static_cast<int>(message);
        const std::weak_ptr<SpdChannel> weak = channel;
        channel->post([weak, id, event] {
            if (const auto alive = weak.lock(); alive && alive->onEvent)
                alive->onEvent(id, event);
        });
    }
    pthread_setcancelstate(oldState, nullptr);
}

void onSpeechEvent(size_t message, size_t clientId, SPDNotificationType type)
{
    report(message, clientId, type == SPD_EVENT_BEGIN ? SpdEvent::Begun : SpdEvent::Ended);
}

void onIndexMark(size_t message, size_t clientId, SPDNotificationType, char *mark)
{
    if (mark && spdEndMark == mark)
        report(message, clientId, SpdEvent::Marked);
}

bool hasVoiceFor(SPDConnection *connection, const char *language)
{
    SPDVoice **voices = spd_list_synthesis_voices(connection);
    bool found = false;
    for (int i = 0; voices && voices[i] && !found; ++i)
        found = voices[i]->language && std::strncmp(voices[i]->language, language, 2) == 0;
    free_spd_voices(voices);
    return found;
}

// The module that speaks language (see chosenModule). Leaves the connection's module
// set to whichever was asked last.
QString moduleFor(
    SPDConnection *connection, char **modules, const char *language, const QString &firstChoice)
{
    QStringList listed;
    for (int i = 0; modules[i]; ++i)
        listed << QString::fromUtf8(modules[i]);
    return chosenModule(listed, firstChoice, [connection, language](const QString &module) {
        return spd_set_output_module(connection, module.toUtf8().constData()) == 0
            && hasVoiceFor(connection, language);
    });
}

// Opens and sets up a connection; on failure returns null and sets reason.
SPDConnection *openConnection(
    const std::shared_ptr<SpdChannel> &channel, size_t &clientId, QString &reason)
{
    char *error = nullptr;
    SPDConnection *connection
        = spd_open2("Vokaru", "main", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    if (!connection) {
        reason = QStringLiteral("デーモンを起動できません（%1）")
                     .arg(error ? QString::fromUtf8(error).trimmed() : QStringLiteral("理由不明"));
        std::free(error);
        return nullptr;
    }
    connection->callback_begin = onSpeechEvent;
    connection->callback_end = onSpeechEvent;
    connection->callback_cancel = onSpeechEvent;
    connection->callback_im = onIndexMark;
    const int id = spd_get_client_id(connection);
    clientId = id > 0 ? static_cast<size_t>(id) : 0;
    registerClient(clientId, channel);
    if (id <= 0 || spd_set_notification_on(connection, SPD_BEGIN) != 0
        || spd_set_notification_on(connection, SPD_END) != 0
        || spd_set_notification_on(connection, SPD_CANCEL) != 0
        || spd_set_notification_on(connection, SPD_INDEX_MARKS) != 0
        || spd_set_data_mode(connection, SPD_DATA_SSML) != 0) {
        reason = QStringLiteral("デーモンが応答しません");
    } else {
        char **modules = spd_list_modules(connection);
        if (!modules || !modules[0]) {
            reason = QStringLiteral("出力モジュールがありません");
        } else {
            // The daemon's default module may be one that says nothing in Japanese
            // (flite, festival): each language gets its module on purpose, espeak-ng for
            // both where it is installed, so that speech sounds the same on every machine.
            const QString english
                = moduleFor(connection, modules, "en", QStringLiteral("espeak-ng"));
            const QString japanese
                = moduleFor(connection, modules, "ja", QStringLiteral("espeak-ng"));
            const std::lock_guard lock(channel->mutex);
            channel->englishModule = english;
            channel->japaneseModule = japanese;
        }
        free_spd_modules(modules);
    }
    if (reason.isEmpty())
        return connection;
    closeConnection(connection, clientId);
    return nullptr;
}

} // namespace

void closeConnection(SPDConnection *connection, size_t clientId)
{
    unregisterClient(clientId);
    spd_close(connection);
}

void openInBackground(std::shared_ptr<SpdChannel> channel)
{
    size_t clientId = 0;
    QString reason;
    SPDConnection *connection = openConnection(channel, clientId, reason);
    bool abandoned = false;
    {
        const std::lock_guard lock(channel->mutex);
        abandoned = channel->relay == nullptr;
        if (!abandoned) {
            channel->connection = connection;
            channel->clientId = clientId;
            channel->error = reason;
            channel->opened = true;
            channel->opening = false;
            if (channel->onOpened)
                QMetaObject::invokeMethod(channel->relay, channel->onOpened, Qt::QueuedConnection);
        }
    }
    // Outside the lock: closing waits for the event thread, which may want it.
    if (abandoned && connection)
        closeConnection(connection, clientId);
}

bool waitUntil(const std::function<bool()> &done, std::function<void()> &wake,
    std::chrono::milliseconds limit, QEventLoop::ProcessEventsFlags flags)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(limit);
    wake = [&] {
        if (done())
            loop.quit();
    };
    // Excluding user input keeps clicks and keys queued until the caller's handler has
    // returned, while timers, repaints and the reports posted to the relay still run.
    loop.exec(flags);
    wake = nullptr;
    return done();
}

std::optional<int> command(const std::shared_ptr<SpdChannel> &owner, std::function<void()> &wake,
    QEventLoop::ProcessEventsFlags flags, std::function<int(SPDConnection *)> run)
{
    // Every request waits for the daemon's reply, and a daemon whose output module
    // hangs may never give one: the request runs on a thread of its own, so that the
    // window never waits for it without a bound.
    struct Call
    {
        std::mutex mutex;
        bool done = false;
        bool abandoned = false;
        int result = 0;
    };
    const auto call = std::make_shared<Call>();
    SPDConnection *connection = owner->active;
    const size_t clientId = owner->activeClient;
    const std::weak_ptr<SpdChannel> channel = owner;
    std::thread([call, connection, clientId, channel, run = std::move(run)] {
        const int result = run(connection);
        bool abandoned = false;
        {
            const std::lock_guard lock(call->mutex);
            call->done = true;
            call->result = result;
            abandoned = call->abandoned;
        }
        if (abandoned)
            closeConnection(connection, clientId);
        else if (const auto alive = channel.lock())
            alive->post([channel] {
                if (const auto again = channel.lock(); again && again->onOpened)
                    again->onOpened();
            });
    }).detach();
    const auto done = [&] {
        const std::lock_guard lock(call->mutex);
        return call->done;
    };
    if (waitUntil(done, wake, commandLimit, flags))
        return call->result;
    {
        const std::lock_guard lock(call->mutex);
        if (!call->done) {
            // The thread still uses the connection; it closes it when it returns.
            call->abandoned = true;
            unregisterClient(clientId);
            owner->active = nullptr;
            return std::nullopt;
        }
    }
    return call->result;
}

} // namespace speech
