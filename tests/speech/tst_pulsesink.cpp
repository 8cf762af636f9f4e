// What the PulseAudio sink asks of the server for its stream.
#include "sound/pulsesink.h"

#include <QTest>

class TestPulseSink : public QObject
{
    Q_OBJECT

private slots:
    void shortBuffer();
};

void TestPulseSink::shortBuffer()
{
    // 48 kHz, 16-bit mono: 96 bytes a millisecond. Playback starts, and a cancel is heard,
    // after 50 ms of sound, not after the server's default of two seconds.
    const pa_buffer_attr attr = speech::playbackBuffer();
    QCOMPARE(attr.tlength, 50u * 96);
    // Playback starts once the target is filled (the server's choice for -1), and the
    // other sizes are the server's own.
    QCOMPARE(attr.prebuf, std::uint32_t(-1));
    QCOMPARE(attr.maxlength, std::uint32_t(-1));
    QCOMPARE(attr.minreq, std::uint32_t(-1));
}

QTEST_GUILESS_MAIN(TestPulseSink)
#include "tst_pulsesink.moc"
