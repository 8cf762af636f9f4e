#pragma once

// The rules every shipped word list keeps, as plain functions over the lists' lines (UTF-8
// decoded, one "English,Japanese,flag" a line): listgen runs them in the build, and the
// tests run them on small fixtures.

#include <QList>
#include <QString>
#include <QStringList>

namespace listcheck {

// One list as the check sees it. A year list shares no English word with another year list.
struct WordList
{
    QString name;
    QStringList lines;
    bool year = false;
};

// One broken rule: the list (an index into the lists checked), its line (1-based) and why.
struct Finding
{
    qsizetype list = 0;
    int line = 0;
    QString message;
};

// The senses of a meaning: the parts between "、", without "～", trimmed, empty parts left
// out. A hint in （…） stays part of its sense.
QStringList senses(const QString &japanese);

// Every broken rule of the lists, in list and line order:
//  - a line has exactly three fields, a non-empty English and Japanese text and the flag 0 or 1;
//  - no English and no Japanese text comes twice in a list;
//  - no "、" stands inside a （…） hint, and no sense stands in two different Japanese texts of
//    a list;
//  - no English text stands in two year lists;
//  - a row of another list whose English is a year-list word or its forms ("lie - lay - lain")
//    and that shares a sense with the word's meaning there has no sense that meaning lacks,
//    and keeps the shared senses in their order there;
//  - a year-list word taught again in another list leads with its first sense from the year
//    list in one of its rows there ("lay - laid - laid" leads with lay's first sense); a row
//    leading with a verb (a sense ending in a kana of the u row) leads with the first verb
//    sense ("tear - tore - torn" beside "tear,涙、引き裂く");
//  - no Japanese text shows a word of its own English (case ignored; one-letter words and
//    the "ing" of "~ing" aside): a blank "＿" stands for it ("（＿ me. で）すみません").
QList<Finding> check(const QList<WordList> &lists);

// The lines of a list file as the program reads them: an opening BOM dropped, ended by LF,
// CRs dropped, nothing after a last LF. Returns false, with the 1-based line in *badLine,
// when a line is not UTF-8.
bool decodeLines(QByteArray bytes, QStringList *lines, int *badLine);

} // namespace listcheck
