#pragma once

#include <QByteArray>
#include <QString>

namespace speech {

// Where this system keeps Open JTalk's dictionary: on Linux Debian's
// (open-jtalk-mecab-naist-jdic), on Windows the program's own folder, where the
// installer, which copies no subfolders, takes its files too.
QString installedOpenJTalkDictionary();

// A path as Open JTalk and its MeCab open it: through the C library's narrow names.
// Empty when no narrow name reaches the file.
QByteArray openJTalkPath(const QString &path);

} // namespace speech
