#include "spdspeaker.h"

#include "said/spokenform.h"
#include "sound/pulsesink.h"
#include "spdchannel.h"
#include "spdmodules.h"
#include "speechchoice.h"
#include "voices/openjtalkanalysis.h"

#include <QTimer>

#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>

namespace speech {

namespace {

const QString engineName = QStringLiteral("speech-dispatcher");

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
        + spdEndMark + "\"/></speak>";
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
