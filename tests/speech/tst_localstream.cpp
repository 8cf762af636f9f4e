// The in-process speaker with stand-in engines and sink: long texts made and played a
// piece at a time, and the sound levelled.
#include "localrig.h"
#include "said/pieces.h"

#include <QTest>
#include <QTimer>

using namespace localrig;

namespace {

// A text of 2,000 words (10,000 characters).
QString longText()
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += u"word "_s;
    return text;
}

} // namespace

class TestLocalStream : public QObject
{
    Q_OBJECT

private slots:
    void longTextIsSpokenInPieces();
    void longTextIsMadeAFewPiecesAhead();
    void engineHangsMidText();
    void cancelWhileWaitingForAPiece();
    void nothingMoreMadeAfterAFailure();
    void soundIsLevelled();
};

void TestLocalStream::longTextIsSpokenInPieces()
{
    // Made whole, the text would take 20 s, well past the limit to begin; its first
    // piece takes 80 ms.
    speech::SpeakingLimits limits;
    limits.begin = 1s;
    limits.longest = 1s;
    Rig rig(QStringList {}, limits);
    rig.english->perCharacter = 2ms;
    QCOMPARE(rig.speak(longText()), QString());
    const QStringList pieces = rig.english->synthesized();
    QVERIFY(!pieces.isEmpty());
    QVERIFY2(pieces.first().size() <= speech::firstPieceLength, qPrintable(pieces.first()));
    // Each piece is 0.1 s of sound, with a pause before it: what comes after a second of
    // sound is not made.
    QVERIFY2(pieces.size() >= 4 && pieces.size() <= 6, qPrintable(QString::number(pieces.size())));
    QCOMPARE(rig.sink->sounds().size(), std::size_t(pieces.size()));
    for (const QString &piece : pieces)
        QVERIFY(rig.sink->marks().contains(markOf(piece)));
}

void TestLocalStream::longTextIsMadeAFewPiecesAhead()
{
    Rig rig(QStringList {});
    rig.sink->afterStart.close(); // the first piece is being heard
    QTimer::singleShot(500ms, [&] {
        // Two pieces wait made behind the one being heard, no more.
        QCOMPARE(rig.english->synthesized().size(), 3);
        rig.speaker->cancel();
    });
    qint64 elapsed = 0;
    QCOMPARE(rig.speak(longText(), &elapsed), QString());
    QVERIFY2(elapsed < 1500, qPrintable(QString::number(elapsed)));
    // Nothing more of it is made after the cancel, and the next text is spoken.
    rig.sink->afterStart.open();
    QTRY_VERIFY(rig.sink->cancelled);
    QCOMPARE(rig.speak(u"cherry"_s), QString());
    QCOMPARE(rig.english->synthesized().size(), 4);
    QCOMPARE(rig.sink->marks().last(), markOf(u"cherry"_s));
}

void TestLocalStream::engineHangsMidText()
{
    // The second piece never comes: the sound stops once the first has been heard and
    // the limit for a piece has passed.
    speech::SpeakingLimits limits;
    limits.begin = 500ms;
    limits.finishMargin = 200ms;
    Rig rig(QStringList {}, limits);
    rig.english->perCharacter = 1ms;
    QTimer::singleShot(100ms, [&] { rig.english->gate.close(); });
    qint64 elapsed = 0;
    const QString error = rig.speak(longText(), &elapsed);
    QVERIFY2(error.startsWith(u"音声エンジン fake-en で読み上げられません: "_s)
            && error.endsWith(u"秒たっても読み上げが終わりません（合成が終わりません）"_s),
        qPrintable(error));
    QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
    // While it hangs, a new text fails at once.
    QVERIFY(rig.speak(u"cherry"_s).contains(u"エンジンが応答しません"_s));
    rig.english->gate.open();
    QTRY_COMPARE(rig.speak(u"cherry"_s), QString());
}

void TestLocalStream::cancelWhileWaitingForAPiece()
{
    // The sound has run out of made pieces when the cancel comes: playback stops waiting
    // for the next, and the next text is heard at once.
    speech::SpeakingLimits limits;
    limits.begin = 1s;
    Rig rig(QStringList { u"Good!!"_s }, limits);
    rig.speaker->prepare();
    QTRY_COMPARE(rig.english->synthesized().size(), 1);
    rig.english->perCharacter = 1ms;
    QTimer::singleShot(100ms, [&] { rig.english->gate.close(); });
    QTimer::singleShot(600ms, [&] { rig.speaker->cancel(); });
    QCOMPARE(rig.speak(longText()), QString());
    QCOMPARE(rig.speak(u"Good!!"_s), QString());
    QCOMPARE(rig.sink->marks().last(), markOf(u"Good!!"_s));
}

void TestLocalStream::nothingMoreMadeAfterAFailure()
{
    // The sound server fails as the first piece starts: the rest of the text is not made.
    Rig rig(QStringList {});
    rig.english->perCharacter = 2ms;
    rig.sink->failure = u"broken"_s;
    rig.sink->failAfterStart = true;
    QCOMPARE(rig.speak(longText()), u"サウンドサーバー fake-sink で再生できません: broken"_s);
    QTest::qWait(600);
    // The first piece, and the one in synthesis when the failure came.
    QVERIFY2(rig.english->synthesized().size() <= 2,
        qPrintable(QString::number(rig.english->synthesized().size())));
}

void TestLocalStream::soundIsLevelled()
{
    // Texts the engine makes at different levels are heard at one.
    Rig rig(QStringList {}, {}, speech::Loudness {});
    const QStringList texts { u"apple"_s, u"banana"_s, u"cherry"_s };
    for (const QString &text : texts)
        QCOMPARE(rig.speak(text), QString());
    for (const Pcm &heard : rig.sink->sounds()) {
        const double level = speech::speechLevel(heard);
        QVERIFY2(
            std::abs(level - speech::Loudness().levelDb) < 0.5, qPrintable(QString::number(level)));
    }
    QCOMPARE(rig.sink->sounds().size(), std::size_t(texts.size()));
}

QTEST_GUILESS_MAIN(TestLocalStream)
#include "tst_localstream.moc"
