#pragma once

#include "sound/soundsink.h"

#include <chrono>
#include <future>
#include <memory>

namespace speech {

// Windows' waveOut, at 48 kHz (under Wine it reaches PulseAudio). The device is opened
// as the sink is made, in the background, and stays open between texts; a device that went
// away is opened again once for the next text.
class WinMMSink : public SoundSink
{
public:
    // settle: how long a newly opened device drops what it is given; by default none on
    // Windows, and 1.5 s under Wine, whose PulseAudio driver loses the sound written in
    // about the first second after a new stream is opened (measured 1.0-1.1 s on an idle
    // machine).
    explicit WinMMSink(std::chrono::milliseconds settle = defaultSettle());
    ~WinMMSink() override;
    WinMMSink(const WinMMSink &) = delete;
    WinMMSink &operator=(const WinMMSink &) = delete;

    QString name() const override;
    // pcm must be at 48 kHz.
    void play(const Pcm &pcm, const std::function<void()> &started,
        const std::atomic<bool> &cancel) override;

    // Opens the device now. Throws SpeechError with the reason alone.
    void open();

    static std::chrono::milliseconds defaultSettle();

private:
    struct Device;
    void close();

    std::unique_ptr<Device> device_;
    std::chrono::milliseconds settle_;
    std::future<void> opening_;
};

} // namespace speech
