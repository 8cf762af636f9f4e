// GLib's headers first: Qt's keywords (signals, slots) are macros that would break them.
#include <gio/gdesktopappinfo.h>

#include "desktopentry.h"
#include "testfiles.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace testfiles;

// Qt Test calls each private slot as a test, and a slot ending in _data fills the table for the
// test it is named after. Each test works in a temporary folder of its own, so none depends on
// another having run. What the installer writes is read back through the testfiles helpers, and in
// the first test through GLib and gio too.
class TestDesktopEntry : public QObject
{
    Q_OBJECT

private slots:
    void execStartsExactlyTheProgram_data();
    void execStartsExactlyTheProgram();
    void launcherIsExecutableAndReplaced();
    void refusedLauncher_data();
    void refusedLauncher();
};

// Each row is the name of the folder that holds the program. It is used as a single folder name on
// disk, so a new row must not contain a slash.
void TestDesktopEntry::execStartsExactlyTheProgram_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << QStringLiteral("Vokaru");
    QTest::newRow("spaces") << QStringLiteral("My Vokaru");
    QTest::newRow("mixed") << QStringLiteral("My Vokaru 'x' $HOME 100%");
    QTest::newRow("double quotes") << QStringLiteral("say \"hi\" \"");
    QTest::newRow("dollar") << QStringLiteral("$HOME ${PATH} $(id)");
    // A shell that expanded this name would create "pwned" in its working folder, which is why the
    // test ends by looking for that file.
    QTest::newRow("backquote") << QStringLiteral("`touch pwned`");
    // The name holds backslash pairs that look like key file escapes: the \s\n in it must come
    // back as four characters, not as a space and a newline. It also makes the Path value end in a
    // backslash.
    QTest::newRow("backslash") << QStringLiteral("back\\slash \\\\ \\s\\n \\");
    QTest::newRow("percent") << QStringLiteral("100% %f %%u %");
    QTest::newRow("percent and a field code") << QStringLiteral("100%f%%done");
    QTest::newRow("japanese") << QStringLiteral("単語 テスト　全角");
    // readDesktopEntry trims a value before unescaping it, so the two spaces that end Path survive
    // only if they were written as \s.
    QTest::newRow("spaces at the ends") << QStringLiteral("  edge  ");
    QTest::newRow("newline and tab") << QStringLiteral("line\nbreak\ttab\rret");
    QTest::newRow("shell marks") << QStringLiteral("a;b|c&d>e<f~g*h?i#j(k)l=m");
}

// The launcher's Exec names exactly the program (a path with a percent sign through the
// shell, as its $0) and its Path is the program's folder; GLib, which GNOME and Xfce start
// launchers with, loads it, and starting it with gio runs that program, with no arguments,
// there.
void TestDesktopEntry::execStartsExactlyTheProgram()
{
    QFETCH(QString, folder);
    QTemporaryDir tmp;
    QVERIFY(QDir(tmp.path()).mkdir(folder));
    const QString dir = tmp.filePath(folder);
    const QString program = dir + QStringLiteral("/Vokaru");
    // The program reports its physical working folder, its argument count and its $0, each ended
    // by a NUL, because the folder name may itself contain newlines.
    QVERIFY(writeFile(program,
        "#!/bin/sh\nprintf '%s\\0' \"$(pwd -P)\" \"$#\" \"$0\" > \"$LAUNCH_OUT\"\n",
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString desktop = tmp.filePath(QStringLiteral("Desktop"));

    // The Desktop folder does not exist yet, so writing the entry has to create it.
    QVERIFY(installer::writeDesktopEntry(program, desktop));

    const QString entryFile = desktop + QStringLiteral("/Vokaru.desktop");
    const std::optional<QMap<QString, QString>> entry = readDesktopEntry(entryFile);
    QVERIFY(entry);
    QCOMPARE(entry->value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry->value(QStringLiteral("Name")), QStringLiteral("Vokaru"));
    QCOMPARE(entry->value(QStringLiteral("Path")), dir);
    const std::optional<QStringList> exec = splitExec(entry->value(QStringLiteral("Exec")));
    QVERIFY2(exec, qPrintable(entry->value(QStringLiteral("Exec"))));
    // After -c and its command, the next argument becomes $0. The quotes keep a path with spaces
    // in one piece, and exec passes on no arguments, so the program still reports a count of 0.
    const QStringList expected = folder.contains(u'%') ? QStringList { QStringLiteral("/bin/sh"),
        QStringLiteral("-c"), QStringLiteral("exec \"$0\""), program }
                                                       : QStringList { program };
    QCOMPARE(*exec, expected);

    GDesktopAppInfo *glibEntry
        = g_desktop_app_info_new_from_filename(entryFile.toUtf8().constData());
    QVERIFY2(glibEntry, "GLib does not load the launcher");
    g_object_unref(glibEntry);

    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        QSKIP("gio is not installed: the entry was not started");
    const QString out = tmp.filePath(QStringLiteral("launched"));
    QProcess launch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LAUNCH_OUT"), out);
    launch.setProcessEnvironment(env);
    launch.start(gio, { QStringLiteral("launch"), entryFile });
    QVERIFY(launch.waitForFinished(10000));
    QCOMPARE(launch.exitCode(), 0);
    // gio returns once the program is started; the program writes its report shortly after.
    QDeadlineTimer deadline(10000);
    // A missing file reads as empty, so the loop also waits for the file to appear. Three NULs
    // mean the report is complete; on a timeout the size check below fails.
    while (readFile(out).count('\0') < 3 && !deadline.hasExpired())
        QThread::msleep(20);
    const QList<QByteArray> report = readFile(out).split('\0');
    // Three values each ended by a NUL split into four pieces, the last one empty.
    QCOMPARE(report.size(), 4);
    // pwd -P resolves symbolic links, so the expected folder must be resolved as well.
    QCOMPARE(QString::fromUtf8(report[0]), QFileInfo(dir).canonicalFilePath());
    QCOMPARE(report[1], QByteArray("0"));
    QCOMPARE(QString::fromUtf8(report[2]), program);
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/pwned")));
}

// Neither program exists: a launcher can be written from the path alone.
void TestDesktopEntry::launcherIsExecutableAndReplaced()
{
    QTemporaryDir tmp;
    const QString desktop = tmp.filePath(QStringLiteral("home/Desktop"));
    const QString first = tmp.filePath(QStringLiteral("first/Vokaru"));
    const QString second = tmp.filePath(QStringLiteral("second/Vokaru"));

    QVERIFY(installer::writeDesktopEntry(first, desktop));
    QVERIFY(installer::writeDesktopEntry(second, desktop));

    // Hidden entries are listed too, so that a leftover temporary file would show.
    QCOMPARE(QDir(desktop).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("Vokaru.desktop") });
    const QString entryFile = desktop + QStringLiteral("/Vokaru.desktop");
    QVERIFY(modeOf(entryFile) & QFile::ExeOwner);
    const std::optional<QMap<QString, QString>> entry = readDesktopEntry(entryFile);
    QVERIFY(entry);
    QCOMPARE(splitExec(entry->value(QStringLiteral("Exec"))), QStringList { second });
    // A commit that fails after the launcher was written: not saved, the old one stays.
    {
        // The guard clears the fault when the block ends, even if the check returns early, so no
        // later write meets it.
        const FailingCommit commit;
        QVERIFY(!installer::writeDesktopEntry(first, desktop));
    }
    QCOMPARE(splitExec(readDesktopEntry(entryFile)->value(QStringLiteral("Exec"))),
        QStringList { second });
    QCOMPARE(QDir(desktop).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("Vokaru.desktop") });
}

// The programs are never created, but that is not the reason for refusal, as
// launcherIsExecutableAndReplaced shows. Newline, tab and carriage return have key file escapes;
// the bell character has none.
void TestDesktopEntry::refusedLauncher_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("program");
    QTest::newRow("desktop is a file") << QStringLiteral("file") << QStringLiteral("ok/Vokaru");
    QTest::newRow("no desktop folder known") << QString() << QStringLiteral("ok/Vokaru");
    QTest::newRow("control character")
        << QStringLiteral("Desktop") << QStringLiteral("bell\x07/Vokaru");
}

void TestDesktopEntry::refusedLauncher()
{
    QFETCH(QString, desktop);
    QFETCH(QString, program);
    QTemporaryDir tmp;
    QVERIFY(writeFile(tmp.filePath(QStringLiteral("file")), "not a folder"));
    // An empty name has to stay empty, since filePath would turn it into the temporary folder
    // itself.
    const QString desktopDir = desktop.isEmpty() ? desktop : tmp.filePath(desktop);

    QVERIFY(!installer::writeDesktopEntry(tmp.filePath(program), desktopDir));

    // For the empty desktop folder this looks for /Vokaru.desktop in the root, where simply
    // joining the paths would have put it.
    QVERIFY(!QFileInfo::exists(desktopDir + QStringLiteral("/Vokaru.desktop")));
    QCOMPARE(readFile(tmp.filePath(QStringLiteral("file"))), QByteArray("not a folder"));
}

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
