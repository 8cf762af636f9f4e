/*
 * Checks the shipped word lists one by one: a list is copied to a temporary folder, loaded with
 * TangoGet, and the tables are then compared with the raw bytes of the copy. This ties the number
 * of entries, the fields and the encoding in memory to what the file holds.
 */
#include "filefixture.h"
#include "listfile.h"
#include "textcodec.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The word lists as the build puts them into the program folder.
class TestShippedLists : public QObject
{
    Q_OBJECT

private slots:
    void list_data();
    void list();
};

void TestShippedLists::list_data()
{
    QTest::addColumn<QString>("name");
    // A lower bound for the number of words, so a list may grow without a change here but not
    // shrink below it.
    QTest::addColumn<int>("minimum");

    for (const char *name : { "中学1年", "中学2年", "中学3年" })
        QTest::newRow(name) << QString::fromUtf8(name) << 550;
    for (const char *name : { "高校1年", "高校2年", "高校3年" })
        QTest::newRow(name) << QString::fromUtf8(name) << 650;
    QTest::newRow("特別1") << QStringLiteral("特別1") << 300;
    QTest::newRow("特別2") << QStringLiteral("特別2") << 150;
}

void TestShippedLists::list()
{
    QFETCH(QString, name);
    QFETCH(int, minimum);

    // The macro is a string literal that the compiler joins with "/", so the folder is fixed when
    // the test is built.
    const QString shipped = QStringLiteral(VOKARU_PROGRAM_DIR "/") + name + ".dat";
    QVERIFY2(QFile::exists(shipped), qPrintable(shipped + " is missing"));

    // The load writes the list back, so it works on a copy.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name + ".dat");
    QVERIFY(QFile::copy(shipped, path));
    // Read before the load, because the load rewrites the file; afterwards there would be nothing
    // to compare with.
    const QByteArray original = readBytes(path);

    auto tables = std::make_unique<vocab::WordTables>();
    vocab::TangoGet(*tables, path);
    QCOMPARE(tables->encoding, vocab::FileEncoding::CodePage);
    QVERIFY2(tables->Hmax >= minimum, qPrintable(QString::number(tables->Hmax) + " words"));
    // Equal bytes mean that loading a shipped list and writing it back changes nothing in it.
    QCOMPARE(readBytes(path), original);

    // Every line has exactly the three fields, and no word or meaning comes twice.
    const QStringList lines = vocab::decodeCodePage(original, name).split("\r\n");
    // Splitting at CR LF leaves one empty piece after the final break, hence one more than the
    // words; three words give four pieces.
    QCOMPARE(int(lines.size()), tables->Hmax + 1);
    QCOMPARE(lines.last(), QString());
    QSet<QString> english;
    QSet<QString> japanese;
    // The tables count from 1 and lines from 0, so row r belongs to lines[r - 1].
    for (int r = 1; r <= tables->Hmax; ++r) {
        const QString where = QStringLiteral("line %1: %2").arg(r).arg(lines[r - 1]);
        QVERIFY2(lines[r - 1].count(u',') == 2, qPrintable(where));
        QVERIFY2(!tables->Htango(r, 1).isEmpty(), qPrintable(where));
        QVERIFY2(!tables->Htango(r, 2).isEmpty(), qPrintable(where));
        QVERIFY2(tables->Htango(r, 3) == "0" && lines[r - 1].endsWith(",0"), qPrintable(where));
        // Looked up before the inserts below; the other way round, each word would find itself.
        QVERIFY2(!english.contains(tables->Htango(r, 1)), qPrintable("English twice, " + where));
        QVERIFY2(!japanese.contains(tables->Htango(r, 2)), qPrintable("Japanese twice, " + where));
        english.insert(tables->Htango(r, 1));
        japanese.insert(tables->Htango(r, 2));
    }
    QCOMPARE(tables->Hmax2, tables->Hmax);
}

QTEST_GUILESS_MAIN(TestShippedLists)
#include "tst_shippedlists.moc"
