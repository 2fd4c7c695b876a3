// The service commands ("CMD SERVICE"): each word gives its one signal; "SaveState" is closed
// on the wire by its reply line, after every restore line its receivers sent.

#include "CommandWordCheck.h"
#include "Deadline.h"
#include "MessageLog.h"
#include "ParsingTimeLoop.h"
#include "SignalRecorder.h"

#include <StringTools.h>

#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>

using Orbiscan::App::TimeLoop;

namespace {

constexpr int generousMs = Deadline::generousMs;

// A loopback broker end and a time loop connected to it; lines are fed to the parser by hand.
class Wire
{
public:
    // A fixed wall clock gives the loop no elapsed time, so the outcome does not depend on how
    // long the sockets take.
    Wire()
    {
        loop_.setWallClock([] { return MyTime::fromJD1950(27000.0); });
    }

    ParsingTimeLoop& loop() { return loop_; }

    // Returns true only after the loop's INIT line has been read. That line is thereby consumed,
    // and a later linesUntilEnd() starts with what the test itself caused.
    bool open()
    {
        if (!server_.listen(QHostAddress::LocalHost, 0))
            return false;
        // Port 0 let the system choose a free port, so the number is known only after listen() and
        // has to reach the loop before it connects.
        loop_.setServerPort(server_.serverPort());
        // The spy exists before the connection is asked for. The pending check below comes first
        // because wait() looks for a further signal and would time out on a connection that is
        // already there.
        QSignalSpy accepted(&server_, &QTcpServer::newConnection);
        loop_.connectToBroker();
        if (!server_.hasPendingConnections() && !accepted.wait(generousMs))
            return false;
        // The server is the parent of the sockets it hands out, so peer_ is not deleted here and
        // stays valid as long as server_.
        peer_ = server_.nextPendingConnection();
        return readLine().startsWith("INIT ");
    }

    QByteArray readLine()
    {
        // One arrival may carry only part of a line, so readyRead is waited for again until a line
        // feed is in the buffer. A silent wire ends the wait with the text "nothing read", which
        // open() rejects as it does not begin with "INIT ".
        while (!peer_->canReadLine()) {
            QSignalSpy arrived(peer_, &QTcpSocket::readyRead);
            if (!arrived.wait(generousMs))
                return QByteArray("nothing read");
        }
        return peer_->readLine().trimmed();
    }

    //! Every line the loop sent from now until an end mark it sends itself.
    QStringList linesUntilEnd()
    {
        // The mark travels behind everything already sent on the same connection. Reading up to it
        // therefore shows also that a line was not sent, without waiting for a timeout.
        loop_.sendMessage(QStringLiteral("END"));
        QStringList lines;
        for (QByteArray line = readLine(); line != "END" && line != "nothing read"; line = readLine())
            lines << QString::fromLatin1(line);
        return lines;
    }

private:
    // Declared before the loop, so destroyed after it: the loop goes while its broker end still
    // exists.
    QTcpServer server_;
    ParsingTimeLoop loop_;
    QTcpSocket* peer_ = nullptr;
};

} // namespace

class TestServiceCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyWord_data();
    void everyWord();
    void edgeCases_data();
    void edgeCases();
    void onTheWire_data();
    void onTheWire();
};

// The minimum counts the tokens of the whole line, CMD and SERVICE included, and a quoted text is
// one token: FlashText with "AOS in 5 min" makes 4.
void TestServiceCommands::everyWord_data()
{
    QTest::addColumn<QString>("line");
    // 0 for the commands without a key of their own: no count to fall short of, no refusal.
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("signal");

    QTest::newRow("FlashText") << "CMD SERVICE FlashText \"AOS in 5 min\"" << 4 << "sigFlashText('AOS in 5 min')";
    QTest::newRow("SaveState") << "CMD SERVICE SaveState" << 0 << "sigSendSaveStateCommandsRequired()";
    QTest::newRow("SaveWindow") << "CMD SERVICE SaveWindow" << 0 << "sigSendSaveWindowRequired()";
    QTest::newRow("SynchroRequested") << "CMD SERVICE SynchroRequested" << 0 << "sigSynchroRequested()";
    QTest::newRow("TakeScreenshot") << "CMD SERVICE TakeScreenshot \"/tmp/shot 1\"" << 4
                                    << "sigTakeScreenshot('/tmp/shot 1')";
    QTest::newRow("ActivateWindow") << "CMD SERVICE ActivateWindow" << 3 << "sigActivateWindow()";
    // Six tokens: CMD, SERVICE, CreateROI, R1, Earth and the quoted text. The last one is split at
    // its blanks afterwards, which gives the list of four in the signal.
    QTest::newRow("CreateROI") << "CMD SERVICE CreateROI R1 Earth \"10 20 30 40\"" << 6
                               << "sigCreateROI('R1', 'Earth', ['10', '20', '30', '40'])";
}

void TestServiceCommands::everyWord()
{
    checkCommandWord(QStringLiteral("CMD SERVICE "));
}

void TestServiceCommands::edgeCases_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QStringList>("warnings");

    const QStringList none;
    QTest::newRow("save state with a surplus token")
        << "CMD SERVICE SaveState now" << QStringList{"sigSendSaveStateCommandsRequired()"} << none;
    // The word itself is known, so the count that falls short is the word's own 4, not the 3 asked
    // of the group.
    QTest::newRow("screenshot without a path")
        << "CMD SERVICE TakeScreenshot" << none
        << QStringList{"Bad CMD SERVICE TakeScreenshot message (CMD SERVICE TakeScreenshot) : 4 args expected, got 3."};
    // The text is cut at each blank, so the two blanks after 20 enclose an empty item: five
    // coordinates instead of four. Receivers must be ready for an empty one.
    QTest::newRow("region: a doubled blank gives an empty coordinate")
        << "CMD SERVICE CreateROI R1 B \"10 20  30 40\""
        << QStringList{"sigCreateROI('R1', 'B', ['10', '20', '', '30', '40'])"} << none;
    QTest::newRow("region: blanks at both ends are trimmed")
        << "CMD SERVICE CreateROI R1 B \"  10 20 \"" << QStringList{"sigCreateROI('R1', 'B', ['10', '20'])"} << none;
    QTest::newRow("region: a tab is no separator") << "CMD SERVICE CreateROI R1 B \"10\t20 30\""
                                                   << QStringList{"sigCreateROI('R1', 'B', ['10\t20', '30'])"} << none;
    QTest::newRow("region: coordinates pass unchecked")
        << "CMD SERVICE CreateROI R1 B \"north x\"" << QStringList{"sigCreateROI('R1', 'B', ['north', 'x'])"} << none;
    QTest::newRow("region with five tokens")
        << "CMD SERVICE CreateROI R1 B" << none
        << QStringList{"Bad CMD SERVICE CreateROI message (CMD SERVICE CreateROI R1 B) : 6 args expected, got 5."};
    QTest::newRow("group alone") << "CMD SERVICE" << none
                                 << QStringList{"Bad CMD SERVICE message (CMD SERVICE) : 3 args expected, got 2."};
    // Three tokens satisfy the count of the group, and a word that is not known then gives neither
    // a signal nor a warning.
    QTest::newRow("unknown word is silent") << "CMD SERVICE Shutdown" << none << none;
    // SaveStateFinished is a line the loop sends. Coming back from the broker it is treated like
    // an unknown word.
    QTest::newRow("the reply word is no command") << "CMD SERVICE SaveStateFinished" << none << none;
}

void TestServiceCommands::edgeCases()
{
    checkLineOutcome();
}

// The wire column lists the lines that leave the loop, in order, without the end mark.
void TestServiceCommands::onTheWire_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("wire");

    const QString store = QStringLiteral("CMD SERVICE StoreCommand CMD PROP ViewInfos Default");
    QTest::newRow("save state: the receiver's line, then the reply")
        << "CMD SERVICE SaveState" << QStringList{store, "CMD SERVICE SaveStateFinished"};
    QTest::newRow("save window sends nothing itself") << "CMD SERVICE SaveWindow" << QStringList{store};
    QTest::newRow("synchro request sends nothing itself") << "CMD SERVICE SynchroRequested" << QStringList{store};
}

void TestServiceCommands::onTheWire()
{
    QFETCH(QString, line);
    QFETCH(QStringList, wire);

    Wire link;
    QVERIFY(link.open());
    // Each request's receiver answers with one restore line, as the controller and window do.
    TimeLoop& loop = link.loop();
    // Connected without a receiver object, this runs directly inside the emission. The restore
    // line is thus sent before the parser goes on to its own reply, which is the order the
    // SaveState row expects.
    const auto answer = [&loop] {
        loop.sendMessage(QStringLiteral("CMD SERVICE StoreCommand CMD PROP ViewInfos Default"));
    };
    QObject::connect(&loop, &TimeLoop::sigSendSaveStateCommandsRequired, answer);
    QObject::connect(&loop, &TimeLoop::sigSendSaveWindowRequired, answer);
    QObject::connect(&loop, &TimeLoop::sigSynchroRequested, answer);
    // The request goes straight into the parser, not through the socket, so the wire carries
    // nothing but the loop's own output.
    link.loop().line(line);
    QCOMPARE(link.linesUntilEnd(), wire);
}

QTEST_MAIN(TestServiceCommands)
#include "tst_ServiceCommands.moc"
