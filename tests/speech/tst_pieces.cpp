// Cutting long runs into pieces that are made and played one after another.
#include "said/pieces.h"

#include <QTest>

using namespace Qt::StringLiterals;
using speech::SpokenPiece;
using speech::SpokenRun;
using speech::Voice;

using Runs = QList<SpokenRun>;
using Pieces = QList<SpokenPiece>;

// Feeds runs of text, each with its voice, to spokenPieces and checks where it cuts them. One test
// compares exact pieces: Qt Test calls spokenPieces_data first, then spokenPieces once for each
// row it added. The other test builds one long text and checks only limits on the pieces' sizes
// and on what is lost between them. No state passes from one row or test to the next.
class TestPieces : public QObject
{
    Q_OBJECT

private slots:
    void spokenPieces_data();
    void spokenPieces();
    void everyPieceIsBounded();
};

void TestPieces::spokenPieces_data()
{
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<Pieces>("pieces");
    const auto en = Voice::English;
    const auto ja = Voice::Japanese;
    QTest::newRow("none") << Runs {} << Pieces {};
    // Every shipped text is at most 45 characters: its runs stay whole.
    QTest::newRow("short runs whole")
        << Runs { { en, u"be willing to"_s }, { ja, u"なになに、進んでなになにする"_s } }
        << Pieces { { en, u"be willing to"_s }, { ja, u"なになに、進んでなになにする"_s } };
    // 59 characters with three commas to cut at, and still one piece: a comma alone causes no cut.
    const QString sixty = u"misunderstand, misunderstood, misunderstood, misunderstand."_s;
    QTest::newRow("60 characters whole") << Runs { { en, sixty } } << Pieces { { en, sixty } };
    // Longer: a short first piece, cut at a sentence's end before a comma.
    QTest::newRow("sentences")
        << Runs { { en,
               u"It was the best of times. It was the worst of times, it was the age of "
               "wisdom."_s } }
        << Pieces { { en, u"It was the best of times."_s },
               { en, u"It was the worst of times, it was the age of wisdom."_s } };
    QTest::newRow("commas") << Runs { { en,
        u"one, two, three, four, five, six, seven, eight, nine, ten, eleven"_s } }
                            << Pieces { { en, u"one, two, three, four, five, six, seven,"_s },
                                   { en, u"eight, nine, ten, eleven"_s } };
    // The first piece has 39 characters; "theta" would have made it 45. The space at the cut goes
    // into neither piece.
    QTest::newRow("spaces") << Runs { { en,
        u"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda"_s } }
                            << Pieces { { en, u"alpha beta gamma delta epsilon zeta eta"_s },
                                   { en, u"theta iota kappa lambda"_s } };
    const QString japanese = u"学習者は単語を声に出して読み、書き留めます。"
                             u"答えはすぐに判定され、次の単語が続きます。"
                             u"間違えた単語は次の試験で先に出ます。"_s;
    // The first cut falls after the 、 at character 15, as the first sentence ends only at 22. The
    // other 46 characters stay whole, and no character is lost.
    QTest::newRow("Japanese") << Runs { { ja, japanese } }
                              << Pieces { { ja, japanese.left(15) }, { ja, japanese.mid(15) } };
    // No place to cut: pieces of a quarter of the length, the rest whole once it fits.
    QTest::newRow("one long word") << Runs { { en, QString(130, u'a') } }
                                   << Pieces { { en, QString(10, u'a') }, { en, QString(25, u'a') },
                                          { en, QString(95, u'a') } };
}

void TestPieces::spokenPieces()
{
    QFETCH(Runs, runs);
    QFETCH(Pieces, pieces);
    const Pieces actual = speech::spokenPieces(runs);
    // Printed on failure to show where the cuts fell. The voice is not in it, so a piece wrong
    // only in its voice prints a text that looks right.
    QStringList said;
    for (const SpokenPiece &piece : actual)
        said << piece.text;
    QVERIFY2(actual == pieces, qPrintable(said.join(u" | ")));
}

void TestPieces::everyPieceIsBounded()
{
    QString text;
    // Starts with a sentence's end, then six words, 45 characters a round: 222 rounds make 9990,
    // and one more "sentence ends. " stops the loop at 10005.
    for (int i = 0; text.size() < 10'000; ++i)
        text += i % 7 ? u"word "_s : u"sentence ends. "_s;
    const Pieces pieces = speech::spokenPieces({ { Voice::English, text } });
    QVERIFY(pieces.first().text.size() <= speech::firstPieceLength);
    qsizetype total = 0;
    for (const SpokenPiece &piece : pieces) {
        QVERIFY(piece.text.size() <= speech::pieceLength);
        // Only the last piece may be shorter, being whatever is left. It is known by its address,
        // so the loop has to go by reference: a copy would never match.
        QVERIFY(piece.text.size() > speech::firstPieceLength / 4 || &piece == &pieces.back());
        total += piece.text.size();
    }
    // Nothing is lost but the spaces at the cuts.
    QVERIFY(total >= text.trimmed().size() - pieces.size());
}

QTEST_GUILESS_MAIN(TestPieces)
#include "tst_pieces.moc"
