#pragma once

#include "settingsfile.h"
#include "wordtables.h"

#include <QString>

// The variables every handler of the main window and the settings dialog shares.
// The four stored settings (EJSWFlg, TMDFLG, onseiFLG, GTMS) come from vocab::Settings.
struct ProgramState : vocab::Settings
{
    QString DrtPath; // program folder with a trailing separator
    QString Filename; // current list name, without folder or extension
    int setteiFlg = 0; // what the settings dialog changed last: 0, 1 direction, 2 mode
    int stateFlg = 0; // 0 test mode, 3 display prompt, 5 a list shown for display
    bool TeststFLG = false;
    bool memo1changed = false;
    int TK = 0; // question on screen, 1..10
    int RH = 0; // rotation of the current question's choices
    int HTrue = 0;
    int HFalse = 0;
    QString seigoFLG; // "〇" or "×": the current word's stored mark
    int YN = 0; // answer of the last yes/no box (6 or 7)
    int index = 0; // search position in the memo text, from 1; 0 when nothing found
    vocab::FileEncoding memoEncoding = vocab::FileEncoding::CodePage;
    // Digest of the list file's bytes as display mode last loaded or saved them.
    QByteArray memoDigest;
};

// The one shared instance of the program state and the word tables.
struct Program
{
    ProgramState state;
    vocab::WordTables tables;
};
