#include "harness.h"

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

} // namespace

// A thousand whole tests through the window, answered by keys and clicks at random on
// lists chosen at random: every summary writes exactly the flags the answers earned, and
// the thousandth test leaves the program no bigger than the tenth did.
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
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const QString where = QStringLiteral("seed %1").arg(seed);

    // Three lists of different lengths; `files` is what each file must hold.
    const QList<int> lists = { 0, 4, 7 };
    QMap<int, QStringList> files;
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
    TForm1 &w = h.start();
    const QList<QPushButton *> buttons = { w.Button1, w.Button2, w.Button3, w.Button4, w.button5,
        w.Button6, w.Button8, w.Button9 };

    qint64 rssAfter10 = 0, heapAfter10 = 0;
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

        if (test == 10) {
            rssAfter10 = residentKiB();
            heapAfter10 = heapInUse();
        }
    }
    const qint64 rssAfter1000 = residentKiB();
    const qint64 heapAfter1000 = heapInUse();
    qInfo("resident memory after 10 tests: %lld KiB, after %d: %lld KiB", rssAfter10, kTests,
        rssAfter1000);
    qInfo("heap in use after 10 tests: %lld bytes, after %d: %lld bytes", heapAfter10, kTests,
        heapAfter1000);
#ifndef VOKARU_SANITIZE
    // Caches for the words' glyphs and layouts fill over the first few hundred tests
    // (about 70 KiB of heap, 100 KiB resident). A leak of a few hundred bytes a test
    // shows in the heap; the resident size allows for pages that stay mapped.
    QVERIFY2(heapAfter1000 - heapAfter10 < 256 * 1024, "the heap grows from test to test");
    QVERIFY2(rssAfter1000 - rssAfter10 < 1024, "resident memory grows from test to test");
#endif
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
