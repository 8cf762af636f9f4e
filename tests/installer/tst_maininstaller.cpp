/*
 * Drives the installer's TForm1 window as a user would, typing a target and clicking Install or
 * Close, then checks the copied files and the launcher on the desktop. initTestCase points HOME at
 * a temporary folder before the desktop path is asked for, and init clears that desktop before
 * each test. The install tests fill a source folder with makeSource, give the form a recorder in
 * place of its error box and go through runInstall; where success is expected, verifyInstalled
 * compares the result with the source. The recorder fills errors, which tells a reported failure
 * from a silent one.
 */
#include "maininstaller.h"
#include "testfiles.h"
#include "unprivileged.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace testfiles;

namespace {

// One call of the form's error box, kept so that a test can look at it afterwards.
struct ShownError
{
    QString caption;
    QString text;
};

constexpr QFile::Permissions kRunnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
// Mode 0444 has no write bit even for the owner, so an ordinary user cannot simply open an earlier
// copy of such a file and write over it.
constexpr QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;

// The installer's folder as shipped: the program, a list, the installer itself, a read-only and
// a hidden file, and a subfolder.
void makeSource(const QString &dir, const QByteArray &version)
{
    writeFile(dir + QStringLiteral("/Vokaru"), "#!/bin/sh\n# " + version + '\n', kRunnable);
    writeFile(dir + QStringLiteral("/Vokaru_Installer"), "installer " + version, kRunnable);
    writeFile(dir + QStringLiteral("/中学1年.dat"), "apple,list " + version + "\r\n");
    writeFile(dir + QStringLiteral("/readonly.dat"), "read only " + version, kReadOnly);
    writeFile(dir + QStringLiteral("/.hidden"), "hidden " + version);
    // verifyInstalled expects this subfolder to be absent from the target: the install takes the
    // files of the top level only.
    QDir(dir).mkpath(QStringLiteral("sub"));
    writeFile(dir + QStringLiteral("/sub/inner.dat"), "inner");
}

// The names must match the files makeSource puts at the top level; sub is left out because it is
// not meant to be copied.
const QStringList kSourceFiles = { QStringLiteral("Vokaru"), QStringLiteral("Vokaru_Installer"),
    QStringLiteral("中学1年.dat"), QStringLiteral("readonly.dat"), QStringLiteral(".hidden") };

} // namespace

class TestMainInstaller : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void windowControls();
    void defaultTargetInstalls();
    void install_data();
    void install();
    void relativeTargetIsMadeAbsolute();
    void refusedTarget_data();
    void refusedTarget();
    void launcherFailureKeepsWindowOpen();
    void secondRunReplacesEverything();
    void closeCopiesNothing();
    void permissionsAsUnprivilegedUser();

private:
    // Types target into a fresh window whose source is source, presses Install.
    void runInstall(TForm1 &form, const QString &source, const QString &target);
    // Checks the copies in folder against source, and that the launcher starts folder/Vokaru.
    void verifyInstalled(const QString &source, const QString &folder);
    QString desktopEntry() const { return desktop + QStringLiteral("/Vokaru.desktop"); }

    QTemporaryDir home;
    // Set once in initTestCase and deleted with its contents by init, so it must lie inside home.
    QString desktop;
    QList<ShownError> errors;
    // Returns at once, where a modal box would hold up the test inside the click. It captures
    // this, which is fine because the forms are locals of the test methods and go before the test
    // object does.
    ErrorBox recorder = [this](QWidget *, const QString &caption, const QString &text) {
        errors << ShownError { caption, text };
    };
};

void TestMainInstaller::initTestCase()
{
    // The launcher goes to the desktop of a home made for this test, never the user's own.
    qputenv("HOME", QFile::encodeName(home.path()));
    // On Linux, Qt can take the desktop folder from user-dirs.dirs in the configuration folder, so
    // a value inherited from the user could lead back to the real desktop.
    qunsetenv("XDG_CONFIG_HOME");
    QStandardPaths::setTestModeEnabled(true);
    desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Guards init, which deletes this folder recursively: when initTestCase fails, Qt Test runs
    // none of the tests. The added slash keeps a sibling such as /tmp/ab from passing for a child
    // of /tmp/a.
    QVERIFY2(desktop.startsWith(home.path() + u'/'), qPrintable(desktop));
}

void TestMainInstaller::init()
{
    errors.clear();
    // launcherFailureKeepsWindowOpen leaves a plain file at this path, which removeRecursively is
    // not meant for. On a folder this call just fails and the next line does the work. The folder
    // is not made again, so a successful install has to create it.
    QFile::remove(desktop);
    QDir(desktop).removeRecursively();
}

// The click is delivered synchronously and nothing is waited for after it, so the callers rely on
// the install being finished when this returns. A failed QVERIFY leaves only this helper, though
// the test is still marked as failed.
void TestMainInstaller::runInstall(TForm1 &form, const QString &source, const QString &target)
{
    // Replaces the application's own folder, which the constructor put here; the value ends in a
    // separator, like that default.
    form.SrcPath = source + u'/';
    form.LabeledEdit1->setText(target);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
}

// folder must be absolute and without a trailing separator, since it is compared as it stands with
// the launcher's Path and used to build the expected program path.
void TestMainInstaller::verifyInstalled(const QString &source, const QString &folder)
{
    for (const QString &name : kSourceFiles) {
        QCOMPARE(readFile(folder + u'/' + name), readFile(source + u'/' + name));
        QCOMPARE(modeOf(folder + u'/' + name), modeOf(source + u'/' + name));
    }
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/sub")));

    const std::optional<QMap<QString, QString>> entry = readDesktopEntry(desktopEntry());
    // Leaves before entry is dereferenced below when the launcher could not be read.
    QVERIFY(entry);
    QVERIFY(modeOf(desktopEntry()) & QFile::ExeOwner);
    // A folder with a percent sign is started through the shell, which GLib accepts.
    const QString program = folder + QStringLiteral("/Vokaru");
    const std::optional<QStringList> exec = splitExec(entry->value(QStringLiteral("Exec")));
    QVERIFY2(exec, qPrintable(entry->value(QStringLiteral("Exec"))));
    // A percent sign starts a field code in an Exec line. For a folder ending in "100%" the
    // expected words are /bin/sh, -c, the script and the program path. The shell receives that
    // path as $0 and, as it is quoted in the script, does not expand a $HOME or split at a space
    // inside it.
    const QStringList expected = folder.contains(u'%')
        ? QStringList { QStringLiteral("/bin/sh"), QStringLiteral("-c"),
              QStringLiteral("exec \"$0\""), program }
        : QStringList { program };
    QCOMPARE(*exec, expected);
    QCOMPARE(entry->value(QStringLiteral("Path")), folder);
}

void TestMainInstaller::windowControls()
{
    TForm1 form(recorder);
    form.show();
    // Active, not merely exposed: without an active window there is no focus widget for the Tab
    // checks at the end.
    QVERIFY(QTest::qWaitForWindowActive(&form));

    QCOMPARE(form.windowTitle(), QStringLiteral("Vokaru  Installer"));
    QCOMPARE(form.size(), QSize(234, 129));
    // Equal limits mean that the window cannot be resized.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    struct Control
    {
        QWidget *widget;
        QRect geometry;
        int fontHeight;
        QString text;
    };
    // The field's row takes its expected text from the field itself, so it checks only place and
    // font; defaultTargetInstalls checks the text.
    const QList<Control> controls = {
        { form.LabeledEdit1Label, QRect(16, 9, 167, 12), 12,
            QStringLiteral("インストール先を入力してください") },
        { form.LabeledEdit1, QRect(16, 24, 172, 20), 12, form.LabeledEdit1->text() },
        { form.Label1, QRect(16, 56, 206, 13), 13,
            QStringLiteral("Vokaru.exeをインストールしますか？") },
        { form.Button1, QRect(32, 81, 75, 25), 15, QStringLiteral("Install") },
        { form.Button2, QRect(121, 81, 75, 25), 15, QStringLiteral("Close") },
        { form.Label2, QRect(74, 112, 98, 13), 13, QStringLiteral("Sorakumo") },
    };
    for (const Control &c : controls) {
        QCOMPARE(c.widget->geometry(), c.geometry);
        QCOMPARE(c.widget->font().pixelSize(), c.fontHeight);
        // QFontInfo tells the face really found, not the one asked for, so a machine with neither
        // of these fonts fails here.
        QVERIFY2(
            QStringList({ QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("Noto Sans CJK JP") })
                .contains(QFontInfo(c.widget->font()).family()),
            qPrintable(QFontInfo(c.widget->font()).family()));
        // Labels, the field and buttons share no text() in QWidget, but each has a "text"
        // property.
        QCOMPARE(c.widget->property("text").toString(), c.text);
        // A label shows its whole text, whichever face was found.
        if (const auto *label = qobject_cast<QLabel *>(c.widget))
            QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width());
    }
    QCOMPARE(form.palette().color(form.backgroundRole()), form.palette().color(QPalette::Button));
    const QImage signature = form.Label2->grab().toImage();
    int bluePixels = 0;
    for (int y = 0; y < signature.height(); ++y)
        for (int x = 0; x < signature.width(); ++x)
            bluePixels += signature.pixelColor(x, y) == QColor(Qt::blue);
    // Smoothed edges blend with the background, so one pure blue pixel is enough to show the
    // colour.
    QVERIFY(bluePixels > 0);

    // Install holds the focus; Tab goes on to Close, then the field, then back to Install.
    QCOMPARE(QApplication::focusWidget(), form.Button1);
    for (QWidget *next : { static_cast<QWidget *>(form.Button2),
             static_cast<QWidget *>(form.LabeledEdit1), static_cast<QWidget *>(form.Button1) }) {
        // The key goes to whichever control has the focus now, so each step starts where the last
        // one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QVERIFY(errors.isEmpty());
}

void TestMainInstaller::defaultTargetInstalls()
{
    QTemporaryDir src;
    makeSource(src.path(), "v1");
    TForm1 form(recorder);
    // Both defaults are checked before runInstall overwrites them.
    QCOMPARE(form.SrcPath, QCoreApplication::applicationDirPath() + u'/');
    const QString target = home.path() + QStringLiteral("/Vokaru/");
    QCOMPARE(form.LabeledEdit1->text(), target);

    runInstall(form, src.path(), form.LabeledEdit1->text());

    QVERIFY(errors.isEmpty());
    verifyInstalled(src.path(), home.path() + QStringLiteral("/Vokaru"));
    QVERIFY(!form.isVisible());
    // home is shared by all tests, so this copy is removed by hand; the other tests install into
    // temporary folders of their own.
    QDir(target).removeRecursively();
}

void TestMainInstaller::install_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("separator");
    QTest::newRow("fresh folder") << false << QString();
    QTest::newRow("fresh folder, trailing separator") << false << QStringLiteral("/");
    QTest::newRow("existing folder") << true << QString();
    QTest::newRow("existing folder, trailing separators") << true << QStringLiteral("//");
}

void TestMainInstaller::install()
{
    QFETCH(bool, existing);
    QFETCH(QString, separator);
    QTemporaryDir src, tmp;
    makeSource(src.path(), "v1");
    // Space, quotes, dollar and percent each need care in an Exec line, and the percent sign leads
    // verifyInstalled to expect the start through the shell.
    const QString target = tmp.filePath(QStringLiteral("My Vokaru 'x' $HOME 100%"));
    // An existing folder is merged into: notes.txt, which the source lacks, must survive, while
    // the stale Vokaru must take the source's bytes and mode.
    if (existing) {
        QVERIFY(QDir().mkdir(target));
        QVERIFY(writeFile(target + QStringLiteral("/notes.txt"), "mine"));
        QVERIFY(writeFile(target + QStringLiteral("/Vokaru"), "stale"));
    }
    TForm1 form(recorder);

    runInstall(form, src.path(), target + separator);

    QVERIFY(errors.isEmpty());
    verifyInstalled(src.path(), target);
    // A missing file reads as empty bytes, which is what the fresh rows expect.
    QCOMPARE(readFile(target + QStringLiteral("/notes.txt")),
        existing ? QByteArray("mine") : QByteArray());
    QVERIFY(!form.isVisible());
}

// A relative target is taken from the current folder, and the launcher gets the absolute
// path, so that it starts the program from anywhere.
void TestMainInstaller::relativeTargetIsMadeAbsolute()
{
    QTemporaryDir src, tmp;
    makeSource(src.path(), "v1");
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tmp.path()));
    TForm1 form(recorder);

    runInstall(form, src.path(), QStringLiteral("Vokaru"));
    // Restored before the checks, so that a failing one cannot leave later tests in a folder that
    // tmp deletes.
    QVERIFY(QDir::setCurrent(before));

    QVERIFY(errors.isEmpty());
    verifyInstalled(src.path(), tmp.filePath(QStringLiteral("Vokaru")));
    QVERIFY(!form.isVisible());
}

void TestMainInstaller::refusedTarget_data()
{
    QTest::addColumn<QString>("typed");
    // Only the last level of a target may be created: with "missing" absent, "missing/Vokaru" is
    // refused.
    QTest::newRow("parent missing") << QStringLiteral("missing/Vokaru");
    QTest::newRow("a file in the way") << QStringLiteral("file");
    QTest::newRow("empty") << QString();
}

// A target that cannot be created: an error box naming it, nothing copied, no launcher, the
// window stays open, and Install works once a usable folder is typed.
void TestMainInstaller::refusedTarget()
{
    QFETCH(QString, typed);
    QTemporaryDir src, tmp;
    makeSource(src.path(), "v1");
    QVERIFY(writeFile(tmp.filePath(QStringLiteral("file")), "a file"));
    const QStringList before = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden);
    // The empty row stays empty; joined to tmp it would name an existing, usable folder.
    const QString target = typed.isEmpty() ? typed : tmp.filePath(typed);
    TForm1 form(recorder);

    runInstall(form, src.path(), target);

    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0].caption, QGuiApplication::applicationDisplayName());
    // The comparison above would also pass if both names were empty.
    QVERIFY(!errors[0].caption.isEmpty());
    // For the empty row this holds for whatever text is shown, so there the single recorded box is
    // the real check.
    QVERIFY2(errors[0].text.contains(target), qPrintable(errors[0].text));
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    QCOMPARE(readFile(tmp.filePath(QStringLiteral("file"))), QByteArray("a file"));
    QVERIFY(!QFileInfo::exists(desktopEntry()));
    QVERIFY(form.isVisible());

    form.LabeledEdit1->setText(tmp.filePath(QStringLiteral("ok")));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // Still the one error from the first try: the second click must add none.
    QCOMPARE(errors.size(), 1);
    verifyInstalled(src.path(), tmp.filePath(QStringLiteral("ok")));
    QVERIFY(!form.isVisible());
}

void TestMainInstaller::launcherFailureKeepsWindowOpen()
{
    QTemporaryDir src, tmp;
    makeSource(src.path(), "v1");
    // A plain file at the desktop's path keeps the launcher from being written, while the copying
    // itself can succeed.
    QVERIFY(writeFile(desktop, "a file where the desktop folder belongs"));
    TForm1 form(recorder);

    runInstall(form, src.path(), tmp.path());

    // This failure does not go through the error box; the window staying open is what shows it.
    QVERIFY(errors.isEmpty());
    for (const QString &name : kSourceFiles)
        QCOMPARE(readFile(tmp.filePath(name)), readFile(src.filePath(name)));
    QVERIFY(form.isVisible());
}

void TestMainInstaller::secondRunReplacesEverything()
{
    QTemporaryDir src, tmp;
    const QString target = tmp.filePath(QStringLiteral("Vokaru"));
    makeSource(src.path(), "v1");
    {
        TForm1 form(recorder);
        runInstall(form, src.path(), target);
    }
    makeSource(src.path(), "v2");
    // Makes the launcher differ from a good one, so verifyInstalled can pass only if the second
    // run writes it again.
    QVERIFY(writeFile(desktopEntry(), "[Desktop Entry]\nExec=/bin/false\n"));
    {
        TForm1 form(recorder);
        runInstall(form, src.path(), target);
        QVERIFY(!form.isVisible());
    }

    QVERIFY(errors.isEmpty());
    // Names the v2 bytes outright: had makeSource failed to rewrite its read-only file, source and
    // copy would both hold v1 and still compare equal.
    QCOMPARE(readFile(target + QStringLiteral("/readonly.dat")), QByteArray("read only v2"));
    verifyInstalled(src.path(), target);
}

void TestMainInstaller::closeCopiesNothing()
{
    QTemporaryDir src, tmp;
    makeSource(src.path(), "v1");
    const QString target = tmp.filePath(QStringLiteral("Vokaru"));
    TForm1 form(recorder);
    // Repeats the setup of runInstall, which cannot be used here because it presses Install.
    form.SrcPath = src.path() + u'/';
    form.LabeledEdit1->setText(target);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QTest::mouseClick(form.Button2, Qt::LeftButton);

    QVERIFY(!form.isVisible());
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QFileInfo::exists(desktopEntry()));
}

// The installs again as nobody, who needs the unlock to replace a read-only earlier copy.
void TestMainInstaller::permissionsAsUnprivilegedUser()
{
    // Permission bits do not hold root back, so a run as root alone would not show a missing
    // unlock. The tests are named by strings, so a renamed slot must be renamed here too.
    VERIFY_AS_NOBODY(QStringLiteral("install"), QStringLiteral("secondRunReplacesEverything"),
        QStringLiteral("refusedTarget"));
}

QTEST_MAIN(TestMainInstaller)
#include "tst_maininstaller.moc"
