#include "said/pieces.h"

#include <QStringView>

namespace speech {

namespace {

// How good a place to cut after character c is: 3 a sentence's end, 2 a comma or pause,
// 1 a space, 0 none.
int cutRank(QChar c)
{
    if (QStringView(u".?!。？！").contains(c))
        return 3;
    if (QStringView(u",;:、，；：").contains(c))
        return 2;
    return c.isSpace() ? 1 : 0;
}

// The length of the piece at the start of text, at most limit: up to the best place to cut
// within the limit (a sentence's end before a comma, a comma before a space), the later
// of two equally good ones; at a quarter of the limit where there is none.
qsizetype pieceEnd(QStringView text, qsizetype limit)
{
    if (text.size() <= limit)
        return text.size();
    qsizetype best = limit / 4;
    int bestRank = 0;
    // A cut at a comma or space in the first quarter would make a piece too short to be
    // worth its start.
    for (qsizetype i = limit; i > limit / 4; --i) {
        const int rank = cutRank(text[i - 1]);
        if (rank > bestRank) {
            best = i;
            bestRank = rank;
            if (rank == 3)
                break;
        }
    }
    return best;
}

} // namespace

QList<SpokenPiece> spokenPieces(const QList<SpokenRun> &runs)
{
    QList<SpokenPiece> pieces;
    for (const SpokenRun &run : runs) {
        if (run.text.size() <= wholeRunLength) {
            pieces.append({ run.voice, run.text });
            continue;
        }
        QStringView rest(run.text);
        while (!rest.isEmpty()) {
            const qsizetype first
                = run.voice == Voice::Japanese ? firstPieceLength / 2 : firstPieceLength;
            const qsizetype limit = pieces.isEmpty() ? first : pieceLength;
            const qsizetype end = pieceEnd(rest, limit);
            const QString piece = rest.left(end).trimmed().toString();
            if (!piece.isEmpty())
                pieces.append({ run.voice, piece });
            rest = rest.mid(end);
        }
    }
    return pieces;
}

} // namespace speech
