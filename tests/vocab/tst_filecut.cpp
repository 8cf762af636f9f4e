/*
 * Checks how vocab::FileCut splits a comma-separated line into a requested number of fields. Each
 * data row gives the count, the line and the whole expected list, and one test body compares them.
 * For a count v the result has v + 1 elements, with the fields at 1 to v; the first missing field
 * becomes a single space and further missing ones stay empty.
 */
#include "listfile.h"

#include <QTest>

class TestFileCut : public QObject
{
    Q_OBJECT

private slots:
    void cut_data();
    void cut();
};

void TestFileCut::cut_data()
{
    QTest::addColumn<int>("v");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");

    // Element 0 always stays empty.
    QTest::newRow("three fields") << 3 << "apple,りんご,1"
                                  << QStringList { "", "apple", "りんご", "1" };
    // The line fills elements 1 and 2, so element 3 is the first one missing and gets the space.
    QTest::newRow("two fields: flag is the padding space")
        << 3 << "apple,りんご" << QStringList { "", "apple", "りんご", " " };
    QTest::newRow("one field: Japanese is the space, flag empty")
        << 3 << "apple" << QStringList { "", "apple", " ", "" };
    QTest::newRow("empty line") << 3 << "" << QStringList { "", "", " ", "" };
    QTest::newRow("extra fields ignored") << 3 << "a,b,c,d,e" << QStringList { "", "a", "b", "c" };
    QTest::newRow("comma only") << 3 << "," << QStringList { "", "", "", " " };
    QTest::newRow("two commas") << 3 << ",," << QStringList { "", "", "", "" };
    QTest::newRow("empty middle field") << 3 << "a,,1" << QStringList { "", "a", "", "1" };
    QTest::newRow("spaces are kept")
        << 3 << " a , b , 1 " << QStringList { "", " a ", " b ", " 1 " };
    // The last comma opens a third field that is present but empty, so it stays empty and is not
    // padded with a space.
    QTest::newRow("trailing comma") << 3 << "a,b," << QStringList { "", "a", "b", "" };
    QTest::newRow("text like the padding") << 3 << "a, , " << QStringList { "", "a", " ", " " };
    QTest::newRow("settings line")
        << 4 << "True,False,True,10" << QStringList { "", "True", "False", "True", "10" };
    QTest::newRow("settings, two fields")
        << 4 << "True,True" << QStringList { "", "True", "True", " ", "" };
    QTest::newRow("settings, empty") << 4 << "" << QStringList { "", "", " ", "", "" };
    QTest::newRow("one field asked") << 1 << "a,b" << QStringList { "", "a" };
    QTest::newRow("one field asked, no comma") << 1 << "a" << QStringList { "", "a" };
    QTest::newRow("no field asked") << 0 << "a,b" << QStringList { "" };
}

void TestFileCut::cut()
{
    QFETCH(int, v);
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(vocab::FileCut(v, line), fields);
}

QTEST_GUILESS_MAIN(TestFileCut)
#include "tst_filecut.moc"
