/*
 * Chooses an output module and works out which settings to send; the caller remembers what was
 * last sent.
 */
#include "spdmodules.h"

namespace speech {

QString chosenModule(const QStringList &modules, const QString &firstChoice,
    const std::function<bool(const QString &module)> &hasVoice)
{
    // Being listed is enough: hasVoice is not asked here.
    if (modules.contains(firstChoice))
        return firstChoice;
    for (const QString &module : modules) {
        if (hasVoice(module))
            return module;
    }
    return {};
}

SpdSettings settingsToSend(const QString &lastModule, const QString &lastLanguage,
    const QString &module, const QString &language)
{
    SpdSettings settings;
    // A new connection starts with lastModule empty, so module and language both go out.
    if (module != lastModule)
        settings.module = module.toUtf8();
    if (language != lastLanguage || !settings.module.isEmpty())
        settings.language = language.toUtf8();
    return settings;
}

} // namespace speech
