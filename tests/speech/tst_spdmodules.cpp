// How speech-dispatcher's output module and language are chosen for each message.
#include "spdmodules.h"

#include <QTest>

using namespace Qt::StringLiterals;
using speech::SpdSettings;

// Checks two decisions made without a running daemon: which output module speaks a language, and
// which settings must be sent before a message. The module comes from the listed names, a
// preferred name and a question put to the caller about voices. The settings come from comparing
// the last module and language with the ones now wanted. Both are tested on plain values, one
// table row at a time.
class TestSpdModules : public QObject
{
    Q_OBJECT

private slots:
    void chosenModule_data();
    void chosenModule();
    void settingsToSend_data();
    void settingsToSend();
};

void TestSpdModules::chosenModule_data()
{
    QTest::addColumn<QStringList>("modules");
    QTest::addColumn<QStringList>("withVoice"); // the modules with a voice for the language
    QTest::addColumn<QString>("expected");

    QTest::newRow("first choice listed") << QStringList { "flite", "espeak-ng" }
                                         << QStringList { "flite", "espeak-ng" } << u"espeak-ng"_s;
    // No module is said to have a voice, yet the preferred one is chosen: being listed is enough
    // for it.
    QTest::newRow("first choice, asked nothing")
        << QStringList { "espeak-ng" } << QStringList {} << u"espeak-ng"_s;
    QTest::newRow("the first with a voice, not the first listed")
        << QStringList { "flite", "dummy", "voxin" } << QStringList { "voxin" } << u"voxin"_s;
    // With neither the preferred module nor a voice, the result is an empty name, not the first
    // module listed.
    QTest::newRow("none with a voice")
        << QStringList { "flite", "dummy" } << QStringList {} << QString();
    QTest::newRow("no module") << QStringList {} << QStringList {} << QString();
}

void TestSpdModules::chosenModule()
{
    QFETCH(QStringList, modules);
    QFETCH(QStringList, withVoice);
    QFETCH(QString, expected);
    // The lambda answers from the row's withVoice column, in place of asking a daemon for voices.
    QCOMPARE(speech::chosenModule(modules, u"espeak-ng"_s,
                 [&](const QString &module) { return withVoice.contains(module); }),
        expected);
}

void TestSpdModules::settingsToSend_data()
{
    QTest::addColumn<QString>("lastModule");
    QTest::addColumn<QString>("lastLanguage");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("setModule");
    QTest::addColumn<QByteArray>("setLanguage");

    QTest::newRow("new connection") << QString() << QString() << u"espeak-ng"_s << u"ja"_s
                                    << QByteArray("espeak-ng") << QByteArray("ja");
    // An empty byte array means that this setting need not be sent.
    QTest::newRow("same module and language")
        << u"espeak-ng"_s << u"ja"_s << u"espeak-ng"_s << u"ja"_s << QByteArray() << QByteArray();
    QTest::newRow("language only") << u"espeak-ng"_s << u"ja"_s << u"espeak-ng"_s << u"en"_s
                                   << QByteArray() << QByteArray("en");
    // The language is sent again although it is still "en": what the old module was told does not
    // count for the new one.
    QTest::newRow("module switch, same language: told again")
        << u"espeak-ng"_s << u"en"_s << u"flite"_s << u"en"_s << QByteArray("flite")
        << QByteArray("en");
    QTest::newRow("module and language") << u"flite"_s << u"en"_s << u"voxin"_s << u"ja"_s
                                         << QByteArray("voxin") << QByteArray("ja");
}

void TestSpdModules::settingsToSend()
{
    QFETCH(QString, lastModule);
    QFETCH(QString, lastLanguage);
    QFETCH(QString, module);
    QFETCH(QString, language);
    QFETCH(QByteArray, setModule);
    QFETCH(QByteArray, setLanguage);
    // Both fields are byte arrays, so swapping them would still compile: module first, then
    // language. The outer parentheses keep the macro from splitting its argument at the comma
    // inside the braces.
    QCOMPARE(speech::settingsToSend(lastModule, lastLanguage, module, language),
        (SpdSettings { setModule, setLanguage }));
}

QTEST_GUILESS_MAIN(TestSpdModules)
#include "tst_spdmodules.moc"
