#pragma once

// Makes the toolkit's own texts Japanese, as the program's are: the standard buttons of
// message boxes (はい, いいえ), the memo's context menu (元に戻す …). Loads Qt's
// qtbase_ja translation from Qt's translations folder; returns false when it is missing
// (the texts stay English). Call once, after the application object exists.
bool installToolkitTranslation();
