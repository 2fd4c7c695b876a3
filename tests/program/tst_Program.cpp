// The built program run as a process: start-up errors end it with 1 and their message, a good
// start greets the broker and answers it, and the broker's leaving ends it only when asked to.

#include "BrokerProcess.h"
#include "ClosedPort.h"
#include "ProjectFile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void startUpFails_data();
    void startUpFails();
    void goodStart();
    void closesWhenTheBrokerLeaves();
    void runsWithoutBroker();

private:
    // Placeholders in arguments: PROJECT (a good project), BROKEN, NOWHERE (unknown projection).
    QStringList expand(const QStringList& arguments) const;
    // Waits until the program's standard error holds \a text; false when it ends or time is up.
    static bool waitForError(QProcess& program, QByteArray& error, const QByteArray& text);

    QTemporaryDir dir_;
    QString project_;
    QString broken_;
    QString nowhere_;
};

void TestProgram::initTestCase()
{
    QVERIFY(dir_.isValid());
    project_ = ProjectFile().write(QDir(dir_.path()), QStringLiteral("good.xml"));
    ProjectFile unknown;
    unknown.projection = QStringLiteral("Nowhere");
    nowhere_ = unknown.write(QDir(dir_.path()), QStringLiteral("nowhere.xml"));
    broken_ = QDir(dir_.path()).filePath(QStringLiteral("broken.xml"));
    QFile file(broken_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<project version=\"1\">\n  <time start=\"2026-03-20\" end=\"2026-03-21\"/>\n  <bogus/>\n</project>\n");
}

QStringList TestProgram::expand(const QStringList& arguments) const
{
    QStringList result;
    for (const QString& a : arguments)
        result << (a == QLatin1String("PROJECT")   ? project_
                   : a == QLatin1String("BROKEN")  ? broken_
                   : a == QLatin1String("NOWHERE") ? nowhere_
                                                   : a);
    return result;
}

bool TestProgram::waitForError(QProcess& program, QByteArray& error, const QByteArray& text)
{
    QElapsedTimer limit;
    limit.start();
    while (!error.contains(text)) {
        if (limit.elapsed() > BrokerProcess::generousMs || program.state() == QProcess::NotRunning)
            return false;
        program.waitForReadyRead(50);
        error += program.readAllStandardError();
    }
    return true;
}

void TestProgram::startUpFails_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no argument") << QStringList() << "Missing project file and client ID!";
    QTest::newRow("port 70000") << QStringList{"PROJECT", "3", "--serverport", "70000"} << "Invalid server port";
    QTest::newRow("bad mode") << QStringList{"PROJECT", "3", "--mode", "Sky"} << "Warning: Unknown initialisation mode";
    QTest::newRow("broken project") << QStringList{"BROKEN", "3"} << "BROKEN:3: ";
    QTest::newRow("unknown projection") << QStringList{"NOWHERE", "3"} << "Unknown map projection : Nowhere";
}

void TestProgram::startUpFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess program;
    program.start(QStringLiteral(ORBISCAN_PATH), expand(arguments));
    QVERIFY(BrokerProcess::waitForEnd(program));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QString expected = message;
    expected.replace(QLatin1String("BROKEN"), broken_);
    const QString error = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(error.contains(expected), qPrintable(error));
}

void TestProgram::goodStart()
{
    BrokerProcess broker;
    QVERIFY(broker.start({"--period", "50", "--ratio", "60"}));
    QProcess program;
    program.start(QStringLiteral(ORBISCAN_PATH),
                  {project_, QStringLiteral("3"), QStringLiteral("--serverport"), QString::number(broker.port())});
    QCOMPARE(broker.waitForLine(QStringLiteral("client 1:")),
             QStringLiteral("client 1: INIT Kartovian CONSTRAINT 1.0 3"));

    // The answers come after the ticks the broker's TIME lines have queued.
    broker.process().write("CMD SERVICE SynchroRequested\n");
    QCOMPARE(broker.waitForLine(QStringLiteral("client 1: CMD SERVICE Synchronized")),
             QStringLiteral("client 1: CMD SERVICE Synchronized"));
    broker.process().write("CMD SERVICE SaveState\n");
    QCOMPARE(broker.waitForLine(QStringLiteral("client 1: CMD SERVICE SaveStateFinished")),
             QStringLiteral("client 1: CMD SERVICE SaveStateFinished"));
    QCOMPARE(program.state(), QProcess::Running);

    program.terminate();
    QVERIFY(BrokerProcess::waitForEnd(program));
}

void TestProgram::closesWhenTheBrokerLeaves()
{
    BrokerProcess broker;
    QVERIFY(broker.start({"--period", "50"}));
    QProcess program;
    program.start(QStringLiteral(ORBISCAN_PATH),
                  {project_, QStringLiteral("3"), QStringLiteral("--serverport"), QString::number(broker.port()),
                   QStringLiteral("--closeondisconnected")});
    QVERIFY(!broker.waitForLine(QStringLiteral("client 1: INIT")).isEmpty());
    broker.process().write("quit\n");
    QVERIFY(BrokerProcess::waitForEnd(broker.process()));
    QVERIFY(BrokerProcess::waitForEnd(program));
    QCOMPARE(program.exitCode(), 1);
    const QString error = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(error.contains(QStringLiteral("Closing application on Broker connection lost")), qPrintable(error));
}

void TestProgram::runsWithoutBroker()
{
    // A port where nobody listens.
    const int port = closedLocalPort();
    QVERIFY(port > 0);
    QProcess program;
    program.start(QStringLiteral(ORBISCAN_PATH), {project_, QStringLiteral("3"), QStringLiteral("--serverport"),
                                                  QString::number(port), QStringLiteral("--closeondisconnected")});
    QByteArray error;
    QVERIFY2(waitForError(program, error, "Connection error to Broker: "), error.constData());
    // The failed connection is not a lost one: the map stays. The program decides that right
    // after the warning, logging its reason first when it closes, so it is ended from outside
    // and must not have ended by itself.
    program.terminate();
    QVERIFY(BrokerProcess::waitForEnd(program));
    error += program.readAllStandardError();
    QVERIFY2(!error.contains("Closing application on Broker connection lost"), error.constData());
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
}

QTEST_MAIN(TestProgram)
#include "tst_Program.moc"
