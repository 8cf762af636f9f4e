#pragma once

#include "fakes.h"
#include "memo.h"
#include "programstate.h"
#include "scriptedrandom.h"
#include "textcodec.h"
#include "tform1.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <memory>

// A program folder in a temporary directory and a main window over it, with the
// pauses, boxes, speech and randomness replaced.
class Harness
{
public:
    QString path(const QString &name) const { return dir.filePath(name); }

    // Writes a list file as the program stores it: code page, CR LF.
    void writeList(const QString &name, const QStringList &lines)
    {
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += vocab::encodeCodePage(line) + "\r\n";
        writeFile(name + QStringLiteral(".dat"), bytes);
    }
    // n words "word01,意味01,<flag>"; the rows in `missed` have flag 0, the rest 1.
    static QStringList words(int n, const QList<int> &missed = {})
    {
        QStringList lines;
        for (int r = 1; r <= n; ++r)
            lines << QStringLiteral("word%1,意味%1,%2")
                         .arg(r, 2, 10, QLatin1Char('0'))
                         .arg(missed.contains(r) ? 0 : 1);
        return lines;
    }
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray readFile(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TForm1 &create()
    {
        form = std::make_unique<TForm1>(
            dir.path(), *program, Seams { ui, realSpeaker ? *realSpeaker : speaker, random });
        return *form;
    }
    // Creates the window, shows it and waits for its first activation.
    TForm1 &start()
    {
        create();
        form->show();
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the main window was not activated");
        return *form;
    }

    // Starts a test on a list of twelve words (or `lines`) by its grade button.
    TForm1 &startTest(const QStringList &lines = words(12))
    {
        writeList(TForm1::listNames[0], lines);
        start();
        form->Button1->click();
        return *form;
    }
    // Answers the next `count` questions right by typing their line.
    void answerRight(int count)
    {
        for (int q = 0; q < count; ++q)
            QTest::keyClicks(form->Edit1, QString::number(rightLine()));
    }

    ProgramState &state() { return program->state; }
    vocab::WordTables &tables() { return program->tables; }

    // The line (1..4) of the right answer to the question on screen.
    int rightLine() const
    {
        const auto &t = program->tables;
        const int r = t.Htest[program->state.TK][1];
        const QString right = t.Htango(r, program->state.EJSWFlg ? 2 : 1);
        for (int n = 0; n < 4; ++n)
            if (form->Memo1->line(n) == right)
                return n + 1;
        return 0;
    }
    int wrongLine() const { return rightLine() % 4 + 1; }

    // The vertical middle of memo line n (from 1), from the memo's layout.
    int lineY(int n) const
    {
        const QTextCursor cursor(form->Memo1->document()->findBlockByNumber(n - 1));
        return form->Memo1->cursorRect(cursor).center().y();
    }

    QTemporaryDir dir;
    FakeUi ui;
    FakeSpeaker speaker { ui.log };
    speech::Speaker *realSpeaker = nullptr; // spoken through instead of speaker when set
    ScriptedRandom random;
    std::unique_ptr<Program> program = std::make_unique<Program>();
    std::unique_ptr<TForm1> form;
};
