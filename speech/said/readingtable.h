#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

namespace speech {

// One line of the reading table: the reviewed reading of a Japanese text, and the text
// to give a dictionary engine (Open JTalk) for it. That text is chosen offline, by
// comparing the engine's analysis with the reading; empty where none was chosen, and
// the reading itself in hiragana is given then.
struct TabledReading
{
    QString reading;
    QString engineText;

    friend bool operator==(const TabledReading &, const TabledReading &) = default;
};

// The lines of a reading table ("TEXT<TAB>READING[<TAB>ENGINE TEXT]", "#" comments),
// by text. Lines without a reading are left out.
QHash<QString, TabledReading> parseReadingTable(const QByteArray &tsv);

// The reviewed reading of a text of the shipped lists or a fixed prompt, from the
// table built into the program; nothing for other text. Safe from any thread.
std::optional<TabledReading> tabledReading(QStringView text);

// Katakana turned into hiragana; everything else stays.
QString toHiragana(QStringView text);

} // namespace speech
