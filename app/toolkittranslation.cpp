#include "toolkittranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installToolkitTranslation()
{
    // Whatever the user's locale: every text of the program is Japanese.
    // Qt's own folder where Qt is installed; beside the program where the program folder
    // carries its own Qt (on Windows, a folder without subfolders).
    auto *translator = new QTranslator(QCoreApplication::instance());
    for (const QString &folder : { QLibraryInfo::path(QLibraryInfo::TranslationsPath),
             QCoreApplication::applicationDirPath() }) {
        if (translator->load(QStringLiteral("qtbase_ja"), folder)
            && QCoreApplication::installTranslator(translator))
            return true;
    }
    delete translator;
    return false;
}
