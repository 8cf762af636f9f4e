#include "sound/winmmsink.h"

#include "speaker.h"

// mmsystem.h needs windows.h first.
#include <windows.h>

#include <mmsystem.h>

namespace speech {

namespace {

constexpr int rate = 48000;
// How often a cancel is looked for while the sound plays.
constexpr DWORD pollMs = 10;

QString reasonOf(MMRESULT result)
{
    wchar_t text[MAXERRORLENGTH] = {};
    if (waveOutGetErrorTextW(result, text, MAXERRORLENGTH) != MMSYSERR_NOERROR)
        return QStringLiteral("waveOut %1").arg(result);
    return QString::fromWCharArray(text);
}

} // namespace

struct WinMMSink::Device
{
    HWAVEOUT handle = nullptr;
    std::chrono::steady_clock::time_point opened; // when waveOutOpen returned
    // Set by the driver whenever a buffer is done.
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);

    ~Device()
    {
        if (handle) {
            waveOutReset(handle);
            waveOutClose(handle);
        }
        if (done)
            CloseHandle(done);
    }
};

WinMMSink::WinMMSink(std::chrono::milliseconds settle)
    : settle_(settle)
{
    // Opened now, so that it has settled by the time the first text is ready; a failure
    // shows at the first text, which opens it again.
    opening_ = std::async(std::launch::async, [this] {
        try {
            open();
        } catch (const SpeechError &) { }
    });
}

WinMMSink::~WinMMSink()
{
    if (opening_.valid())
        opening_.wait();
    close();
}

std::chrono::milliseconds WinMMSink::defaultSettle()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const bool underWine = ntdll && GetProcAddress(ntdll, "wine_get_version");
    return underWine ? std::chrono::milliseconds(1500) : std::chrono::milliseconds(0);
}

QString WinMMSink::name() const
{
    return QStringLiteral("Windows のサウンド");
}

void WinMMSink::open()
{
    auto device = std::make_unique<Device>();
    if (!device->done)
        throw SpeechError(QStringLiteral("サウンドデバイスを開けません（イベントを作れません）"));
    WAVEFORMATEX format {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = format.nChannels * format.wBitsPerSample / 8;
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    const MMRESULT result = waveOutOpen(
        &device->handle, WAVE_MAPPER, &format, DWORD_PTR(device->done), 0, CALLBACK_EVENT);
    if (result != MMSYSERR_NOERROR) {
        device->handle = nullptr;
        throw SpeechError(
            QStringLiteral("サウンドデバイスを開けません（%1）").arg(reasonOf(result)));
    }
    device->opened = std::chrono::steady_clock::now();
    device_ = std::move(device);
}

void WinMMSink::close()
{
    device_.reset();
}

void WinMMSink::play(
    const Pcm &pcm, const std::function<void()> &started, const std::atomic<bool> &cancel)
{
    if (pcm.samples.empty()) {
        started();
        return;
    }
    if (opening_.valid())
        opening_.get();
    // A device left open since the last text may have gone meanwhile (unplugged, the
    // audio service restarted): one new device is tried before the text counts as failed.
    const bool reused = device_ != nullptr;
    if (!device_)
        open();
    while (std::chrono::steady_clock::now() < device_->opened + settle_) {
        if (cancel)
            return;
        Sleep(pollMs);
    }
    WAVEHDR header {};
    header.lpData = reinterpret_cast<LPSTR>(const_cast<std::int16_t *>(pcm.samples.data()));
    header.dwBufferLength = DWORD(pcm.samples.size() * sizeof(std::int16_t));
    MMRESULT result = waveOutPrepareHeader(device_->handle, &header, sizeof header);
    if (result == MMSYSERR_NOERROR) {
        ResetEvent(device_->done);
        result = waveOutWrite(device_->handle, &header, sizeof header);
        if (result != MMSYSERR_NOERROR)
            waveOutUnprepareHeader(device_->handle, &header, sizeof header);
    }
    if (result != MMSYSERR_NOERROR) {
        close();
        if (reused)
            return play(pcm, started, cancel);
        throw SpeechError(QStringLiteral("音を再生できません（%1）").arg(reasonOf(result)));
    }
    started();
    bool cancelled = false;
    while (!(header.dwFlags & WHDR_DONE)) {
        if (cancel && !cancelled) {
            // Returns the buffer at once, marked done.
            waveOutReset(device_->handle);
            cancelled = true;
        }
        WaitForSingleObject(device_->done, pollMs);
    }
    waveOutUnprepareHeader(device_->handle, &header, sizeof header);
}

} // namespace speech
