// Hostile map layers against the whole program: a web service whose capabilities take long to
// read when the broker goes, and local pyramids whose tiles are no files. The program goes on
// answering, and ends with 1 and nothing else when the broker goes: no thread left running
// into the process's end, no reader waiting for ever.

#include "Deadline.h"
#include "FaultTileServer.h"
#include "ProgramRun.h"
#include "ProgramSession.h"
#include "ThreadTicks.h"
#include "TilePyramid.h"

#include <QtTest>

#include <cmath>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString layerName = QStringLiteral("Hostile");

// What a program must not say at its end: a thread still at work when the process's values went.
void checkCleanEnd(ProgramSession& session)
{
    QString why;
    QVERIFY2(session.finish(&why), qPrintable(why));
    const QString errors = session.errors();
    QCOMPARE(session.exitCode(), 1);
    QVERIFY2(errors.contains(QStringLiteral("Closing application on Broker connection lost")), qPrintable(errors));
    for (const char* fault :
         {"invalid QRegularExpression", "QThread: Destroyed while thread", "runtime error", "ERROR: AddressSanitizer"})
        QVERIFY2(!errors.contains(QLatin1String(fault)), qPrintable(errors.right(4000)));
}

// Starts the program on the test mission with \a layer as the Earth's one layer, shown.
bool startShowing(ProgramSession& session, const QTemporaryDir& dir, const QString& layer, QString* why)
{
    session.project = ProgramRun::missionWithLayers(dir, layer);
    if (session.project.isEmpty()) {
        *why = QStringLiteral("the project could not be written");
        return false;
    }
    if (!session.start(why))
        return false;
    session.send(QStringLiteral("CMD STRUCT LayerVisible \"Earth|%1\" true").arg(layerName));
    return true;
}

// WMS capabilities of one layer offering \a count reference systems, CRS:84 last.
QByteArray manySystems(int count)
{
    QByteArray codes;
    codes.reserve(count * 24);
    for (int i = 0; i < count; ++i)
        codes += "<CRS>EPSG:" + QByteArray::number(100000 + i) + "</CRS>";
    return "<?xml version=\"1.0\"?><WMS_Capabilities version=\"1.3.0\"><Capability><Layer><Name>many</Name>" + codes +
           "<CRS>CRS:84</CRS></Layer></Capability></WMS_Capabilities>";
}

} // namespace

class TestProgramHostileLayers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsWhileTheCapabilitiesAreRead();
    void pyramidOfNamedPipes();
    void endsWhileAHugeHeadIsRead();
};

// The broker goes while the requester reads a long capabilities document on its thread: the
// program waits for that thread before the values it uses go, and ends as always.
void TestProgramHostileLayers::endsWhileTheCapabilitiesAreRead()
{
    FaultTileServer server;
    server.setCapabilities(manySystems(60000));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString url =
        QStringLiteral("http://127.0.0.1:%1/wms?SERVICE=WMS&LAYERS=many&STYLES=&CRS=CRS:84&FORMAT=image/png")
            .arg(server.port());
    ProgramSession session;
    QString why;
    QVERIFY2(startShowing(session, dir,
                          QStringLiteral("<webTiles name=\"%1\" url=\"%2\"/>").arg(layerName, url.toHtmlEscaped()),
                          &why),
             qPrintable(why));
    QVERIFY2(session.sync(&why), qPrintable(why));
    // Shown, the layer asks for the service's capabilities, which the server answers at once;
    // the broker goes as soon as the whole answer has left and the program has answered once
    // more: its requester is then reading the document.
    QTRY_VERIFY_WITH_TIMEOUT(!server.requests().isEmpty() && server.connections() == 0, Deadline::generousMs);
    QCOMPARE(server.requests().size(), 1);
    QVERIFY2(session.sync(&why), qPrintable(why));
    checkCleanEnd(session);
}

// A local pyramid whose tiles past its first level are named pipes, shown: each is passed over
// by name, its parent stands in, and no reader is left waiting for a writer when the broker goes.
void TestProgramHostileLayers::pyramidOfNamedPipes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("pyramid"));
    QVERIFY(TilePyramid::writePyramid(root, 0, 256));
    for (int level = 1; level <= 6; ++level) {
        QVERIFY(QDir().mkpath(QStringLiteral("%1/level%2").arg(root).arg(level)));
        for (int column = 0; column < 2 << level; ++column)
            for (int row = 0; row < 1 << level; ++row)
                QCOMPARE(::mkfifo(QFile::encodeName(TilePyramid::tilePath(root, level, column, row, "png")).constData(),
                                  0600),
                         0);
    }
    ProgramSession session;
    QString why;
    QVERIFY2(startShowing(session, dir,
                          QStringLiteral("<localTiles name=\"%1\" path=\"%2\"/>").arg(layerName, root.toHtmlEscaped()),
                          &why),
             qPrintable(why));
    session.send(QStringLiteral("CMD PROP WindowGeometry 0 0 1280 720"));
    // Drawn, then drawn again once the zoom has settled: the finer tiles are asked for then.
    const QImage shot = session.screenshotWhen(QStringLiteral("pipes"), [&session](const QImage&) {
        return session.errors().contains(QStringLiteral("is left out: not a regular file."));
    });
    QVERIFY(!shot.isNull());
    const QString errors = session.errors();
    QVERIFY2(errors.contains(QStringLiteral("The tile %1/level").arg(root)), qPrintable(errors.left(2000)));
    QVERIFY2(session.sync(&why), qPrintable(why));
    checkCleanEnd(session);
}

// The service answers the capabilities with a head of 150,000 fields, over which the network
// library spends minutes on the requester's thread (its time grows with the square of their
// number). The broker goes meanwhile: the program waits for that thread a few seconds only, says
// so, and ends with 1 all the same.
void TestProgramHostileLayers::endsWhileAHugeHeadIsRead()
{
    FaultTileServer server;
    server.answerCapabilitiesWithManyFields(150000);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ProgramSession session;
    QString why;
    QVERIFY2(
        startShowing(session, dir,
                     QStringLiteral("<webTiles name=\"%1\" url=\"%2\"/>").arg(layerName, server.url().toHtmlEscaped()),
                     &why),
        qPrintable(why));
    QVERIFY2(session.sync(&why), qPrintable(why));
    // The whole answer has left, and a requester's thread has been at it for a second of
    // processor time: it is inside the head, for minutes.
    QTRY_VERIFY_WITH_TIMEOUT(!server.requests().isEmpty() && server.connections() == 0 &&
                                 busiestThreadTicks(session.processId(), "QThread") >= ticksPerSecond(),
                             Deadline::generousMs);
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(busiestThreadTicks(session.processId(), "QThread") >= ticksPerSecond());
    QVERIFY2(session.sync(&why), qPrintable(why));
    checkCleanEnd(session);
    QVERIFY2(session.errors().contains(QStringLiteral("requester did not stop within")),
             qPrintable(session.errors().right(2000)));
}

QTEST_MAIN(TestProgramHostileLayers)
#include "tst_ProgramHostileLayers.moc"
