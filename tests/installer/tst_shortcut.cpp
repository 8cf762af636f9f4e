/*
 * Installs through the TForm1 window on Windows and reads the new desktop shortcut back through
 * the shell. The desktop is the one the form reports, not a temporary one, so initTestCase keeps
 * the bytes of a Vokaru.lnk already there and cleanupTestCase writes them back. Program files go
 * to temporary folders, and each install row starts by removing the shortcut left by the row
 * before.
 */
#include "maininstaller.h"
#include "targetfolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <optional>

namespace {

// Both paths are as the shell returns them, with backslashes; callers convert them before
// comparing.
struct Shortcut
{
    QString target;
    QString workingFolder;
};

// What the .lnk file at path points to, read back through the shell's own link object.
std::optional<Shortcut> readShortcut(const QString &path)
{
    IShellLinkW *link = nullptr;
    IPersistFile *file = nullptr;
    std::optional<Shortcut> out;
    wchar_t target[MAX_PATH] = {};
    wchar_t folder[MAX_PATH] = {};
    // Each step runs only if the one before succeeded, so link and file are not used while null,
    // and out stays empty on any failure. SLGP_RAWPATH asks for the path as stored in the link.
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
            reinterpret_cast<void **>(&link)))
        && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))
        && SUCCEEDED(file->Load(
            reinterpret_cast<LPCOLESTR>(QDir::toNativeSeparators(path).utf16()), STGM_READ))
        && SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))
        && SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH)))
        out = Shortcut { QString::fromWCharArray(target), QString::fromWCharArray(folder) };
    // Reached after a failure as well: whichever interfaces were obtained are released, and a null
    // one is skipped.
    if (file)
        file->Release();
    if (link)
        link->Release();
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Opening this way empties an existing file first; a short write counts as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The installer on Windows: its default folder and the desktop shortcut it makes.
class TestShortcut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void defaultTargetIsPerUser();
    void installPutsShortcutOnDesktop_data();
    void installPutsShortcutOnDesktop();

private:
    QString shortcutPath;
    // No value means there was no shortcut to read, which differs from one of zero bytes.
    std::optional<QByteArray> usersShortcut;
};

void TestShortcut::initTestCase()
{
    // The shell's link object is a COM object; Qt's window system has started COM already,
    // this only makes sure of it.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // This form is never shown; it only tells which desktop folder the installer uses.
    TForm1 form;
    const QString desktop = form.GetDesktopDir();
    QVERIFY(QFileInfo(desktop).isDir());
    shortcutPath = desktop + QStringLiteral("/Vokaru.lnk");
    // A shortcut the user already has is put back afterwards.
    QFile existing(shortcutPath);
    // The file is closed when this method returns, before a test has to delete it.
    if (existing.open(QIODevice::ReadOnly))
        usersShortcut = existing.readAll();
}

void TestShortcut::cleanupTestCase()
{
    // Removed in either case, so a desktop that had no shortcut ends up without one.
    QFile::remove(shortcutPath);
    if (usersShortcut)
        writeFile(shortcutPath, *usersShortcut);
}

void TestShortcut::defaultTargetIsPerUser()
{
    const QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
    QVERIFY(!local.isEmpty());
    const QString target = QDir::fromNativeSeparators(installer::defaultTarget());
    // Windows paths ignore case, so the variable and the default may differ in it.
    QCOMPARE(target.toLower(), (local + QStringLiteral("/Programs/Vokaru/")).toLower());
    // Checked after defaultTarget has run: by then the parent of the default folder must exist.
    QVERIFY(QFileInfo(local + QStringLiteral("/Programs")).isDir());
    TForm1 form;
    QCOMPARE(form.LabeledEdit1->text(), installer::defaultTarget());
}

void TestShortcut::installPutsShortcutOnDesktop_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("earlierShortcut");
    QTest::newRow("plain folder") << QStringLiteral("Vokaru") << false;
    QTest::newRow("spaces and Japanese, replacing a shortcut")
        << QStringLiteral("単語 テスト") << true;
}

void TestShortcut::installPutsShortcutOnDesktop()
{
    QFETCH(QString, folder);
    QFETCH(bool, earlierShortcut);

    QTemporaryDir source;
    QTemporaryDir base;
    QVERIFY(source.isValid() && base.isValid());
    QVERIFY(writeFile(source.filePath("Vokaru.exe"), "program"));
    QVERIFY(writeFile(source.filePath("中学1年.dat"), "apple,りんご,0\r\n"));
    QFile::remove(shortcutPath);
    // These bytes are no valid link, so the later read succeeds only if the install replaced them.
    if (earlierShortcut)
        QVERIFY(writeFile(shortcutPath, "not a shortcut"));

    // Typed in the Windows manner, with backslashes and one at the end.
    const QString target = QDir::toNativeSeparators(base.filePath(folder)) + u'\\';
    QStringList shown;
    // shown is declared before the form, which keeps a reference to it through this callback.
    TForm1 form([&](QWidget *, const QString &, const QString &text) { shown << text; });
    form.SrcPath = source.path() + u'/';
    form.LabeledEdit1->setText(target);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.Button1, Qt::LeftButton);

    // Comparing with an empty list, rather than testing for emptiness, lets a failure report the
    // difference.
    QCOMPARE(shown, QStringList());
    QVERIFY(!form.isVisible());
    const QString program = base.filePath(folder) + QStringLiteral("/Vokaru.exe");
    QVERIFY(QFileInfo(program).isFile());
    const std::optional<Shortcut> shortcut = readShortcut(shortcutPath);
    QVERIFY(shortcut);
    QCOMPARE(QDir::fromNativeSeparators(shortcut->target), program);
    // absolutePath drops a trailing separator, so the working folder matches with or without one.
    QCOMPARE(QDir(QDir::fromNativeSeparators(shortcut->workingFolder)).absolutePath(),
        base.filePath(folder));
}

QTEST_MAIN(TestShortcut)
#include "tst_shortcut.moc"
