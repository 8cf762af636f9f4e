#pragma once

// On Windows, points Qt at the platform plugin (qwindows.dll) in the program's own folder:
// the program folder is flat, since the installer copies only its files, never subfolders.
// Does nothing elsewhere, or when QT_QPA_PLATFORM_PLUGIN_PATH is set. Call before the
// application object is made.
void usePlatformPluginBesideProgram();
