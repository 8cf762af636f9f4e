#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The list viewer's sort, free of widgets.
namespace viewer {

// The lines of text. A line ends at CR LF, a lone CR or a lone LF; a break at the very end
// starts no further line, and empty lines inside the text stay. An empty text has no lines.
QStringList splitLines(const QString &text);

// How many lines splitLines finds in text, without making them.
qsizetype lineCount(QStringView text);

// The lines of text in the dictionary order of locale (Japanese order for the C locale,
// which has none), case ignored, empty lines first, each followed by CR LF (the last one
// too). Lines that compare equal keep no fixed order.
QString sortedText(const QString &text, const QLocale &locale);

} // namespace viewer
