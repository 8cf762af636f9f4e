#include "localspeaker.h"

#include "speechchoice.h"
#include "spokenform.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace speech {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int outputRate = 48000;
// Quieter than this (about -44 dB) is the engines' silence, not speech.
constexpr int silenceThreshold = 200;
// Kept of the silence on each side, so that soft starts and ends are not cut.
constexpr int keptSilenceMs = 10;
// Between the runs of a text in two voices.
constexpr int runGapMs = 120;
// How long the destructor lets the threads finish before leaving them to the process.
constexpr milliseconds stopWait = std::chrono::seconds(1);

QString seconds(milliseconds limit)
{
    return QString::number(std::chrono::ceil<std::chrono::seconds>(limit).count());
}

// The sound server failed, not the engine: the message names the server.
[[noreturn]] void failSound(const QString &server, const QString &reason)
{
    throw SpeechError(
        QStringLiteral("サウンドサーバー %1 で再生できません: %2").arg(server, reason));
}

} // namespace

// A text's synthesis. Its fields after `text` are guarded by LocalShared's mutex.
struct LocalJob
{
    QString text;
    // Worked out on the speaker's thread, not the synthesis thread: the regular
    // expressions behind them keep per-thread state, which a thread Qt did not start
    // leaves to Qt to free after it ends (on Windows, at times after the program's own
    // end, a crash).
    QList<SpokenRun> runs;
    bool running = false;
    bool done = false;
    Pcm pcm { outputRate, {} };
    QString engine; // the engine at work on it, or that failed
    QString error; // empty when done without error
};

// A sound given to the playback thread. Guarded by LocalShared's mutex but for cancel.
struct LocalPlay
{
    Pcm pcm;
    std::atomic<bool> cancel = false;
    bool started = false;
    bool done = false;
    QString error;
};

// What the speaker shares with its two threads; it outlives the speaker while a thread
// that is stuck in an engine or the sound server still uses it.
struct LocalShared
{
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

    std::deque<std::shared_ptr<LocalJob>> queue;
    std::shared_ptr<LocalJob> stuckJob; // running past a speaker's limit
    std::shared_ptr<LocalPlay> nextPlay;
    std::shared_ptr<LocalPlay> stuckPlay; // playing past a speaker's limit

    // Has the speaker's wait look again. Called with the mutex held.
    void report()
    {
        if (relay) {
            // The relay belongs to the speaker, which holds this state: while the call
            // can reach the relay, this is alive.
            QMetaObject::invokeMethod(
                relay, [this] { onReport(); }, Qt::QueuedConnection);
        }
    }

    void synthesize(LocalJob &job, std::unique_lock<std::mutex> &lock)
    {
        Pcm all { outputRate, {} };
        for (const SpokenRun &run : job.runs) {
            VoiceEngine &engine = run.voice == Voice::Japanese ? *japanese : *english;
            job.engine = engine.name();
            lock.unlock();
            QString error;
            Pcm pcm;
            try {
                pcm = resampled(
                    trimmedSilence(engine.synthesize(run.text), silenceThreshold, keptSilenceMs),
                    outputRate);
                if (pcm.rate != outputRate)
                    error = QStringLiteral("%1 Hz の音は再生できません").arg(pcm.rate);
            } catch (const SpeechError &failure) {
                error = failure.message();
            }
            lock.lock();
            if (!error.isEmpty()) {
                job.error = error;
                return;
            }
            if (!all.samples.empty() && !pcm.samples.empty())
                all.samples.insert(all.samples.end(), outputRate * runGapMs / 1000, 0);
            all.samples.insert(all.samples.end(), pcm.samples.begin(), pcm.samples.end());
        }
        job.pcm = std::move(all);
    }

    void synthesisLoop()
    {
        std::unique_lock lock(mutex);
        lock.unlock();
        for (VoiceEngine *engine : { english.get(), japanese.get() }) {
            // A voice that does not load fails again, with its reason, at its first text.
            try {
                engine->load();
            } catch (const SpeechError &) { }
        }
        lock.lock();
        while (true) {
            work.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping)
                break;
            const std::shared_ptr<LocalJob> job = queue.front();
            queue.pop_front();
            job->running = true;
            synthesize(*job, lock);
            job->running = false;
            job->done = true;
            if (stuckJob == job)
                stuckJob = nullptr;
            report();
        }
        --running;
        exited.notify_all();
    }

    void playbackLoop()
    {
        std::unique_lock lock(mutex);
        while (true) {
            work.wait(lock, [this] { return stopping || nextPlay; });
            if (stopping)
                break;
            const std::shared_ptr<LocalPlay> play = std::move(nextPlay);
            nextPlay = nullptr;
            lock.unlock();
            QString error;
            try {
                sink->play(
                    play->pcm,
                    [this, play] {
                        const std::lock_guard started(mutex);
                        play->started = true;
                        report();
                    },
                    play->cancel);
            } catch (const SpeechError &failure) {
                error = failure.message();
            }
            lock.lock();
            play->error = error;
            play->done = true;
            if (stuckPlay == play)
                stuckPlay = nullptr;
            report();
        }
        --running;
        exited.notify_all();
    }
};

LocalSpeaker::LocalSpeaker(std::unique_ptr<VoiceEngine> english,
    std::unique_ptr<VoiceEngine> japanese, std::unique_ptr<SoundSink> sink, QStringList fixedTexts,
    SpeakingLimits limits)
    : shared_(std::make_shared<LocalShared>())
    , fixedTexts_(std::move(fixedTexts))
    , limits_(limits)
{
    shared_->english = std::move(english);
    shared_->japanese = std::move(japanese);
    shared_->sink = std::move(sink);
    shared_->relay = &relay_;
    shared_->onReport = [this] {
        if (wake_)
            wake_();
    };
}

LocalSpeaker::~LocalSpeaker()
{
    std::unique_lock lock(shared_->mutex);
    shared_->relay = nullptr;
    shared_->stopping = true;
    for (const auto &play : { current_, shared_->nextPlay, shared_->stuckPlay })
        if (play)
            play->cancel = true;
    shared_->work.notify_all();
    // A thread stuck in an engine or the sound server keeps the shared state alive and
    // ends on its own; the others are waited for, so that none runs on past the program.
    shared_->exited.wait_for(lock, stopWait, [this] { return shared_->running == 0; });
}

void LocalSpeaker::prepare()
{
    {
        const std::lock_guard lock(shared_->mutex);
        if (shared_->started)
            return;
        shared_->started = true;
        shared_->running = 2;
    }
    std::thread([shared = shared_] { shared->synthesisLoop(); }).detach();
    std::thread([shared = shared_] { shared->playbackLoop(); }).detach();
    for (const QString &text : fixedTexts_)
        prefetch(text);
}

void LocalSpeaker::prefetch(const QString &text)
{
    prepare();
    jobFor(text, false);
}

std::shared_ptr<LocalJob> LocalSpeaker::jobFor(const QString &text, bool urgent)
{
    const std::lock_guard lock(shared_->mutex);
    for (qsizetype i = 0; i < cache_.size(); ++i) {
        if (cache_[i]->text != text)
            continue;
        std::shared_ptr<LocalJob> job = cache_.takeAt(i);
        // One that failed is tried afresh: the engine may work again.
        if (job->done && !job->error.isEmpty())
            break;
        cache_.append(job);
        if (urgent && !job->done && !job->running) {
            std::erase(shared_->queue, job);
            shared_->queue.push_front(job);
        }
        return job;
    }
    auto job = std::make_shared<LocalJob>();
    job->text = text;
    job->runs = spokenRuns(text);
    if (urgent)
        shared_->queue.push_front(job);
    else
        shared_->queue.push_back(job);
    shared_->work.notify_all();
    cache_.append(job);
    // Few texts are worth keeping: the fixed ones, the next word, the word just asked.
    constexpr qsizetype kept = 24;
    for (qsizetype i = 0; cache_.size() > kept && i < cache_.size();) {
        if (cache_[i]->done && !fixedTexts_.contains(cache_[i]->text))
            cache_.removeAt(i);
        else
            ++i;
    }
    return job;
}

bool LocalSpeaker::waitUntil(const std::function<bool()> &done, Clock::time_point until)
{
    const auto check = [&] {
        const std::lock_guard lock(shared_->mutex);
        return done();
    };
    if (check())
        return true;
    const auto left = std::chrono::ceil<milliseconds>(until - Clock::now());
    if (left <= milliseconds(0))
        return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(left);
    wake_ = [&] {
        if (check())
            loop.quit();
    };
    // Excluding user input keeps clicks and keys queued until the caller's handler has
    // returned, while timers, repaints and the threads' reports still run.
    loop.exec(waitFlags());
    wake_ = nullptr;
    return check();
}

void LocalSpeaker::SpeakToMe(const QString &WD)
{
    prepare();
    const Clock::time_point start = Clock::now();
    const milliseconds beginLimit
        = limits_.begin + limits_.perCharacter * std::max<qsizetype>(0, WD.size() - 200);
    cancelled_ = false;
    QString engine = engineName(WD);
    const QString sink = shared_->sink->name();
    {
        const std::lock_guard lock(shared_->mutex);
        if (shared_->stuckPlay) {
            failSound(
                sink, QStringLiteral("サウンドサーバーが応答しません（前の音がまだ止まりません）"));
        }
    }
    const std::shared_ptr<LocalJob> job = jobFor(WD, true);
    {
        const std::lock_guard lock(shared_->mutex);
        if (!job->done && shared_->stuckJob) {
            fail(shared_->stuckJob->engine,
                QStringLiteral("エンジンが応答しません（前の合成がまだ終わりません）"));
        }
    }
    const bool synthesized = waitUntil([&] { return job->done || cancelled_; }, start + beginLimit);
    if (cancelled_)
        return;
    Pcm pcm;
    {
        const std::lock_guard lock(shared_->mutex);
        if (!job->engine.isEmpty())
            engine = job->engine;
        if (!synthesized) {
            if (job->running)
                shared_->stuckJob = job;
            cache_.removeAll(job);
            fail(engine,
                QStringLiteral("%1 秒たっても読み上げが始まりません（合成が終わりません）")
                    .arg(seconds(beginLimit)));
        }
        if (!job->error.isEmpty()) {
            cache_.removeAll(job);
            fail(engine, job->error);
        }
        if (job->pcm.samples.empty())
            return;
        pcm = job->pcm;
    }

    const auto play = std::make_shared<LocalPlay>();
    play->pcm = std::move(pcm);
    const milliseconds length = play->pcm.duration();
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->nextPlay = play;
        shared_->work.notify_all();
    }
    current_ = play;
    const bool started = waitUntil([&] { return play->started || play->done || cancelled_; },
        std::max(start + beginLimit, Clock::now() + milliseconds(500)));
    const bool ended = started
        && waitUntil(
            [&] { return play->done || cancelled_; }, Clock::now() + length + limits_.finishMargin);
    current_ = nullptr;
    if (cancelled_)
        return;
    const std::lock_guard lock(shared_->mutex);
    if (!ended) {
        play->cancel = true;
        if (!play->done)
            shared_->stuckPlay = play;
        if (!started) {
            failSound(sink,
                QStringLiteral("%1 秒たっても再生が始まりません（サウンドサーバーが応答しません）")
                    .arg(seconds(beginLimit)));
        }
        failSound(sink,
            QStringLiteral("%1 秒たっても再生が終わりません（サウンドサーバーが応答しません）")
                .arg(seconds(length + limits_.finishMargin)));
    }
    if (!play->error.isEmpty())
        failSound(sink, play->error);
}

void LocalSpeaker::cancel()
{
    cancelled_ = true;
    if (current_)
        current_->cancel = true;
    if (wake_)
        wake_();
    const std::lock_guard lock(shared_->mutex);
    cache_.removeIf([this](const std::shared_ptr<LocalJob> &job) {
        const bool drop = !fixedTexts_.contains(job->text);
        if (drop)
            std::erase(shared_->queue, job);
        return drop;
    });
}

QString LocalSpeaker::engineName(const QString &text) const
{
    // Before synthesis has named the engine at work: the text's main voice.
    return (isJapaneseText(text) ? shared_->japanese : shared_->english)->name();
}

void LocalSpeaker::fail(const QString &engine, const QString &reason)
{
    throw SpeechError(
        QStringLiteral("音声エンジン %1 で読み上げられません: %2").arg(engine, reason));
}

} // namespace speech
