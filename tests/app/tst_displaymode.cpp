#include "filefixture.h"
#include "harness.h"
#include "settingsdriver.h"

#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardPaths>

namespace {

const QString listA = QStringLiteral("中学1年");
const QString listB = QStringLiteral("中学2年");

// Starts the window, switches to display mode through the settings dialog and shows
// listA, whose file holds `bytes`.
TForm1 &showList(Harness &h, const QByteArray &bytes)
{
    h.writeFile(listA + ".dat", bytes);
    TForm1 &w = h.start();
    pressInSettings(w, &TForm2::Button3);
    w.Button1->click();
    h.ui.log.clear();
    return w;
}

void click(QLabel *label)
{
    QTest::mouseClick(label, Qt::LeftButton);
}

// The memo's selection as the text it selects.
QString selected(const TForm1 &w)
{
    return w.Memo1->textCursor().selectedText();
}

} // namespace

class TestDisplayMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void sortReplacesTheText_data();
    void sortReplacesTheText();
    void searchWalksTheMatches();
    void searchStartsAgainAtTheFirstCharacter();
    void doubleClickSearchesOnce();
    void searchPositionOutlivesListsAndEdits();
    void searchNeedsAText();
    void clickInTheMemoJudgesNothing();
    void saveGivesBackTheLoadedBytes_data();
    void saveGivesBackTheLoadedBytes();
    void saveThatWouldLoseCharacters_data();
    void saveThatWouldLoseCharacters();
    void pastedNulIsNeverWritten_data();
    void pastedNulIsNeverWritten();
    void failedSaveKeepsTheOldFile();
    void wholeRound();
};

void TestDisplayMode::sortReplacesTheText_data()
{
    QTest::addColumn<QLocale>("locale"); // the user's
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("sorted");
    QTest::addColumn<bool>("changed");
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("empty list") << en << QByteArray() << QString() << false;
    QTest::newRow("one line, no break") << en << QByteArray("b,x,0") << "b,x,0\r\n" << true;
    QTest::newRow("sorted already")
        << en << QByteArray("a,x,0\r\nb,x,0\r\n") << "a,x,0\r\nb,x,0\r\n"
        << false;
    QTest::newRow("case ignored, empty lines first")
        << en << QByteArray("cherry\r\n\r\nBanana\r\napple\r\n\r\n")
        << "\r\n\r\napple\r\nBanana\r\ncherry\r\n"
        << true;
    // Katakana beside hiragana as a Japanese dictionary has them, not after them.
    QTest::newRow("Japanese dictionary order")
        << QLocale(QLocale::Japanese, QLocale::Japan)
        << cp932(QStringLiteral("漢字\r\nかめ\r\nアヒル\r\napple\r\n"))
        << QStringLiteral("apple\r\nアヒル\r\nかめ\r\n漢字\r\n") << true;
}

void TestDisplayMode::sortReplacesTheText()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, file);
    QFETCH(QString, sorted);
    QFETCH(bool, changed);
    const QLocale before;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    Harness h;
    TForm1 &w = showList(h, file);
    w.Edit1->setFocus();

    click(w.Label5);

    QCOMPARE(w.Memo1->text(), sorted);
    QCOMPARE(h.state().memo1changed, changed);
    QCOMPARE(w.focusWidget(), w.Memo1);
    QCOMPARE(h.readFile(listA + ".dat"), file); // nothing written
    QVERIFY(h.ui.entries("info").isEmpty());
}

void TestDisplayMode::searchWalksTheMatches()
{
    Harness h;
    // "ab" at positions 5 and 20 of the memo text (from 1, CR LF counted).
    TForm1 &w = showList(h, "xxxxab\r\nyyyyyyyyyyyab\r\naaa");
    QTest::keyClicks(w.Edit1, QStringLiteral("ab"));

    click(w.label6);
    QCOMPARE(h.state().index, 5);
    QCOMPARE(selected(w), QStringLiteral("ab"));
    QCOMPARE(w.Memo1->textCursor().selectionStart(), 4);
    QCOMPARE(w.focusWidget(), w.Memo1);
    click(w.label6);
    QCOMPARE(h.state().index, 20);
    QCOMPARE(w.Memo1->textCursor().selectionStart(), 18); // one character per break

    h.ui.answers = { UiPorts::Yes };
    click(w.label6);
    QCOMPARE(
        h.ui.entries("ask"), QStringList { "ask 文字列が見つかりません。最初から検索しますか？" });
    QCOMPARE(h.state().index, 5);

    // Overlapping matches: the one at the first "a", then the one at the second.
    w.Edit1->setText(QStringLiteral("aa"));
    click(w.label6);
    QCOMPARE(h.state().index, 24);
    QCOMPARE(w.Memo1->textCursor().selectionStart(), 21);
    click(w.label6);
    QCOMPARE(h.state().index, 25);

    // No leaves the position at 0; the next click starts at the top without asking.
    h.ui.answers = { UiPorts::No };
    click(w.label6);
    QCOMPARE(h.state().index, 0);
    QCOMPARE(h.ui.entries("ask").size(), 2);
    click(w.label6);
    QCOMPARE(h.state().index, 24);
    QCOMPARE(h.ui.entries("ask").size(), 2);

    // A text that is nowhere: asked again after every Yes, until No.
    w.Edit1->setText(QStringLiteral("zz"));
    h.ui.answers = { UiPorts::Yes, UiPorts::Yes, UiPorts::No };
    click(w.label6);
    QCOMPARE(h.ui.entries("ask").size(), 5);
    QCOMPARE(h.state().index, 0);
}

// Found again from the top, a match at the very first character is selected.
void TestDisplayMode::searchStartsAgainAtTheFirstCharacter()
{
    Harness h;
    TForm1 &w = showList(h, "abc\r\nx\r\n");
    QTest::keyClicks(w.Edit1, QStringLiteral("abc"));
    click(w.label6);
    QCOMPARE(h.state().index, 1);

    h.ui.answers = { UiPorts::Yes, UiPorts::No };
    click(w.label6);
    QCOMPARE(h.ui.entries("ask").size(), 1);
    QCOMPARE(h.state().index, 1);
    QCOMPARE(w.Memo1->textCursor().selectionStart(), 0);
    QCOMPARE(selected(w), QStringLiteral("abc"));
}

// A double-click is one click and a second press: it searches once, so the first match
// from the top is not passed over.
void TestDisplayMode::doubleClickSearchesOnce()
{
    Harness h;
    TForm1 &w = showList(h, "abc abc abc\r\n");
    QTest::keyClicks(w.Edit1, QStringLiteral("abc"));

    const QPoint inside = w.label6->mapTo(&w, w.label6->rect().center());
    QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {}, inside);
    QCOMPARE(h.state().index, 1);
    QCOMPARE(w.Memo1->textCursor().selectionStart(), 0);

    // A press that began elsewhere and ends over the label is no click on it.
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, w.Label5->mapTo(&w, QPoint(2, 2)));
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, inside);
    QCOMPARE(h.state().index, 1);
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, inside);
    QCOMPARE(h.state().index, 5);
}

void TestDisplayMode::searchPositionOutlivesListsAndEdits()
{
    Harness h;
    h.writeList(listB, { "ab", "ab ab", "ab" });
    TForm1 &w = showList(h, "--ab ab\r\n");
    QTest::keyClicks(w.Edit1, QStringLiteral("ab"));
    click(w.label6);
    QCOMPARE(h.state().index, 3);

    // Another list: the search goes on after position 3 of the new text.
    w.Button2->click();
    click(w.label6);
    QCOMPARE(h.state().index, 5);

    // An edit before the match and a new search text: still on from position 5.
    QTextCursor start(w.Memo1->document());
    start.insertText(QStringLiteral("ab"));
    w.Edit1->setText(QStringLiteral("b"));
    click(w.label6);
    QCOMPARE(h.state().index, 8);
    QCOMPARE(w.Memo1->text(), QStringLiteral("abab\r\nab ab\r\nab\r\n"));
}

void TestDisplayMode::searchNeedsAText()
{
    Harness h;
    TForm1 &w = showList(h, "ab\r\n");
    h.state().index = 1;
    click(w.label6);
    QCOMPARE(h.ui.entries("info"), QStringList { "info Editに検索文字列を入れてください" });
    QCOMPARE(h.state().index, 1);
    QVERIFY(h.ui.entries("ask").isEmpty());
}

// After a finished test the question rows are still there; in display mode a click on a
// line of the memo only places the cursor all the same.
void TestDisplayMode::clickInTheMemoJudgesNothing()
{
    Harness h;
    TForm1 &w = h.startTest();
    h.answerRight(10);
    QVERIFY(pressInSettings(w, &TForm2::Button3));
    w.Button1->click();
    const QString shown = w.Memo1->text();
    const int right = h.state().HTrue;
    h.ui.log.clear();

    QTest::mouseClick(w.Memo1->viewport(), Qt::LeftButton, {}, QPoint(30, h.lineY(2)));

    QCOMPARE(w.Memo1->text(), shown);
    QCOMPARE(w.Memo1->textCursor().blockNumber(), 1);
    QVERIFY(!h.state().memo1changed);
    QCOMPARE(h.state().HTrue, right);
    QVERIFY(h.ui.log.isEmpty());
}

void TestDisplayMode::saveGivesBackTheLoadedBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");
    const QString text = QStringLiteral("apple,りんご,1\r\nBanana,ﾊﾞﾅﾅ,0\r\nend,終,0");
    const QString mixed = QStringLiteral("apple,りんご,1\nBanana,ﾊﾞﾅﾅ,0\rend,終,0");
    QTest::newRow("code page, CR LF") << cp932(text) << cp932(text);
    QTest::newRow("code page, LF and CR") << cp932(mixed) << cp932(text);
    const QString wide = text + QStringLiteral("\r\n𠮷,한,0\r\n");
    const QString wideMixed = mixed + QStringLiteral("\n𠮷,한,0\r\n");
    QTest::newRow("UTF-8") << "\xEF\xBB\xBF" + utf8(wideMixed) << "\xEF\xBB\xBF" + utf8(wide);
    QTest::newRow("UTF-16 LE") << "\xFF\xFE" + utf16(wideMixed, QStringConverter::Utf16LE)
                               << "\xFF\xFE" + utf16(wide, QStringConverter::Utf16LE);
    QTest::newRow("UTF-16 BE") << "\xFE\xFF" + utf16(wideMixed, QStringConverter::Utf16BE)
                               << "\xFE\xFF" + utf16(wide, QStringConverter::Utf16BE);
}

void TestDisplayMode::saveGivesBackTheLoadedBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    Harness h;
    TForm1 &w = showList(h, file);
    QTest::keyClicks(w.Memo1, QStringLiteral("x")); // an edit, taken back
    QTest::keyClick(w.Memo1, Qt::Key_Backspace);
    QVERIFY(h.state().memo1changed);

    click(w.Label4);

    QCOMPARE(h.readFile(listA + ".dat"), saved);
    QVERIFY(!h.state().memo1changed);
    QCOMPARE(h.ui.entries("info"), QStringList { "info 保存しました。" });
    QVERIFY(h.ui.entries("ask").isEmpty());
}

void TestDisplayMode::saveThatWouldLoseCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("accented letter") << "café";
    QTest::newRow("hangul") << "한";
    QTest::newRow("outside the BMP") << "𠮷";
}

void TestDisplayMode::saveThatWouldLoseCharacters()
{
    QFETCH(QString, typed);
    Harness h;
    const QByteArray before = cp932(QStringLiteral("apple,りんご,1\r\n"));
    TForm1 &w = showList(h, before);
    w.Memo1->moveCursor(QTextCursor::End);
    w.Memo1->insertPlainText(typed); // typed or pasted

    h.ui.answers = { UiPorts::No };
    click(w.Label4);
    QCOMPARE(h.ui.entries("ask"),
        QStringList { "ask 保存できない文字は ? に置き換わります。保存しますか" });
    QCOMPARE(h.readFile(listA + ".dat"), before);
    QVERIFY(h.state().memo1changed);
    QVERIFY(h.ui.entries("info").isEmpty());

    h.ui.answers = { UiPorts::Yes };
    click(w.Label4);
    QVERIFY(h.readFile(listA + ".dat").endsWith('?'));
    // The memo shows what the file now holds.
    QCOMPARE(w.Memo1->text(), vocab::decodeCodePage(h.readFile(listA + ".dat"), {}));
    QVERIFY(!h.state().memo1changed);
    QCOMPARE(h.ui.entries("info"), QStringList { "info 保存しました。" });

    // A UTF-8 list stores every character: no question.
    Harness u;
    TForm1 &v = showList(u,
        "\xEF\xBB\xBF"
        "apple\r\n");
    v.Memo1->moveCursor(QTextCursor::End);
    v.Memo1->insertPlainText(typed);
    click(v.Label4);
    QVERIFY(u.ui.entries("ask").isEmpty());
    QCOMPARE(u.readFile(listA + ".dat"), "\xEF\xBB\xBF" + utf8("apple\r\n" + typed));
}

void TestDisplayMode::pastedNulIsNeverWritten_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("code page") << QByteArray("apple\r\n") << QByteArray("apple\r\na?b");
    QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBF"
                                         "apple\r\n")
                           << QByteArray("\xEF\xBB\xBF"
                                         "apple\r\na?b");
    QTest::newRow("UTF-16 LE") << "\xFF\xFE" + utf16("apple\r\n", QStringConverter::Utf16LE)
                               << "\xFF\xFE" + utf16("apple\r\na?b", QStringConverter::Utf16LE);
}

// A NUL pasted into the memo is saved as "?" after the question, so that the list can
// still be loaded in both modes.
void TestDisplayMode::pastedNulIsNeverWritten()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    Harness h;
    TForm1 &w = showList(h, file);
    w.Memo1->moveCursor(QTextCursor::End);
    w.Memo1->insertPlainText(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"));

    h.ui.answers = { UiPorts::Yes };
    click(w.Label4);
    QCOMPARE(h.ui.entries("ask"),
        QStringList { "ask 保存できない文字は ? に置き換わります。保存しますか" });
    QCOMPARE(h.readFile(listA + ".dat"), saved);
    QCOMPARE(w.Memo1->text(), QStringLiteral("apple\r\na?b"));
    QVERIFY(!h.state().memo1changed);

    w.Button1->click(); // loads again without an error
    QCOMPARE(w.Memo1->text(), QStringLiteral("apple\r\na?b"));
    QVERIFY(h.ui.entries("error").isEmpty());
}

void TestDisplayMode::failedSaveKeepsTheOldFile()
{
    Harness h;
    const QByteArray before = cp932(QStringLiteral("apple,りんご,1\r\n"));
    TForm1 &w = showList(h, before);
    QTest::keyClicks(w.Memo1, QStringLiteral("a longer text than the limit lets through"));
    {
        const FileSizeLimit limit(8);
        click(w.Label4);
    }
    QCOMPARE(h.ui.entries("error").size(), 1);
    QVERIFY2(h.ui.entries("error")[0].contains(listA + ".dat"), qPrintable(h.ui.log.join('\n')));
    QCOMPARE(h.readFile(listA + ".dat"), before);
    QVERIFY(h.state().memo1changed);
    QVERIFY(h.ui.entries("info").isEmpty());
}

// As a learner does it: display mode, two lists, an edit, sort, search, save, back to
// test mode and a test on the saved list.
void TestDisplayMode::wholeRound()
{
    Harness h;
    h.writeList(listA, Harness::words(3));
    QStringList wordsB = Harness::words(11, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 });
    std::reverse(wordsB.begin(), wordsB.end());
    h.writeList(listB, wordsB);
    TForm1 &w = h.start();

    QVERIFY(pressInSettings(w, &TForm2::Button3));
    QVERIFY(!w.Label4->isVisible());
    QTest::keyClicks(w.Edit1, QStringLiteral("a"));
    QCOMPARE(h.state().Filename, listA);
    QVERIFY(w.Label4->isVisible() && w.Label5->isVisible() && w.label6->isVisible());
    w.Button2->click();
    QCOMPARE(h.state().Filename, listB);
    QCOMPARE(w.Label3->text(), listB);

    // Word 12 added at the top, then the list sorted.
    w.Memo1->moveCursor(QTextCursor::Start);
    w.Memo1->insertPlainText(QStringLiteral("word12,意味12,0\n"));
    click(w.Label5);
    QCOMPARE(w.Memo1->line(0), QStringLiteral("word01,意味01,0"));
    QCOMPARE(w.Memo1->line(11), QStringLiteral("word12,意味12,0"));

    QCOMPARE(w.Memo1->verticalScrollBar()->value(), 0);
    QTest::keyClicks(w.Edit1, QStringLiteral("word12"));
    click(w.label6);
    QCOMPARE(selected(w), QStringLiteral("word12"));
    // The last line is below the memo's view: the search scrolls it into sight.
    QVERIFY(w.Memo1->verticalScrollBar()->value() > 0);
    QVERIFY(w.Memo1->viewport()->rect().contains(w.Memo1->cursorRect()));

    // Closing with unsaved edits asks first.
    h.ui.answers = { UiPorts::No };
    QVERIFY(!w.close());
    QCOMPARE(h.ui.entries("ask"), QStringList { "ask 文書は保存されていません。終了しますか" });

    click(w.Label4);
    QVERIFY(!h.state().memo1changed);
    QVERIFY(pressInSettings(w, &TForm2::Button3));
    QCOMPARE(h.ui.entries("ask").size(), 1); // saved: nothing to ask
    QCOMPARE(w.Label3->text(), listB + QStringLiteral(" 0/10"));

    w.Button2->click();
    QVERIFY(h.state().TeststFLG);
    QCOMPARE(h.tables().Hmax, 12);
    h.answerRight(10);
    const QStringList rows
        = vocab::decodeCodePage(h.readFile(listB + ".dat"), {}).split(QStringLiteral("\r\n"));
    QCOMPARE(rows.size(), 13);
    QCOMPARE(rows[11], QStringLiteral("word12,意味12,") + h.tables().Htango(12, 3));
    QCOMPARE(rows.join("").count(QStringLiteral(",1")), 10);
    QVERIFY(w.close()); // test mode: no question
}

QTEST_MAIN(TestDisplayMode)
#include "tst_displaymode.moc"
