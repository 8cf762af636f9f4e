// Pasting with nothing on the clipboard, on a real X server (Xvfb, started for this test)
// where no program owns CLIPBOARD or PRIMARY: the window system then hands over an empty
// source, which the offscreen platform never does.
#include "harness.h"
#include "settingsdriver.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Ctrl+V, Shift+Insert and a middle click into a widget (the memo's viewport for a click).
void pasteEveryWay(QWidget *widget, QWidget *clickTarget)
{
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::mouseClick(clickTarget, Qt::MiddleButton, {}, QPoint(10, 10));
}

// Shows the window on the X server and waits for its first activation.
TForm1 &startOnX(Harness &h)
{
    TForm1 &w = h.create();
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        qWarning("the main window was not activated");
    return w;
}

} // namespace

class TestClipboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pasteOfNothingInTestMode();
    void pasteOfNothingKeepsDisplayEdits();
};

void TestClipboard::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(
        QGuiApplication::platformName() == u"xcb", qPrintable(QGuiApplication::platformName()));
    // Nothing of this process's own on either clipboard.
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
}

void TestClipboard::pasteOfNothingInTestMode()
{
    Harness h;
    h.writeList(TForm1::listNames[0], Harness::words(12));
    TForm1 &w = startOnX(h);
    QCOMPARE(w.Label1->text(), TForm1::testPrompt);

    pasteEveryWay(w.Memo1, w.Memo1->viewport());
    pasteEveryWay(w.Edit1, w.Edit1);
    QCOMPARE(w.Memo1->text(), QString());
    QCOMPARE(w.Edit1->text(), QString());

    // A test under way: the question and its choices stay as they were.
    w.Button1->click();
    QVERIFY(h.state().TeststFLG);
    const QString choices = w.Memo1->text();
    pasteEveryWay(w.Memo1, w.Memo1->viewport());
    pasteEveryWay(w.Edit1, w.Edit1);
    QCOMPARE(w.Memo1->text(), choices);
    QCOMPARE(h.state().TK, 1);
}

void TestClipboard::pasteOfNothingKeepsDisplayEdits()
{
    Harness h;
    h.writeList(TForm1::listNames[0], { QStringLiteral("apple,りんご,1") });
    TForm1 &w = startOnX(h);
    pressInSettings(w, &TForm2::Button3);
    w.Button1->click();
    QCOMPARE(h.state().stateFlg, 5);
    w.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.Memo1, QStringLiteral("melon,m,0"));
    QTest::keyClicks(w.Edit1, QStringLiteral("ap"));
    const QString edited = w.Memo1->text();

    pasteEveryWay(w.Memo1, w.Memo1->viewport());
    pasteEveryWay(w.Edit1, w.Edit1);

    QCOMPARE(w.Memo1->text(), edited);
    QVERIFY(edited.endsWith(QStringLiteral("melon,m,0")));
    QVERIFY(h.state().memo1changed);
    QCOMPARE(w.Edit1->text(), QStringLiteral("ap"));
}

// Runs the tests on an X server of their own, started here with a display number of its
// choosing; skipped where Xvfb is not installed.
int main(int argc, char *argv[])
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        qWarning("Xvfb is not installed: the clipboard tests did not run");
        return 0;
    }
    QTemporaryFile displayFile;
    if (!displayFile.open())
        return 1;
    QProcess server;
    // -displayfd writes the number chosen to the descriptor given: the open file's. The
    // server ends with this test, even when a fault ends the test.
    server.setChildProcessModifier([fd = displayFile.handle()] {
        ::dup2(fd, 3);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    server.start(xvfb,
        { QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-screen"),
            QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp") });
    QByteArray display;
    for (int i = 0; i < 400 && !display.endsWith('\n'); ++i) {
        QThread::msleep(50);
        QFile written(displayFile.fileName());
        if (written.open(QIODevice::ReadOnly))
            display = written.readAll();
    }
    if (!display.endsWith('\n')) {
        qWarning("Xvfb did not start");
        return 1;
    }
    qputenv("DISPLAY", ":" + display.trimmed());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 0;
    {
        QApplication app(argc, argv);
        TestClipboard test;
        result = QTest::qExec(&test, argc, argv);
    }
    server.terminate();
    server.waitForFinished();
    return result;
}

#include "tst_clipboard.moc"
