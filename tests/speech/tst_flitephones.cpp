// What flite's English voice makes of the texts as the program words them: the phones
// of each word, from the voice's own segment relation.
#include "said/spokenform.h"
#include "voices/fliteengine.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

speech::FliteEngine &voice()
{
    static speech::FliteEngine engine;
    return engine;
}

// The phones of the words of text that the voice spells name, one entry a word.
QStringList phonesOf(const QString &text, const QString &name)
{
    QStringList found;
    for (const auto &said : voice().saidWords(text)) {
        if (said.word == name)
            found << said.phones.join(u' ');
    }
    return found;
}

} // namespace

class TestFlitePhones : public QObject
{
    Q_OBJECT

private slots:
    void placeholderAIsTheLetter_data();
    void placeholderAIsTheLetter();
    void articleStaysTheArticle();
    void numbers_data();
    void numbers();
};

void TestFlitePhones::placeholderAIsTheLetter_data()
{
    QTest::addColumn<QString>("text");
    // Every English pattern of the shipped lists with the placeholder A.
    static const QRegularExpression placeholder(u"(^|[ (])A($|[ /,)])"_s);
    QFile list(QStringLiteral(VOKARU_DATA_DIR "/特別1.txt"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    int rows = 0;
    for (const QString &line : QString::fromUtf8(list.readAll()).split(u'\n')) {
        const QString english = line.section(u',', 0, 0);
        if (english.contains(placeholder)) {
            QTest::newRow(qPrintable(english)) << english;
            ++rows;
        }
    }
    QVERIFY2(rows >= 20, qPrintable(QString::number(rows)));
}

void TestFlitePhones::placeholderAIsTheLetter()
{
    QFETCH(QString, text);
    // As written, the voice takes the A for the article: "uh".
    QCOMPARE(phonesOf(text, u"a"_s), QStringList { u"ax"_s });
    // As the program words it, it is the letter, "ay" as in "day".
    const QString said = speech::spokenEnglish(text);
    QVERIFY2(phonesOf(said, u"a"_s).isEmpty(), qPrintable(said));
    QCOMPARE(phonesOf(said, u"ay"_s), QStringList { u"ey"_s });
}

void TestFlitePhones::articleStaysTheArticle()
{
    QCOMPARE(
        phonesOf(speech::spokenEnglish(u"A lot of people"_s), u"a"_s), QStringList { u"ax"_s });
}

void TestFlitePhones::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("phones"); // of the whole text, words apart
    QTest::newRow("thousand") << u"1,000"_s << u"w ah n | th aw z ax n d"_s;
    QTest::newRow("ten thousand") << u"10,000 yen"_s << u"t eh n | th aw z ax n d | y eh n"_s;
    QTest::newRow("half") << u"1/2"_s << u"ax | hh ae f"_s;
    QTest::newRow("three fourths") << u"3/4"_s << u"th r iy | f ao r th | s"_s;
}

void TestFlitePhones::numbers()
{
    QFETCH(QString, text);
    QFETCH(QString, phones);
    QStringList words;
    for (const auto &said : voice().saidWords(speech::spokenEnglish(text)))
        words << said.phones.join(u' ');
    QCOMPARE(words.join(u" | "_s), phones);
}

QTEST_GUILESS_MAIN(TestFlitePhones)
#include "tst_flitephones.moc"
