#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <chrono>

namespace speech {

// True when text holds at least one Japanese character: kana, kanji, Japanese
// punctuation, or a fullwidth or halfwidth form.
bool isJapaneseText(QStringView text);

// How long speaking text may take before the engine counts as hung.
std::chrono::milliseconds speakingTimeLimit(QStringView text);

} // namespace speech
