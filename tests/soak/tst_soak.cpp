#include "harness.h"
#include "localspeaker.h"
#include "voices/fliteengine.h"
#include "voices/openjtalkfiles.h"
#include "voices/openjtalklibengine.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <malloc.h>

namespace {

// Resident memory of this process in KiB, after handing freed heap back to the system.
qint64 residentKiB()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Bytes of heap in use.
qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

// Takes each sound as heard at once: the voices make every word, verdict and prompt as the
// program would have them spoken, without the test waiting for them in real time.
class InstantSink : public speech::SoundSink
{
public:
    QString name() const override { return QStringLiteral("instant"); }
    void play(const speech::Pcm &pcm, const std::function<void()> &started,
        const std::atomic<bool> &) override
    {
        started();
        heard += pcm.samples.size();
    }
    std::atomic<std::size_t> heard = 0;
};

} // namespace

// A thousand whole tests through the window, answered by keys and clicks at random on
// lists chosen at random, with speech on, through the program's own voices: every summary
// writes exactly the flags the answers earned, and the thousandth test leaves the program
// no bigger than the hundredth did.
class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void thousandTests();
};

void TestSoak::thousandTests()
{
    constexpr int kTests = 1000;
    // Speech's caches (the sounds made ahead, the voices' buffers) and the glyphs' fill
    // over the first tests: measured, the heap stops growing before the hundredth.
    constexpr int kWarm = 100;
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const QString where = QStringLiteral("seed %1").arg(seed);

    // Three lists of different lengths; `files` is what each file must hold.
    const QList<int> lists = { 0, 4, 7 };
    QMap<int, QStringList> files;
    // Made before the window, which uses it to its end.
    auto sink = std::make_unique<InstantSink>();
    InstantSink &heard = *sink;
    speech::LocalSpeaker speaker(std::make_unique<speech::FliteEngine>(),
        std::make_unique<speech::OpenJTalkLibEngine>(
            speech::OpenJTalkLibEngine::Files { speech::installedOpenJTalkDictionary(),
                QStringLiteral(VOKARU_PROGRAM_DIR "/nitech_jp_atr503_m001.htsvoice") }),
        std::move(sink),
        { TForm1::testPrompt, QStringLiteral("Good!!"), QStringLiteral("Bad!!"),
            TForm1::displayPrompt });
    Harness h;
    for (int n : lists) {
        QList<int> missed;
        const int words = 12 + 9 * lists.indexOf(n);
        for (int r = 1; r <= words; ++r)
            if (random.bounded(2))
                missed << r;
        files[n] = Harness::words(words, missed);
        h.writeList(TForm1::listNames[n], files[n]);
    }
    h.realSpeaker = &speaker;
    // English shown (the Japanese meanings are spoken), test mode, speech on, ten missed first.
    h.writeFile(QStringLiteral("EJSW"), "True,True,True,10\r\n");
    TForm1 &w = h.start();
    const QList<QPushButton *> buttons = { w.Button1, w.Button2, w.Button3, w.Button4, w.button5,
        w.Button6, w.Button8, w.Button9 };

    qint64 rssWarm = 0, heapWarm = 0;
    for (int test = 1; test <= kTests; ++test) {
        const int n = lists[random.bounded(int(lists.size()))];
        if (random.bounded(2))
            buttons[n]->click();
        else
            QTest::keyClicks(w.Edit1, QString(QChar(u'a' + n)));
        QVERIFY2(
            h.state().TK == 1 && h.state().Filename == TForm1::listNames[n], qPrintable(where));

        for (int q = 1; q <= 10; ++q) {
            const int row = h.tables().Htest[q][1];
            const int line = random.bounded(2) ? h.rightLine() : h.wrongLine();
            const bool right = line == h.rightLine();
            if (random.bounded(2))
                QTest::keyClicks(w.Edit1, QString::number(line));
            else
                QTest::mouseClick(
                    w.Memo1->viewport(), Qt::LeftButton, {}, QPoint(30, h.lineY(line)));
            QVERIFY2(h.state().HTrue + h.state().HFalse == q, qPrintable(where));
            files[n][row - 1] = files[n][row - 1].chopped(1) + (right ? u'1' : u'0');
        }
        QVERIFY2(!h.state().TeststFLG && w.Label1->text() == TForm1::testPrompt, qPrintable(where));
        QVERIFY2(h.readFile(TForm1::listNames[n] + ".dat")
                == vocab::encodeCodePage(files[n].join("\r\n") + "\r\n"),
            qPrintable(QStringLiteral("test %1, %2: the list file does not hold the verdicts")
                           .arg(test)
                           .arg(where)));
        h.ui.log.clear();

        if (test == kWarm) {
            rssWarm = residentKiB();
            heapWarm = heapInUse();
        }
    }
    QVERIFY2(heard.heard > std::size_t(kTests) * 10 * 1600, "the words were not spoken");
    const qint64 rssAfter1000 = residentKiB();
    const qint64 heapAfter1000 = heapInUse();
    qInfo("resident memory after %d tests: %lld KiB, after %d: %lld KiB", kWarm, rssWarm, kTests,
        rssAfter1000);
    qInfo("heap in use after %d tests: %lld bytes, after %d: %lld bytes", kWarm, heapWarm, kTests,
        heapAfter1000);
#ifndef VOKARU_SANITIZE
    // From the hundredth test on the heap moves by about 50 KiB either way (measured:
    // 7.78 to 7.89 MB) and the resident size by under 300 KiB. A leak of a few hundred
    // bytes a test shows in the heap; the resident size allows for pages that stay mapped.
    QVERIFY2(heapAfter1000 - heapWarm < 256 * 1024, "the heap grows from test to test");
    QVERIFY2(rssAfter1000 - rssWarm < 1024, "resident memory grows from test to test");
#endif
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
