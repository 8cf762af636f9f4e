// The in-process speaker with engines and a sound sink that stand in for the real
// ones: synthesis ahead, cancelling, errors, and the limits on a hung engine or server.
#include "localrig.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using speech::Pcm;

using namespace localrig;

class TestLocalSpeaker : public QObject
{
    Q_OBJECT

private slots:
    void speaksWithTheVoiceOfTheText();
    void preparedTextsAreNotSynthesizedAgain();
    void answerBeforeTheNextWordIsReady_data();
    void answerBeforeTheNextWordIsReady();
    void cancelStopsSoundAndDropsPrepared();
    void cancelDropsQueuedTexts();
    void failedPrefetchIsTriedAfresh();
    void errorsNameEngineAndReason_data();
    void errorsNameEngineAndReason();
    void connectionClosedMidwayFailsAtOnce();
    void slowButWithinTheLimits_data();
    void slowButWithinTheLimits();
    void engineThatNeverEnds();
    void soundThatNeverEnds();
    void longSoundThatNeverEnds();
};

void TestLocalSpeaker::speaksWithTheVoiceOfTheText()
{
    Rig rig(QStringList {});
    QCOMPARE(rig.speak(u"apple"_s), QString());
    QCOMPARE(rig.speak(u"りんご"_s), QString());
    QCOMPARE(rig.english->synthesized(), QStringList { u"apple"_s });
    QCOMPARE(rig.japanese->synthesized(), QStringList { u"りんご"_s });
    // Blocks until the sound has been played, which is the engine's trimmed of most of
    // its silence.
    QVERIFY(rig.sink->finished);
    QCOMPARE(rig.sink->marks(), (QList { markOf(u"apple"_s), markOf(u"りんご"_s) }));
    const Pcm heard = rig.sink->sounds().front();
    QCOMPARE(heard.rate, 48000);
    QVERIFY2(heard.samples.size() >= 4800 && heard.samples.size() < 4800 + 2 * 1440 + 2,
        qPrintable(QString::number(heard.samples.size())));
    // An empty text is heard as nothing, without an error.
    QCOMPARE(rig.speak(QString()), QString());
    QCOMPARE(rig.sink->sounds().size(), 2u);
}

void TestLocalSpeaker::preparedTextsAreNotSynthesizedAgain()
{
    Rig rig;
    rig.speaker->prepare();
    // In the order given: the first prompt first.
    QTRY_COMPARE(rig.japanese->synthesized(), QStringList { fixedTexts[0] });
    QTRY_COMPARE(rig.english->synthesized(), fixedTexts.mid(1));
    // The first prompt is made before anything else is done, the loading of the other
    // voice included; both voices are loaded once no text waits.
    QTRY_VERIFY(rig.events->list().contains(u"load fake-en"_s)
        && rig.events->list().contains(u"load fake-ja"_s));
    QCOMPARE(rig.events->list().value(0), u"make fake-ja "_s + fixedTexts[0]);
    rig.speaker->prefetch(u"banana"_s);
    QTRY_COMPARE(rig.english->synthesized().size(), 3);

    for (const QString &text : fixedTexts + QStringList { u"banana"_s, u"Good!!"_s })
        QCOMPARE(rig.speak(text), QString());
    QCOMPARE(rig.english->synthesized(), (QStringList { u"Good!!"_s, u"Bad!!"_s, u"banana"_s }));
    QCOMPARE(rig.japanese->synthesized().size(), 1);
    QCOMPARE(rig.sink->sounds().size(), 5u);
    // Each voice was loaded once, however often the queue ran empty.
    QCOMPARE(rig.events->list().count(u"load fake-en"_s), 1);
    QCOMPARE(rig.events->list().count(u"load fake-ja"_s), 1);
}

void TestLocalSpeaker::answerBeforeTheNextWordIsReady_data()
{
    QTest::addColumn<QStringList>("prefetched");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<QStringList>("order"); // the first texts synthesized
    // The engine is held at the first text prefetched until SpeakToMe has waited a while.
    // The text asked for goes ahead of those prepared before it.
    QTest::newRow("word still in synthesis")
        << QStringList { u"apple"_s } << u"apple"_s << QStringList { u"apple"_s };
    QTest::newRow("word waiting behind others") << QStringList { u"apple"_s, u"banana"_s,
        u"cherry"_s } << u"cherry"_s << QStringList { u"apple"_s, u"cherry"_s };
    QTest::newRow("another word prefetched") << QStringList { u"apple"_s,
        u"banana"_s } << u"cherry"_s << QStringList { u"apple"_s, u"cherry"_s };
}

void TestLocalSpeaker::answerBeforeTheNextWordIsReady()
{
    QFETCH(QStringList, prefetched);
    QFETCH(QString, spoken);
    QFETCH(QStringList, order);
    Rig rig(QStringList {});
    rig.english->gate.close();
    for (const QString &text : prefetched)
        rig.speaker->prefetch(text);
    QTRY_COMPARE(rig.english->synthesized().size(), 1);
    QTimer::singleShot(200ms, [&] { rig.english->gate.open(); });

    QCOMPARE(rig.speak(spoken), QString());
    QCOMPARE(rig.sink->marks(), QList { markOf(spoken) });
    QCOMPARE(rig.english->synthesized().mid(0, order.size()), order);
}

void TestLocalSpeaker::cancelStopsSoundAndDropsPrepared()
{
    Rig rig;
    rig.speaker->prepare();
    rig.speaker->prefetch(u"later"_s);
    QTRY_COMPARE(rig.english->synthesized().size(), 3);
    rig.sink->extra = 5s;
    QTimer::singleShot(100ms, [&] { rig.speaker->cancel(); });
    qint64 elapsed = 0;
    QCOMPARE(rig.speak(u"Good!!"_s, &elapsed), QString());
    QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
    QTRY_VERIFY(rig.sink->cancelled);

    // The word got ready before is synthesized again; the fixed texts are kept.
    rig.sink->extra = 0ms;
    QCOMPARE(rig.speak(u"later"_s), QString());
    QCOMPARE(rig.speak(u"Bad!!"_s), QString());
    QCOMPARE(rig.english->synthesized(),
        (QStringList { u"Good!!"_s, u"Bad!!"_s, u"later"_s, u"later"_s }));
}

void TestLocalSpeaker::cancelDropsQueuedTexts()
{
    Rig rig(QStringList {});
    rig.english->gate.close();
    rig.speaker->prefetch(u"apple"_s);
    rig.speaker->prefetch(u"banana"_s);
    QTRY_COMPARE(rig.english->synthesized(), QStringList { u"apple"_s });
    rig.speaker->cancel();
    rig.english->gate.open();
    // The text waiting behind is never synthesized: the next one asked follows at once.
    QCOMPARE(rig.speak(u"cherry"_s), QString());
    QCOMPARE(rig.english->synthesized(), (QStringList { u"apple"_s, u"cherry"_s }));
}

void TestLocalSpeaker::failedPrefetchIsTriedAfresh()
{
    Rig rig(QStringList {});
    rig.english->failure = u"broken"_s;
    rig.speaker->prefetch(u"apple"_s);
    QTRY_COMPARE(rig.english->synthesized().size(), 1);
    QTest::qWait(100); // the failure recorded
    rig.english->failure.clear();
    QCOMPARE(rig.speak(u"apple"_s), QString());
    QCOMPARE(rig.english->synthesized(), (QStringList { u"apple"_s, u"apple"_s }));
    QCOMPARE(rig.sink->marks(), QList { markOf(u"apple"_s) });
}

void TestLocalSpeaker::errorsNameEngineAndReason_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sinkFails");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Japanese engine")
        << u"ねこ"_s << false << u"音声エンジン fake-ja で読み上げられません: broken"_s;
    QTest::newRow("English engine")
        << u"cat"_s << false << u"音声エンジン fake-en で読み上げられません: broken"_s;
    QTest::newRow("sound server") << u"cat"_s << true
                                  << u"サウンドサーバー fake-sink で再生できません: broken"_s;
}

void TestLocalSpeaker::errorsNameEngineAndReason()
{
    QFETCH(QString, text);
    QFETCH(bool, sinkFails);
    QFETCH(QString, expected);
    Rig rig;
    (sinkFails ? rig.sink->failure : rig.english->failure) = u"broken"_s;
    rig.japanese->failure = u"broken"_s;
    QCOMPARE(rig.speak(text), expected);
    // Tried afresh the next time, and spoken once the fault is gone.
    rig.sink->failure.clear();
    rig.english->failure.clear();
    rig.japanese->failure.clear();
    QCOMPARE(rig.speak(text), QString());
    QCOMPARE(rig.sink->marks(), QList { markOf(text) });
}

void TestLocalSpeaker::connectionClosedMidwayFailsAtOnce()
{
    Rig rig;
    rig.sink->extra = 20s;
    rig.sink->failure = u"接続が切れました"_s;
    rig.sink->failAfterStart = true;
    qint64 elapsed = 0;
    QCOMPARE(rig.speak(u"cat"_s, &elapsed),
        u"サウンドサーバー fake-sink で再生できません: 接続が切れました"_s);
    QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
}

void TestLocalSpeaker::slowButWithinTheLimits_data()
{
    QTest::addColumn<int>("engineDelayMs");
    QTest::addColumn<int>("sinkStartMs");
    QTest::addColumn<int>("sinkExtraMs");
    // Well inside the limits of 10 s to begin and 3 s beyond the sound's length, but
    // beyond what a limit cut to a second would allow.
    QTest::newRow("late synthesis") << 2500 << 0 << 0;
    QTest::newRow("late sound server") << 0 << 2500 << 0;
    QTest::newRow("slow to finish") << 0 << 0 << 2000;
}

void TestLocalSpeaker::slowButWithinTheLimits()
{
    QFETCH(int, engineDelayMs);
    QFETCH(int, sinkStartMs);
    QFETCH(int, sinkExtraMs);
    Rig rig;
    rig.english->delay = std::chrono::milliseconds(engineDelayMs);
    rig.sink->extra = std::chrono::milliseconds(sinkExtraMs);
    if (sinkStartMs) {
        rig.sink->beforeStart.close();
        QTimer::singleShot(sinkStartMs, [&] { rig.sink->beforeStart.open(); });
    }
    QCOMPARE(rig.speak(u"cat"_s), QString());
    QVERIFY(rig.sink->finished);
}

void TestLocalSpeaker::engineThatNeverEnds()
{
    Rig rig;
    rig.speaker->prepare();
    QTRY_COMPARE(rig.japanese->synthesized().size() + rig.english->synthesized().size(), 3);
    rig.japanese->gate.close();
    qint64 elapsed = 0;
    QCOMPARE(rig.speak(u"ねこ"_s, &elapsed),
        u"音声エンジン fake-ja で読み上げられません: 10 秒たっても読み上げが始まりません（合成が終わりません）"_s);
    QVERIFY2(elapsed >= 10'000 && elapsed < 12'000, qPrintable(QString::number(elapsed)));

    // While it hangs, a text that needs synthesis fails at once; a prepared one is spoken.
    QCOMPARE(rig.speak(u"いぬ"_s, &elapsed),
        u"音声エンジン fake-ja で読み上げられません: エンジンが応答しません（前の合成がまだ終わりません）"_s);
    QVERIFY2(elapsed < 500, qPrintable(QString::number(elapsed)));
    QCOMPARE(rig.speak(u"Good!!"_s), QString());
    // Once it answers again, texts are spoken.
    rig.japanese->gate.open();
    QTRY_COMPARE(rig.speak(u"いぬ"_s), QString());
    QCOMPARE(rig.sink->marks().last(), markOf(u"いぬ"_s));
    // A text never asked before is synthesized too: the hang is over. (Slow enough that
    // it is still in synthesis when the speaker looks for a hang.)
    rig.japanese->delay = 100ms;
    QCOMPARE(rig.speak(u"うま"_s), QString());
    QCOMPARE(rig.sink->marks().last(), markOf(u"うま"_s));
}

void TestLocalSpeaker::soundThatNeverEnds()
{
    Rig rig;
    rig.sink->afterStart.close();
    qint64 elapsed = 0;
    // The sound lasts 0.1 s after trimming; the limit is 3 s beyond that.
    QCOMPARE(rig.speak(u"cat"_s, &elapsed),
        u"サウンドサーバー fake-sink で再生できません: 4 秒たっても再生が終わりません（サウンドサーバーが応答しません）"_s);
    QVERIFY2(elapsed >= 3000 && elapsed < 4500, qPrintable(QString::number(elapsed)));

    // No limit is waited out twice for the same outage.
    QCOMPARE(rig.speak(u"dog"_s, &elapsed),
        u"サウンドサーバー fake-sink で再生できません: サウンドサーバーが応答しません（前の音がまだ止まりません）"_s);
    QVERIFY2(elapsed < 500, qPrintable(QString::number(elapsed)));
    rig.sink->afterStart.open();
    QTRY_COMPARE(rig.speak(u"dog"_s), QString());
    QCOMPARE(rig.sink->marks().last(), markOf(u"dog"_s));
}

void TestLocalSpeaker::longSoundThatNeverEnds()
{
    // A sound of 1.4 s (1.42 s with the silence kept) may take 0.5 s beyond its length.
    speech::SpeakingLimits limits;
    limits.finishMargin = 500ms;
    Rig rig(QStringList {}, limits);
    rig.english->markMs = 1400ms;
    rig.sink->afterStart.close();
    qint64 elapsed = 0;
    QCOMPARE(rig.speak(u"cat"_s, &elapsed),
        u"サウンドサーバー fake-sink で再生できません: 2 秒たっても再生が終わりません（サウンドサーバーが応答しません）"_s);
    QVERIFY2(elapsed >= 1900 && elapsed < 2800, qPrintable(QString::number(elapsed)));
}

QTEST_GUILESS_MAIN(TestLocalSpeaker)
#include "tst_localspeaker.moc"
