/*
 * Tests the word-list checker in three parts: splitting a Japanese text into senses, checking a
 * set of lists together, and decoding raw bytes into lines. Each part pairs a data function with a
 * body that runs once per row. The check part takes whole sets of lists, since some rules compare
 * rows across lists and depend on which of them are year lists. Its findings are compared by
 * position, so the order in which check() reports them matters.
 */
#include "listcheck.h"

#include <QTest>

using listcheck::WordList;

// Lets addColumn and QFETCH carry a whole set of lists as one value from the data function to the
// test.
Q_DECLARE_METATYPE(QList<WordList>)

// The rules the build checks the shipped word lists against.
class TestListCheck : public QObject
{
    Q_OBJECT

private slots:
    void senses_data();
    void senses();
    void check_data();
    void check();
    void decodeLines_data();
    void decodeLines();
};

void TestListCheck::senses_data()
{
    QTest::addColumn<QString>("japanese");
    QTest::addColumn<QStringList>("senses");

    QTest::newRow("one") << "走る" << QStringList { "走る" };
    QTest::newRow("split at 、, wave dash dropped")
        << "～を見る、～を眺める" << QStringList { "を見る", "を眺める" };
    // The split gives four parts. "～" is empty once its dash is gone, so it is left out like the
    // part that was empty from the start, and two remain.
    QTest::newRow("trimmed, empty parts left out")
        << " 見る 、～、、眺める" << QStringList { "見る", "眺める" };
    // The hint stays part of the sense, so （文末で）も differs from a plain も. The clean lists below
    // rely on this for "too" and "even".
    QTest::newRow("hint stays") << "（文末で）～も、～もまた"
                                << QStringList { "（文末で）も", "もまた" };
}

void TestListCheck::senses()
{
    QFETCH(QString, japanese);
    QFETCH(QStringList, senses);
    QCOMPARE(listcheck::senses(japanese), senses);
}

// The last member marks a year list. The rule against the same English in two lists and the
// comparison of senses with the year word depend on it.
static WordList yearList(const QString &name, const QStringList &lines)
{
    return { name, lines, true };
}

static WordList otherList(const QString &name, const QStringList &lines)
{
    return { name, lines, false };
}

// Lists count from 0 and lines from 1: "1:2:難しい" expects a finding in the second list, second
// line, whose message contains 難しい. An empty findings column means that the set must pass.
void TestListCheck::check_data()
{
    QTest::addColumn<QList<WordList>>("lists");
    // Each finding as "list:line:a word of its message".
    QTest::addColumn<QStringList>("findings");

    // "May" here and "may" in the second year list do not clash, as case tells them apart. 走る
    // stands in three of the lists without a finding: a sense may not repeat in two rows of one
    // list, but it may across lists.
    const QStringList clean { "too,（文末で）～も,0", "also,～もまた,1", "even,～でさえ、～も,0",
        "run,走る、運営する,0", "May,5月,0" };
    QTest::newRow("clean lists pass") << QList<WordList> { yearList("a", clean),
        yearList("b", { "may,～してもよい,0" }),
        otherList("c", { "run - ran - run,走る、運営する,0" }), otherList("d", { "run,走る,0" }) }
                                      << QStringList {};

    QTest::newRow("two fields") << QList<WordList> { otherList("a", { "cat,ねこ,0", "dog,いぬ" }) }
                                << QStringList { "0:2:fields" };
    QTest::newRow("comma inside a text")
        << QList<WordList> { otherList("a", { "dog,いぬ,犬,0" }) } << QStringList { "0:1:fields" };
    QTest::newRow("empty English")
        << QList<WordList> { otherList("a", { "cat,ねこ,0", ",いぬ,0" }) }
        << QStringList { "0:2:English" };
    QTest::newRow("empty Japanese")
        << QList<WordList> { otherList("a", { "dog,,0" }) } << QStringList { "0:1:Japanese" };
    QTest::newRow("flag neither 0 nor 1")
        << QList<WordList> { otherList("a", { "cat,ねこ,0", "dog,いぬ,2", "cow,うし,01" }) }
        << QStringList { "0:2:flag", "0:3:flag" };
    QTest::newRow("English twice")
        << QList<WordList> { otherList("a", { "cat,ねこ,0", "dog,いぬ,0", "cat,猫,0" }) }
        << QStringList { "0:3:line 1" };
    // The two equal texts also share the senses ねこ and 猫. The single finding shows that these are
    // not reported on top.
    QTest::newRow("Japanese twice, reported once") << QList<WordList> {
        otherList("a", { "cat,ねこ、猫,0", "dog,いぬ,0", "kitty,ねこ、猫,0" })
    } << QStringList { "0:3:line 1" };
    QTest::newRow("sense in two texts") << QList<WordList> { otherList("a",
        { "look after ~,～の面倒を見る、 ～の世話をする,0", "dog,いぬ,0",
            "take care of ~,～の世話をする,0" }) }
                                        << QStringList { "0:3:の世話をする" };
    QTest::newRow("sense in two texts of the second list")
        << QList<WordList> { otherList("a", { "cat,ねこ,0" }),
               otherList("b", { "difficult,難しい,0", "hard,難しい、かたい,0" }) }
        << QStringList { "1:2:難しい" };
    QTest::newRow("、 inside a hint")
        << QList<WordList> { otherList("a", { "cat,ねこ,0", "go,（電車、バスで）行く,0" }) }
        << QStringList { "0:2:hint" };
    // A bracket counter that fell to -1 at the stray ） would be back at 0 after the next （ and
    // would take the 、 between 電車 and バスで for a plain separator.
    QTest::newRow("stray closing bracket does not hide a later hint's 、")
        << QList<WordList> { otherList("a", { "go,行く）、（電車、バスで）向かう,0" }) }
        << QStringList { "0:1:hint" };
    QTest::newRow("English twice in one year list, reported once")
        << QList<WordList> { yearList("中1", { "cat,ねこ,0", "dog,いぬ,0", "cat,猫,0" }),
               yearList("中2", { "bird,とり,0" }) }
        << QStringList { "0:3:line 1" };
    // 特1 may teach "dog" again, so the finding is for the later year list alone. The sense 犬 in 特1
    // is missing from 中1 but stands in 中2, and the case expects no finding for it.
    QTest::newRow("English in two year lists")
        << QList<WordList> { yearList("中1", { "cat,ねこ,0", "dog,いぬ,0" }),
               otherList("特1", { "dog,犬,0" }), yearList("中2", { "bird,とり,0", "dog,犬,0" }) }
        << QStringList { "2:2:中1" };

    // Another list may teach a year-list word again, or its forms, but not with other senses.
    const WordList lie = yearList("中2", { "cat,ねこ,0", "lie,横たわる、うそをつく、うそ,0" });
    // The two "lie" rows each take one sense of the year word. "wind" passes although its year row
    // lacks 巻く: the two rows have no sense in common. In the next case 横たわる is shared, and the
    // extra 寝そべる is reported.
    QTest::newRow("forms agree with the year word")
        << QList<WordList> { otherList("特2",
                                 { "lie - lay - lain,横たわる,0", "lie - lied - lied,うそをつく,0",
                                     "wind - wound - wound,巻く,0" }),
               lie, yearList("中1", { "wind,風,0" }) }
        << QStringList {};
    QTest::newRow("forms with a sense the year word lacks, year list after them")
        << QList<WordList> { otherList("特2", { "lie - lay - lain,横たわる、寝そべる,0" }), lie }
        << QStringList { "0:1:寝そべる" };
    QTest::newRow("same English with a sense the year word lacks") << QList<WordList> { lie,
        otherList("特1", { "cat,ねこ、猫,0" }) } << QStringList { "1:1:猫" };
    QTest::newRow("a verb's forms leading with another sense than the year word")
        << QList<WordList> { yearList("高1", { "lay,置く、横たえる、（卵を）産む,0" }),
               otherList("特2", { "put - put - put,据える,0", "lay - laid - laid,横たえる,0" }) }
        << QStringList { "1:2:first sense \"置く\"" };
    // 涙 is a noun, so the forms are measured against 引き裂く, the first sense that is a verb. The
    // next case leads with 破る and gets a finding.
    QTest::newRow("a verb's forms lead with the first verb sense of a noun")
        << QList<WordList> { yearList("高1", { "tear,涙、引き裂く、破る,0" }),
               otherList("特2", { "tear - tore - torn,引き裂く,0" }) }
        << QStringList {};
    QTest::newRow("a verb's forms leading with the second verb sense of a noun")
        << QList<WordList> { yearList("高1", { "tear,涙、引き裂く、破る,0" }),
               otherList("特2", { "tear - tore - torn,破る,0" }) }
        << QStringList { "1:1:first sense \"引き裂く\"" };
    // The "lied" row stands first and leads with the second sense. It passes because the other row
    // starting with "lie" leads with 横たわる.
    QTest::newRow("one row of two verbs with the same form leads with the first sense")
        << QList<WordList> { otherList("特2",
                                 { "lie - lied - lied,うそをつく,0",
                                     "lie - lay - lain,横たわる,0" }),
               lie }
        << QStringList {};

    // The question must not show its answer.
    QTest::newRow("own English word in the Japanese, case and forms") << QList<WordList> {
        yearList("中1",
            { "excuse,（Excuse me. で）すみません,0", "evening,（Good ＿. で）こんばんは,0",
                "am,（主語が I のとき）～である,0", "a,（a few で）いくつか,0" }),
        otherList("特2", { "deal - dealt - dealt,（dealt with ～）～に対処した,0" }),
        otherList("特1",
            { "at a time,（one at a time などで）一度に,0",
                "prohibit,（＿ A from ～ing）禁止する,0",
                "be used to ~ing,（～ing の形で）慣れている,0",
                "use,（used to ～ で）以前は～したものだ,0", "regard A as B,AをBとみなす,0" })
    } << QStringList { "0:1:\"excuse\"", "1:1:\"dealt\"", "2:1:\"at\"" };

    // One row can break two rules: 襲う、打つ reverses the year word's order and so also leads with
    // another sense. The finding about the order comes first.
    QTest::newRow("senses in another order")
        << QList<WordList> { yearList("高1", { "strike,打つ、襲う,0" }),
               otherList("特2", { "strike - struck - struck,襲う、打つ,0" }) }
        << QStringList { "1:1:order", "1:1:first sense" };
}

void TestListCheck::check()
{
    QFETCH(QList<WordList>, lists);
    QFETCH(QStringList, findings);

    const QList<listcheck::Finding> found = listcheck::check(lists);
    QStringList messages;
    for (const listcheck::Finding &f : found)
        messages << QStringLiteral("%1:%2: %3").arg(f.list).arg(f.line).arg(f.message);
    const QString actual = messages.join(u'\n');
    // The counts must agree before the loop, which uses the positions of found to index findings.
    // A failure prints the findings that did come.
    QVERIFY2(found.size() == findings.size(), qPrintable(actual));
    for (qsizetype i = 0; i < found.size(); ++i) {
        // The expected text must not hold a colon itself, as only the part before it would be
        // compared.
        const QStringList expected = findings[i].split(u':');
        QVERIFY2(found[i].list == expected[0].toInt() && found[i].line == expected[1].toInt()
                && found[i].message.contains(expected[2]),
            qPrintable(actual));
    }
}

// A badLine of 0 stands for success; otherwise it is the bad line's number, counted from 1.
void TestListCheck::decodeLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("badLine");

    QTest::newRow("LF, last LF ends the list")
        << QByteArray("a,b,0\nc,d,0\n") << QStringList { "a,b,0", "c,d,0" } << 0;
    QTest::newRow("no last LF") << QByteArray("a,b,0\nc,d,0") << QStringList { "a,b,0", "c,d,0" }
                                << 0;
    // The literal is broken after the mark because a hex escape takes in every hex digit that
    // follows: in "\xBFa" the letter would become part of the escape.
    QTest::newRow("BOM and CRs dropped")
        << QByteArray("\xEF\xBB\xBF"
                      "a,b,0\r\nc,\xE7\x8C\xAB,0\r\n")
        << QStringList { "a,b,0", QString::fromUtf8("c,猫,0") } << 0;
    QTest::newRow("empty line kept")
        << QByteArray("a,b,0\n\nc,d,0\n") << QStringList { "a,b,0", "", "c,d,0" } << 0;
    // 0x82 is a continuation byte in UTF-8 and cannot begin a character.
    QTest::newRow("not UTF-8 names its line")
        << QByteArray("a,b,0\nc,\x82\xA0,0\n") << QStringList {} << 2;
}

void TestListCheck::decodeLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(int, badLine);

    QStringList decoded;
    int bad = 0;
    QCOMPARE(listcheck::decodeLines(bytes, &decoded, &bad), badLine == 0);
    // After a failure the decoded lines are not looked at; only the reported line number is
    // compared.
    if (badLine == 0)
        QCOMPARE(decoded, lines);
    else
        QCOMPARE(bad, badLine);
}

QTEST_GUILESS_MAIN(TestListCheck)
#include "tst_listcheck.moc"
