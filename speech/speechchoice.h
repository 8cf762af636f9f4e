#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <chrono>

namespace speech {

// True when text holds at least one Japanese character: kana, kanji, Japanese
// punctuation, or a fullwidth or halfwidth form.
bool isJapaneseText(QStringView text);

// The engines to try, best first. A requested name is tried alone; otherwise
// speech-dispatcher where it is available, else one empty name, which stands for the
// platform's default engine. Empty when no engine is available at all.
QStringList enginesToTry(const QString &requested, const QStringList &available);

// How long speaking text may take before the engine counts as hung.
std::chrono::milliseconds speakingTimeLimit(QStringView text);

} // namespace speech
