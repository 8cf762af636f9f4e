#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace speech {

// The output module of speech-dispatcher that speaks a language: firstChoice where it is
// listed, else the first listed module that has a voice for the language (hasVoice);
// empty when none has one.
QString chosenModule(const QStringList &modules, const QString &firstChoice,
    const std::function<bool(const QString &module)> &hasVoice);

// What a connection must be told before a message, so that module speaks it in language,
// when it was last told lastModule and lastLanguage; empty where nothing changes. A new
// module starts in its own default language, so the language is told again after a
// module switch.
struct SpdSettings
{
    QByteArray module;
    QByteArray language;

    friend bool operator==(const SpdSettings &, const SpdSettings &) = default;
};
SpdSettings settingsToSend(const QString &lastModule, const QString &lastLanguage,
    const QString &module, const QString &language);

} // namespace speech
