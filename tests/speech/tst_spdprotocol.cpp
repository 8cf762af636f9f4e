// SpdSpeaker against a stand-in for speech-dispatcher that keeps to its protocol (SSIP):
// it reports only the events a client asked for, and reports a message's end well after
// the mark at its end, as an engine's trailing silence makes a real daemon do. (This
// libspeechd asks for "all" with every notification it sets, so the real daemon reports
// index marks even to a client that never asked for them: only a stand-in shows what the
// speaker asks for.)
#include "spdspeaker.h"

#include <memory>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The end comes this long after the mark; the mark 100 ms after the start.
constexpr auto trailingSilence = 3000ms;

class FakeDaemon : public QObject
{
public:
    bool listen(const QString &path)
    {
        QObject::connect(&server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *client = server_.nextPendingConnection()) {
                // Owned by the connection: freed with it.
                auto state = std::make_shared<Client>(Client { client });
                QObject::connect(
                    client, &QLocalSocket::readyRead, this, [this, state] { read(*state); });
                QObject::connect(
                    client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            }
        });
        return server_.listen(path);
    }
    QStringList asked; // the notifications asked for, as "begin on"

private:
    struct Client
    {
        QLocalSocket *socket;
        QSet<QString> notified;
        bool receiving = false;
        int messages = 0;
    };

    void read(Client &c)
    {
        while (c.socket->canReadLine()) {
            const QString data = QString::fromUtf8(c.socket->readLine()).trimmed();
            // Commands are not case-sensitive; libspeechd sends some in lower case.
            const QString line = data.toUpper();
            if (c.receiving) {
                if (data == u".")
                    queued(c);
                continue;
            }
            if (line.startsWith(u"SET SELF NOTIFICATION ")) {
                const QString setting = data.mid(22).toLower();
                asked << setting;
                if (setting.endsWith(u" on"))
                    c.notified.insert(setting.section(u' ', 0, 0));
                if (setting == u"all on")
                    c.notified.unite({ u"begin"_s, u"end"_s, u"index_marks"_s });
                send(c, "218 OK NOTIFICATION SET");
            } else if (line == u"HISTORY GET CLIENT_ID") {
                send(c, "245-7\r\n245 OK CLIENT ID SENT");
            } else if (line == u"LIST OUTPUT_MODULES") {
                send(c, "250-espeak-ng\r\n250 OK MODULE LIST SENT");
            } else if (line == u"SPEAK") {
                c.receiving = true;
                send(c, "230 OK RECEIVING DATA");
            } else if (line == u"QUIT") {
                send(c, "231 HAPPY HACKING");
            } else {
                send(c, "200 OK");
            }
        }
    }

    void queued(Client &c)
    {
        c.receiving = false;
        const QByteArray id = QByteArray::number(++c.messages);
        send(c, "225-" + id + "\r\n225 OK MESSAGE QUEUED");
        const QPointer<QLocalSocket> socket = c.socket;
        const auto event = [socket, id](const QByteArray &code, const QByteArray &rest) {
            if (socket)
                socket->write(code + '-' + id + "\r\n" + code + "-7\r\n" + rest + "\r\n");
        };
        if (c.notified.contains(u"begin"_s))
            event("701", "701 BEGIN");
        if (c.notified.contains(u"index_marks"_s))
            QTimer::singleShot(
                100ms, this, [=] { event("700", "700-vokaru-end\r\n700 INDEX MARK"); });
        if (c.notified.contains(u"end"_s))
            QTimer::singleShot(100ms + trailingSilence, this, [=] { event("702", "702 END"); });
    }

    static void send(Client &c, const QByteArray &reply) { c.socket->write(reply + "\r\n"); }

    QLocalServer server_;
};

} // namespace

class TestSpdProtocol : public QObject
{
    Q_OBJECT

private slots:
    void spokenAtTheMarkAtItsEnd();
};

void TestSpdProtocol::spokenAtTheMarkAtItsEnd()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeDaemon daemon;
    QVERIFY(daemon.listen(dir.filePath(u"speechd.sock"_s)));
    qputenv("SPEECHD_ADDRESS", ("unix_socket:" + dir.filePath(u"speechd.sock"_s)).toLocal8Bit());
    speech::SpdSpeaker speaker;
    speaker.setWaitFlags(QEventLoop::AllEvents);
    for (const QString &text : { u"Good!!"_s, u"ねこ"_s }) {
        QElapsedTimer timer;
        timer.start();
        try {
            speaker.SpeakToMe(text);
        } catch (const speech::SpeechError &error) {
            QFAIL(qPrintable(error.message()));
        }
        // At the mark, not at the end after the trailing silence.
        QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
    }
    QVERIFY2(daemon.asked.contains(u"index_marks on"_s), qPrintable(daemon.asked.join(u", ")));
}

QTEST_GUILESS_MAIN(TestSpdProtocol)
#include "tst_spdprotocol.moc"
