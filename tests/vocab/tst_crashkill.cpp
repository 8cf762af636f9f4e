#include "crashlist.h"
#include "filefixture.h"
#include "listfile.h"
#include "textcodec.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

// A list file that a process is writing when it is killed holds the old bytes or the new,
// never a mix; what such a kill leaves beside the list does not disturb it.
class TestCrashKill : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void killedWriterLeavesOldOrNewBytes();
    void leftoverTemporaryFileIsNoList();

private:
    QString listPath() const { return dir_->filePath(QStringLiteral("中学1年.dat")); }
    // What the list writer writes for a version, made here from the lines themselves.
    static QByteArray versionBytes(int version);
    // Loads the list, checks it holds one of the two versions, and saves it again.
    void loadAndSave();

    std::unique_ptr<QTemporaryDir> dir_;
};

QByteArray TestCrashKill::versionBytes(int version)
{
    QString text;
    for (int r = 1; r <= kCrashListRows; ++r)
        text += crashListLine(version, r) + QStringLiteral("\r\n");
    return cp932(text);
}

void TestCrashKill::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestCrashKill::loadAndSave()
{
    // Loading writes the list back at once: that is the first save.
    auto tables = std::make_unique<vocab::WordTables>();
    vocab::TangoGet(*tables, listPath());
    QCOMPARE(tables->Hmax, kCrashListRows);
    const int version = tables->Htango(1, 3) == u"1" ? 1 : 0;
    for (int r : { 1, 5000, kCrashListRows })
        QCOMPARE(QStringList({ tables->Htango(r, 1), tables->Htango(r, 2), tables->Htango(r, 3) })
                     .join(u','),
            crashListLine(version, r));
    QCOMPARE(readBytes(listPath()), versionBytes(version));

    tables->Htango(1, 1) = QStringLiteral("saved");
    vocab::TangoPut(*tables, listPath());
    QVERIFY(vocab::readListText(listPath()).text.startsWith(QStringLiteral("saved,")));
}

void TestCrashKill::killedWriterLeavesOldOrNewBytes()
{
    const QByteArray versions[2] = { versionBytes(0), versionBytes(1) };
    writeBytes(listPath(), versions[0]);
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int seen[2] = { 0, 0 };

    for (int kill = 1; kill <= 200; ++kill) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(LISTWRITER_PATH), { listPath() });
        QVERIFY2(writer.waitForReadyRead(60000), "the writer did not write");
        // A moment in the next few writes: each takes some milliseconds.
        QThread::usleep(random.bounded(30000));
        writer.kill();
        QVERIFY(writer.waitForFinished(60000));
        QVERIFY2(writer.exitStatus() == QProcess::CrashExit, "the writer stopped by itself");

        const QByteArray bytes = readBytes(listPath());
        const int version = bytes == versions[0] ? 0 : bytes == versions[1] ? 1 : -1;
        QVERIFY2(version >= 0,
            qPrintable(QStringLiteral("kill %1 (seed %2): %3 bytes, neither version")
                           .arg(kill)
                           .arg(seed)
                           .arg(bytes.size())));
        ++seen[version];
    }
    // The kills fell on different writes, or the test proved nothing.
    QVERIFY2(seen[0] > 0 && seen[1] > 0,
        qPrintable(QStringLiteral("old %1, new %2").arg(seen[0]).arg(seen[1])));

    loadAndSave();
}

void TestCrashKill::leftoverTemporaryFileIsNoList()
{
    // A kill after the temporary file got its name and before it took the list's place
    // leaves it beside the list, under the list's name and a suffix.
    writeBytes(listPath(), versionBytes(0));
    const QString leftover = listPath() + QStringLiteral(".aB3xQz");
    const QByteArray half = versionBytes(1).left(70000);
    writeBytes(leftover, half);

    loadAndSave();
    QCOMPARE(readBytes(leftover), half);
    QCOMPARE(entries(dir_->path()), QStringList({ "中学1年.dat", "中学1年.dat.aB3xQz" }));
}

QTEST_GUILESS_MAIN(TestCrashKill)
#include "tst_crashkill.moc"
