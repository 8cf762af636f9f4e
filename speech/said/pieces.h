#pragma once

#include "said/spokenform.h"

#include <QList>
#include <QString>

namespace speech {

// A stretch of speech short enough to be synthesized and played on its own.
struct SpokenPiece
{
    Voice voice = Voice::English;
    QString text;

    friend bool operator==(const SpokenPiece &, const SpokenPiece &) = default;
};

// Runs of up to this many characters are one piece each, as every text of the shipped
// lists is: their sentence melody stays whole.
constexpr qsizetype wholeRunLength = 60;
// A longer run is cut at sentence ends, else at commas and pauses, else at spaces, else
// anywhere: its first piece up to firstPieceLength characters (half that for Japanese,
// whose characters say more), so that it is heard as soon as a short text is, the others
// up to pieceLength, each made while the one before is heard. Where no place to cut is in
// reach (a word of thousands of letters), a piece is cut at a quarter of its length: the
// engine spells such a word out, and even that says several seconds.
constexpr qsizetype firstPieceLength = 40;
constexpr qsizetype pieceLength = 100;

// runs as pieces, in order.
QList<SpokenPiece> spokenPieces(const QList<SpokenRun> &runs);

} // namespace speech
