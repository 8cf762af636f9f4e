#pragma once

#include <QString>

namespace vocab {

// The four settings kept in the settings file.
struct Settings
{
    bool EJSWFlg = false; // true: English shown, Japanese chosen
    bool TMDFLG = false; // true: test mode, false: display mode
    bool onseiFLG = false; // speech on
    int GTMS = 1; // missed words a test takes first: 1 or 10
};

// The most bytes of the settings file that are read: its line is about 20 bytes long.
constexpr int kSettingsLineBound = 256;

// Reads the first line of path into settings; a missing file (or a folder of that
// name) changes nothing. At most kSettingsLineBound bytes are read: a field that reaches
// past them reads as a wrong value. Throws FileError when the file exists but cannot be
// read.
void EJSWGet(Settings &settings, const QString &path);

// Writes the settings as one line ending in CR LF. Atomic; throws FileError.
void EJSWPut(const Settings &settings, const QString &path);

} // namespace vocab
