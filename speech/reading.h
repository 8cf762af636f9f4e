#pragma once

#include <QString>
#include <QStringView>

namespace speech {

// The text as a speech engine without a kanji dictionary can say it: Japanese words
// become their katakana pronunciation (MeCab), numbers their Japanese reading,
// brackets, tildes and similar marks one pause ("、"), and Latin words stay as they
// are. Full-width letters and digits are read as their plain forms. A text without
// Japanese characters comes back unchanged. Where MeCab or its dictionary is missing,
// words keep their written form.
QString kanaReading(QStringView text);

// The Japanese reading of a decimal number written in ASCII digits, with optional
// thousands commas and one decimal point: "100" ヒャク, "1,000" セン, "3.5" サンテンゴ.
// Leading zeros, and numbers of seventeen digits or more, are read digit by digit.
QString numberReading(QStringView number);

// SSML for speaking text in a Japanese voice: the runs of Latin letters (English
// words in a Japanese text) are marked as English, everything else is escaped.
QString japaneseSsml(QStringView text);

// SSML for speaking text in the voice of one language; the text is escaped.
QString plainSsml(QStringView text);

// Loads MeCab's dictionary now rather than at the first Japanese text. Safe to call
// from any thread.
void prepareReading();

} // namespace speech
