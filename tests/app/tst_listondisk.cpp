// The lists on disk through the window: a save never writes over what another program
// changed without asking, and a test writes every row back whole.
#include "filefixture.h"
#include "harness.h"
#include "settingsdriver.h"

#include <QDir>
#include <QStandardPaths>

namespace {

const QString listA = QStringLiteral("中学1年");

// Starts the window, switches to display mode through the settings dialog and shows
// listA, whose file holds `bytes`.
TForm1 &showList(Harness &h, const QByteArray &bytes)
{
    h.writeFile(listA + ".dat", bytes);
    TForm1 &w = h.start();
    pressInSettings(w, &TForm2::Button3);
    w.Button1->click();
    h.ui.log.clear();
    return w;
}

void click(QLabel *label)
{
    QTest::mouseClick(label, Qt::LeftButton);
}

} // namespace

class TestListOnDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void saveAsksWhenTheFileChanged_data();
    void saveAsksWhenTheFileChanged();
    void saveAsksNothingOverItsOwnFile();
    void testWritesRowsWithCommasBackWhole();
};

void TestListOnDisk::saveAsksWhenTheFileChanged_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("changed"); // what the other program writes
    const QByteArray added = cp932(QStringLiteral("apple,りんご,1\r\npear,梨,0\r\n"));
    QTest::newRow("rows added, yes") << int(UiPorts::Yes) << added;
    QTest::newRow("rows added, no") << int(UiPorts::No) << added;
    // Same size, other bytes: the size alone cannot tell.
    QTest::newRow("a flag changed, no")
        << int(UiPorts::No) << cp932(QStringLiteral("apple,りんご,0\r\n"));
    QTest::newRow("emptied, yes") << int(UiPorts::Yes) << QByteArray();
}

// Another program writes the list while display mode shows it: 保存 asks first. Yes
// writes the memo, and that save is then what the file holds for the next one; No leaves
// the file and the memo, still unsaved.
void TestListOnDisk::saveAsksWhenTheFileChanged()
{
    QFETCH(int, answer);
    QFETCH(QByteArray, changed);
    Harness h;
    TForm1 &w = showList(h, cp932(QStringLiteral("apple,りんご,1\r\n")));
    w.Memo1->moveCursor(QTextCursor::End);
    w.Memo1->insertPlainText(QStringLiteral("melon,メロン,0\r\n"));
    const QString edited = w.Memo1->text();
    h.writeFile(listA + ".dat", changed);

    h.ui.answers = { answer };
    click(w.Label4);

    const QString path = QDir::toNativeSeparators(h.path(listA + ".dat"));
    QCOMPARE(h.ui.entries("ask"),
        QStringList { "ask " + path
            + QStringLiteral(
                " は読み込んだ後にほかのプログラムで変更されています。上書きしますか？") });
    QCOMPARE(w.Memo1->text(), edited);
    if (answer == UiPorts::No) {
        QCOMPARE(h.readFile(listA + ".dat"), changed);
        QVERIFY(h.state().memo1changed);
        QVERIFY(h.ui.entries("info").isEmpty());
        return;
    }
    QCOMPARE(h.readFile(listA + ".dat"), cp932(edited));
    QVERIFY(!h.state().memo1changed);
    QCOMPARE(h.ui.entries("info"), QStringList { "info 保存しました。" });

    // What this save wrote is the file's state now: the next save asks nothing.
    h.ui.log.clear();
    QTest::keyClicks(w.Memo1, QStringLiteral("x"));
    click(w.Label4);
    QVERIFY(h.ui.entries("ask").isEmpty());
    QCOMPARE(h.readFile(listA + ".dat"), cp932(w.Memo1->text()));
}

// Saves over a file nobody else touched ask nothing: after the load, after a save, after
// a file only touched (same bytes, a new time), and after the file was deleted.
void TestListOnDisk::saveAsksNothingOverItsOwnFile()
{
    Harness h;
    const QByteArray bytes = cp932(QStringLiteral("apple,りんご,1\r\n"));
    TForm1 &w = showList(h, bytes);
    QTest::keyClicks(w.Memo1, QStringLiteral("x"));
    click(w.Label4);
    click(w.Label4);
    h.writeFile(listA + ".dat", cp932(w.Memo1->text()));
    click(w.Label4);
    QVERIFY(QFile::remove(h.path(listA + ".dat")));
    click(w.Label4);

    QVERIFY(h.ui.entries("ask").isEmpty());
    QCOMPARE(h.ui.entries("info").size(), 4);
    QCOMPARE(h.readFile(listA + ".dat"), cp932(w.Memo1->text()));
}

// A list written by hand, its meanings with commas of their own: a whole test writes every
// row back as it was read, only the flags of the words answered changed.
void TestListOnDisk::testWritesRowsWithCommasBackWhole()
{
    Harness h;
    QStringList lines;
    for (int r = 1; r <= 32; ++r)
        lines << QStringLiteral("word%1,意味%1,いみ,別の意味%1,0").arg(r, 2, 10, QLatin1Char('0'));
    h.writeList(listA, lines);
    const QByteArray before = h.readFile(listA + ".dat");
    QVERIFY(before.size() > 1000);

    TForm1 &w = h.startTest(lines);
    QVERIFY(h.state().TeststFLG);
    QCOMPARE(w.Label1->text().count(u','), 2); // the whole meaning is asked
    h.answerRight(10);
    QVERIFY(!h.state().TeststFLG);
    QCOMPARE(h.state().HTrue, 10);

    // The ten words answered right now end in "1"; nothing else of the file changed.
    const QByteArray after = h.readFile(listA + ".dat");
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.count(",1\r\n"), 10);
    QByteArray flagsCleared = after;
    flagsCleared.replace(",1\r\n", ",0\r\n");
    QCOMPARE(flagsCleared, before);
}

QTEST_MAIN(TestListOnDisk)
#include "tst_listondisk.moc"
