#pragma once

#include "wordtables.h"

#include <QString>
#include <QStringList>

namespace vocab {

// Splits b at commas into v fields after appending ", " twice; element 0 stays empty,
// so the result has v + 1 elements.
QStringList FileCut(int v, const QString &b);

// What a list of more than kMaxRows lines is refused with, in test and display mode.
QString tooManyLines();

// Reads the list file at path into Htango (rows 1..Hmax, columns 1..3; a line of more than
// three fields gives the English up to its first comma, the flag after its last and the
// meaning between, commas and all), turns every correct flag other than "1" into "0",
// rebuilds Htango2, then writes the file back with TangoPut. Throws FileError (tables untouched)
// when the file is missing, unreadable, not valid in its encoding or longer than kMaxRows lines.
void TangoGet(WordTables &tables, const QString &path);

// Writes rows 1..Hmax with a non-empty English field as "English,Japanese,flag" CR LF,
// in the encoding the list was read in. Atomic: on failure the old file stays whole.
// Throws FileError.
void TangoPut(const WordTables &tables, const QString &path);

} // namespace vocab
