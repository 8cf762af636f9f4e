/*
 * Gives the dictionary's fixed folder, and paths in Qt's encoding for file names.
 */
#include "voices/openjtalkfiles.h"

#include <QFile>

namespace speech {

QString installedOpenJTalkDictionary()
{
    return QStringLiteral("/var/lib/mecab/dic/open-jtalk/naist-jdic");
}

QByteArray openJTalkPath(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace speech
