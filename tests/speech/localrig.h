// Stand-ins for the in-process speaker's engines and sound sink, and a speaker over them.
#pragma once

#include "localspeaker.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace localrig {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using speech::Pcm;

// One switch that a stand-in thread can be held at until the test lets it go.
class Gate
{
public:
    void close()
    {
        const std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open()
    {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
};

// The loud sample that stands for text in the stand-in engines' sound.
inline std::int16_t markOf(const QString &text)
{
    return std::int16_t(1000 + qHash(text) % 20000);
}

// What the engines of a rig did, in order: "load <engine>", "make <engine> <text>".
struct EngineEvents
{
    void add(const QString &event)
    {
        const std::lock_guard lock(mutex);
        events << event;
    }
    QStringList list()
    {
        const std::lock_guard lock(mutex);
        return events;
    }
    std::mutex mutex;
    QStringList events;
};

// An engine whose sound for a text is 100 ms (markMs) of the text's mark between two
// 50 ms silences; it can be held at a gate, delayed, or fail.
class FakeEngine : public speech::VoiceEngine
{
public:
    FakeEngine(QString name, std::shared_ptr<EngineEvents> events)
        : name_(std::move(name))
        , events_(std::move(events))
    { }
    QString name() const override { return name_; }
    void load() override { events_->add(u"load "_s + name_); }
    Pcm synthesize(const QString &text) override
    {
        events_->add(u"make "_s + name_ + u' ' + text);
        {
            const std::lock_guard lock(mutex);
            texts << text;
        }
        gate.pass();
        std::this_thread::sleep_for(delay + perCharacter * text.size());
        if (!failure.isEmpty())
            throw speech::SpeechError(failure);
        Pcm pcm { 48000, std::vector<std::int16_t>(2400, 0) };
        pcm.samples.insert(pcm.samples.end(), std::size_t(48 * markMs.count()), markOf(text));
        pcm.samples.insert(pcm.samples.end(), 2400, 0);
        return pcm;
    }
    QStringList synthesized()
    {
        const std::lock_guard lock(mutex);
        return texts;
    }

    Gate gate;
    std::chrono::milliseconds delay = 0ms;
    std::chrono::milliseconds perCharacter = 0ms;
    std::chrono::milliseconds markMs = 100ms;
    QString failure;

private:
    QString name_;
    std::shared_ptr<EngineEvents> events_;
    std::mutex mutex;
    QStringList texts;
};

// A sink that takes as long as the sound lasts, can be held at a gate before or after
// it starts, or fail before or after it starts.
class FakeSink : public speech::SoundSink
{
public:
    QString name() const override { return u"fake-sink"_s; }
    void play(const Pcm &pcm, const std::function<void()> &started,
        const std::atomic<bool> &cancel) override
    {
        beforeStart.pass();
        if (!failure.isEmpty() && !failAfterStart)
            throw speech::SpeechError(failure);
        {
            const std::lock_guard lock(mutex);
            played.push_back(pcm);
        }
        started();
        if (failAfterStart)
            throw speech::SpeechError(failure);
        afterStart.pass();
        const auto end = std::chrono::steady_clock::now() + pcm.duration() + extra;
        while (std::chrono::steady_clock::now() < end) {
            if (cancel) {
                cancelled = true;
                return;
            }
            std::this_thread::sleep_for(5ms);
        }
        finished = true;
    }
    std::vector<Pcm> sounds()
    {
        const std::lock_guard lock(mutex);
        return played;
    }
    // The marks of the sounds played, in order.
    QList<std::int16_t> marks()
    {
        QList<std::int16_t> found;
        for (const Pcm &pcm : sounds()) {
            const auto loud = std::find_if(
                pcm.samples.begin(), pcm.samples.end(), [](std::int16_t s) { return s != 0; });
            found << (loud == pcm.samples.end() ? 0 : *loud);
        }
        return found;
    }

    Gate beforeStart;
    Gate afterStart;
    QString failure;
    bool failAfterStart = false;
    std::chrono::milliseconds extra = 0ms; // beyond the sound's length
    std::atomic<bool> cancelled = false;
    std::atomic<bool> finished = false;

private:
    std::mutex mutex;
    std::vector<Pcm> played;
};

inline const QStringList fixedTexts { u"どの学年の単語テストをしますか？"_s, u"Good!!"_s,
    u"Bad!!"_s };

// A speaker over the stand-ins, which it owns; the test keeps pointers to them.
struct Rig
{
    // The sound is left as the engines make it, so that each text's mark is heard.
    explicit Rig(const QStringList &fixed = fixedTexts, speech::SpeakingLimits limits = {},
        speech::Loudness loudness = { .adjust = false })
    {
        auto e = std::make_unique<FakeEngine>(u"fake-en"_s, events);
        auto j = std::make_unique<FakeEngine>(u"fake-ja"_s, events);
        auto s = std::make_unique<FakeSink>();
        english = e.get();
        japanese = j.get();
        sink = s.get();
        speaker = std::make_unique<speech::LocalSpeaker>(
            std::move(e), std::move(j), std::move(s), fixed, limits, loudness);
    }
    ~Rig()
    {
        // Nothing may stay held when the speaker goes.
        for (Gate *gate :
            { &english->gate, &japanese->gate, &sink->beforeStart, &sink->afterStart })
            gate->open();
    }
    // What SpeakToMe threw, empty when nothing; how long it took in elapsedMs.
    QString speak(const QString &text, qint64 *elapsedMs = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        QString error;
        try {
            speaker->SpeakToMe(text);
        } catch (const speech::SpeechError &failure) {
            error = failure.message();
        }
        if (elapsedMs)
            *elapsedMs = timer.elapsed();
        return error;
    }

    std::shared_ptr<EngineEvents> events = std::make_shared<EngineEvents>();
    FakeEngine *english = nullptr;
    FakeEngine *japanese = nullptr;
    FakeSink *sink = nullptr;
    std::unique_ptr<speech::LocalSpeaker> speaker;
};

} // namespace localrig
