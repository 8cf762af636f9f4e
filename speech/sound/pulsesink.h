#pragma once

#include "sound/soundsink.h"

#include <pulse/def.h>

struct pa_simple;

namespace speech {

// Why PulseAudio's sound server cannot be reached; empty when it can.
// Blocks for as long as connecting takes (milliseconds when the server runs or is gone).
QString soundServerProblem();

// The buffer asked of the server for a stream: playback starts after 50 ms of sound and a
// cancel is heard within about as long, where the server's default holds two seconds.
pa_buffer_attr playbackBuffer();

// PulseAudio's simple API, at 48 kHz. The stream stays open between texts; a stream
// whose server went away is opened again once for the next text.
class PulseSink : public SoundSink
{
public:
    PulseSink() = default;
    ~PulseSink() override;
    PulseSink(const PulseSink &) = delete;
    PulseSink &operator=(const PulseSink &) = delete;

    QString name() const override;
    // pcm must be at 48 kHz.
    void play(const Pcm &pcm, const std::function<void()> &started,
        const std::atomic<bool> &cancel) override;
    // The pieces go into one stream without a pause between them (unless one comes late).
    void playPieces(const std::function<std::optional<Pcm>()> &next,
        const std::function<void()> &started, const std::atomic<bool> &cancel) override;

    // Connects to the server now. Throws SpeechError with the reason alone.
    void open();

private:
    void close();
    // Writes pcm into the open stream, a block at a time; false when the connection
    // broke, with the reason in error; stops early when cancel is set.
    bool write(const Pcm &pcm, const std::function<void()> &started,
        const std::atomic<bool> &cancel, bool &begun, int &error);
    // Waits until what was written has been heard. Throws SpeechError.
    void drain();

    pa_simple *stream_ = nullptr;
};

} // namespace speech
