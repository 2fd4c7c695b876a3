// The end of a program that links the library (a test, a benchmark, the fuzzing harness) while a
// web requester's thread is held by a hostile service: the web service answers the capabilities
// with a head of 150,000 fields, over which the network library spends minutes on that thread.
// The application object's end waits for it a few seconds only, says so, and the program ends
// with its own exit code.
//
// The program is this one, run again with ORBISCAN_HELD_END_URL set: it is then a QtTest
// program of one test (HeldAtTheEnd), which leaves its tile manager to the process, as the tiled
// maps of the program do.

#include "Deadline.h"
#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/Tiles/TileManager.h"

#include "FaultTileServer.h"
#include "ThreadTicks.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Orbiscan;
using namespace Orbiscan::Graphics;

namespace {

const char* const urlVariable = "ORBISCAN_HELD_END_URL";
const char* const cacheVariable = "ORBISCAN_HELD_END_CACHE";
const char* const failVariable = "ORBISCAN_HELD_END_FAIL";

} // namespace

// The program run by the test: its one test holds a requester until the program's end.
class HeldAtTheEnd : public QObject
{
    Q_OBJECT

private slots:
    void holdARequester()
    {
        temporaryDirectory = QDir(qEnvironmentVariable(cacheVariable));
        // Never deleted: it goes with the process.
        new TileManager(nullptr, 2.0, qEnvironmentVariable(urlVariable), true);
        // The whole answer has come, and the requester's thread has been at it for a second of
        // processor time: it is inside the head, for minutes.
        QTRY_VERIFY_WITH_TIMEOUT(busiestThreadTicks(QCoreApplication::applicationPid(), "QThread") >= ticksPerSecond(),
                                 Deadline::generousMs);
        if (qEnvironmentVariableIsSet(failVariable))
            QFAIL("failing as the test asked");
    }
};

class tst_TileManagerEnd : public QObject
{
    Q_OBJECT

private slots:
    void endsWhileARequesterIsHeld_data();
    void endsWhileARequesterIsHeld();
};

void tst_TileManagerEnd::endsWhileARequesterIsHeld_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("result");
    QTest::newRow("its test passes") << false << 0 << "PASS   : HeldAtTheEnd::holdARequester()";
    QTest::newRow("its test fails") << true << 1 << "FAIL!  : HeldAtTheEnd::holdARequester() failing as the test asked";
}

void tst_TileManagerEnd::endsWhileARequesterIsHeld()
{
    QFETCH(bool, fails);
    QFETCH(int, exitCode);
    QFETCH(QString, result);
    FaultTileServer server;
    server.answerCapabilitiesWithManyFields(150000);
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(urlVariable), server.url());
    environment.insert(QString::fromLatin1(cacheVariable), cache.path());
    if (fails)
        environment.insert(QString::fromLatin1(failVariable), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(program.waitForStarted(Deadline::generousMs));
    const auto killed = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished();
    });
    // The server answers from this thread's events: the wait runs them.
    const bool ended =
        QTest::qWaitFor([&program] { return program.state() == QProcess::NotRunning; }, Deadline::generousMs);
    const QString output = QString::fromLocal8Bit(program.readAll());
    QVERIFY2(ended, qPrintable(output.right(2000)));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(output.contains(result), qPrintable(output.right(2000)));
    QVERIFY2(output.contains(QStringLiteral("A web map service's requester did not stop within 5 s; the program "
                                            "ends without it.")),
             qPrintable(output.right(2000)));
    QCOMPARE(program.exitCode(), exitCode);
    QCOMPARE(server.requests().size(), 1);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(urlVariable)) {
        HeldAtTheEnd program;
        return QTest::qExec(&program, argc, argv);
    }
    tst_TileManagerEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TileManagerEnd.moc"
