#include "spdspeaker.h"

#include "openjtalkanalysis.h"
#include "pulsesink.h"
#include "spdmodules.h"
#include "speechchoice.h"
#include "spokenform.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <libspeechd.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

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

namespace {

const QString engineName = QStringLiteral("speech-dispatcher");
// The mark placed at the end of every message: reaching it is the end of the speech,
// before the silence that the engine adds and speech-dispatcher waits out.
const QByteArray endMark = "vokaru-end";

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
    if (mark && endMark == mark)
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

void closeConnection(SPDConnection *connection, size_t clientId)
{
    unregisterClient(clientId);
    spd_close(connection);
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

// Waits, user input held, until done() holds or the limit has passed; wake is set to
// a function that the reports call to have done() checked again.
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

// How long opening the connection may take, starting the daemon included.
constexpr std::chrono::milliseconds openLimit = std::chrono::seconds(30);
// How long a request (set the language, say a text) may wait for the daemon's reply.
constexpr std::chrono::milliseconds commandLimit = std::chrono::seconds(10);
// How long a message may wait for its start: synthesis of the first words and the
// opening of the sound device.
constexpr std::chrono::milliseconds beginLimit = std::chrono::seconds(10);

// Runs a request on the channel's connection and waits for its result, user input
// held; nothing when it did not return in time, and the connection is then given up.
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

} // namespace

SpdSpeaker::SpdSpeaker()
    : channel_(std::make_shared<SpdChannel>())
{
    channel_->relay = &relay_;
    channel_->onEvent = [this](int message, SpdEvent event) {
        (event == SpdEvent::Begun ? begun_ : ended_).insert(message);
        if (watch_)
            watch_(message, event);
        if (wake_)
            wake_();
    };
    channel_->onOpened = [this] {
        if (wake_)
            wake_();
    };
}

SpdSpeaker::~SpdSpeaker()
{
    SPDConnection *pending = nullptr;
    size_t pendingClient = 0;
    {
        const std::lock_guard lock(channel_->mutex);
        channel_->relay = nullptr;
        channel_->onEvent = nullptr;
        channel_->onOpened = nullptr;
        pending = channel_->connection;
        pendingClient = channel_->clientId;
        channel_->connection = nullptr;
    }
    if (pending)
        closeConnection(pending, pendingClient);
    dropConnection();
}

void SpdSpeaker::prepare()
{
    if (channel_->active)
        return;
    {
        const std::lock_guard lock(channel_->mutex);
        if (channel_->opening || channel_->opened)
            return;
        channel_->opening = true;
    }
    // A daemon that went away would end the program with SIGPIPE at the next write.
    static std::once_flag ignorePipe;
    std::call_once(ignorePipe, [] { std::signal(SIGPIPE, SIG_IGN); });
    std::thread(openInBackground, channel_).detach();
    // The dictionary loads meanwhile, on a thread of its own.
    std::thread(prepareKanaReading).detach();
}

void SpdSpeaker::waitForConnection()
{
    if (channel_->active)
        return;
    prepare();
    const auto opened = [this] {
        const std::lock_guard lock(channel_->mutex);
        return channel_->opened;
    };
    if (!waitUntil(opened, wake_, openLimit, waitFlags())) {
        fail(QStringLiteral("%1 秒たってもデーモンにつながりません")
                 .arg(std::chrono::duration_cast<std::chrono::seconds>(openLimit).count()));
    }
    QString error;
    {
        const std::lock_guard lock(channel_->mutex);
        channel_->active = channel_->connection;
        channel_->activeClient = channel_->clientId;
        error = channel_->error;
        channel_->connection = nullptr;
        channel_->opened = false;
    }
    language_.clear();
    module_.clear();
    if (!channel_->active)
        fail(error);
}

void SpdSpeaker::SpeakToMe(const QString &WD)
{
    if (outage_) {
        // The sound server, not speech-dispatcher, is named: it is what fails.
        if (const QString problem = soundServerProblem(); !problem.isEmpty()) {
            throw SpeechError(
                QStringLiteral("サウンドサーバー PulseAudio で再生できません: %1").arg(problem));
        }
        outage_ = false;
    }
    waitForConnection();
    // espeak-ng has no kanji dictionary: Japanese goes to it as kana.
    for (const SpokenRun &run : spokenRuns(WD, JapaneseInput::Kana))
        say(run);
}

void SpdSpeaker::say(const SpokenRun &run)
{
    const bool japanese = run.voice == Voice::Japanese;
    QString module;
    {
        const std::lock_guard lock(channel_->mutex);
        module = japanese ? channel_->japaneseModule : channel_->englishModule;
    }
    if (module.isEmpty()) {
        fail(japanese ? QStringLiteral("日本語を話す出力モジュールがありません")
                      : QStringLiteral("英語を話す出力モジュールがありません"));
    }
    const QString language = japanese ? QStringLiteral("ja") : QStringLiteral("en");
    const SpdSettings settings = settingsToSend(module_, language_, module, language);
    const QByteArray setModule = settings.module;
    const QByteArray setLanguage = settings.language;
    const QByteArray ssml = "<speak>" + run.text.toHtmlEscaped().toUtf8() + "<mark name=\""
        + endMark + "\"/></speak>";
    const std::optional<int> message = command(
        channel_, wake_, waitFlags(), [setModule, setLanguage, ssml](SPDConnection *connection) {
            if (!setModule.isEmpty()
                && spd_set_output_module(connection, setModule.constData()) != 0)
                return -1;
            if (!setLanguage.isEmpty()
                && spd_set_language(connection, setLanguage.constData()) != 0)
                return -1;
            return spd_say(connection, SPD_MESSAGE, ssml.constData());
        });
    if (!message) {
        begun_.clear();
        ended_.clear();
        fail(QStringLiteral("%1 秒たってもデーモンが応答しません")
                 .arg(std::chrono::duration_cast<std::chrono::seconds>(commandLimit).count()));
    }
    if (*message < 0) {
        dropConnection();
        fail(QStringLiteral(
            "デーモンが読み上げを受け付けません（接続が切れたか、デーモンが止まりました）"));
    }
    module_ = module;
    language_ = language;
    waitForEnd(*message, run.text);
}

void SpdSpeaker::waitForEnd(int message, const QString &text)
{
    // libspeechd reports no end of its connection: the socket is looked at a few times a
    // second, so that a daemon that died is noticed at once, not when a limit runs out.
    // libspeechd closes the socket itself when the daemon has gone; its number may then
    // be taken by another file, which the inode tells apart.
    const int socket = channel_->active->socket;
    struct stat opened
    { };
    const bool known = ::fstat(socket, &opened) == 0;
    const auto closed = [socket, known, opened] {
        struct stat now
        { };
        if (!known || ::fstat(socket, &now) != 0 || now.st_ino != opened.st_ino)
            return true;
        pollfd peer { socket, POLLRDHUP, 0 };
        return ::poll(&peer, 1, 0) > 0
            && (peer.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
    };
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [this] {
        if (wake_)
            wake_();
    });
    watch.start(std::chrono::milliseconds(100));
    const auto begun
        = [&] { return begun_.contains(message) || ended_.contains(message) || closed(); };
    const auto ended = [&] { return ended_.contains(message) || closed(); };
    const bool started = waitUntil(begun, wake_, beginLimit, waitFlags());
    if (started)
        waitUntil(ended, wake_, speakingTimeLimit(text), waitFlags());
    // A message may report its end after its mark: forget what it or an earlier one
    // still has to report.
    const bool spoken = ended_.contains(message);
    begun_.removeIf([message](int id) { return id <= message; });
    ended_.removeIf([message](int id) { return id <= message; });
    if (spoken)
        return;
    if (closed()) {
        dropConnection();
        fail(QStringLiteral("デーモンとの接続が切れました（デーモンが止まりました）"));
    }
    // Waited out a limit: until the sound server can be reached again, the next texts
    // fail at once rather than wait out the same limit again.
    outage_ = true;
    // Closing the connection ends the message too, and needs no reply from a daemon
    // that may be stuck; the next text opens a new one.
    dropConnection();
    if (!started) {
        fail(QStringLiteral("%1 秒たっても読み上げが始まりません（出力モジュールが動きません）")
                 .arg(std::chrono::duration_cast<std::chrono::seconds>(beginLimit).count()));
    }
    fail(QStringLiteral("%1 "
                        "秒たっても読み上げが終わりません（音を出す装置が使えないか、出力モジュール"
                        "が止まっています）")
             .arg(std::chrono::ceil<std::chrono::seconds>(speakingTimeLimit(text)).count()));
}

void SpdSpeaker::dropConnection()
{
    if (!channel_->active)
        return;
    closeConnection(channel_->active, channel_->activeClient);
    channel_->active = nullptr;
    begun_.clear();
    ended_.clear();
}

void SpdSpeaker::fail(const QString &reason)
{
    throw SpeechError(
        QStringLiteral("音声エンジン %1 で読み上げられません: %2").arg(engineName, reason));
}

} // namespace speech
