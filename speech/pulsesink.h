#pragma once

#include "soundsink.h"

struct pa_simple;

namespace speech {

// Why PulseAudio's sound server cannot be reached; empty when it can.
// Blocks for as long as connecting takes (milliseconds when the server runs or is gone).
QString soundServerProblem();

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

    // Connects to the server now. Throws SpeechError with the reason alone.
    void open();

private:
    void close();

    pa_simple *stream_ = nullptr;
};

} // namespace speech
