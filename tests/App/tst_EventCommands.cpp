// The event commands ("CMD EVENT"): load, reload and unload an event file, names unchanged.

#include "CommandWordCheck.h"
#include "MessageLog.h"
#include "ParsingTimeLoop.h"
#include "SignalRecorder.h"

#include <StringTools.h>

#include <QtTest>

// Runs each event command line through the checks shared by the command-word tests. A table slot
// fills the rows and the slot of the matching name hands them to a shared check, so no row is read
// here. The good rows pair a line with its least token count and the signal it gives, the edge
// rows pair it with all signals and warnings expected.
class TestEventCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyWord_data();
    void everyWord();
    void edgeCases_data();
    void edgeCases();
};

void TestEventCommands::everyWord_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("signal");

    // The minimum counts CMD and EVENT too. The quotes keep the path with its space in one token,
    // so this line has five, and the signal carries the path without them.
    QTest::newRow("LoadFile") << "CMD EVENT LoadFile \"/data/events 1.txt\" Earth/Sat1" << 5
                              << "sigEventLoadFile('/data/events 1.txt', 'Earth/Sat1')";
    QTest::newRow("ReloadFile") << "CMD EVENT ReloadFile events.txt" << 4 << "sigEventReloadFile('events.txt')";
    QTest::newRow("UnloadFile") << "CMD EVENT UnloadFile events.txt" << 4 << "sigEventUnloadFile('events.txt')";
}

void TestEventCommands::everyWord()
{
    checkCommandWord(QStringLiteral("CMD EVENT "));
}

void TestEventCommands::edgeCases_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QStringList>("warnings");

    const QStringList none;
    QTest::newRow("load without a satellite")
        << "CMD EVENT LoadFile events.txt" << none
        << QStringList{"Bad CMD EVENT LoadFile message (CMD EVENT LoadFile events.txt) : 5 args expected, got 4."};
    QTest::newRow("a path passes unchanged")
        << "CMD EVENT UnloadFile ../../etc/passwd" << QStringList{"sigEventUnloadFile('../../etc/passwd')"} << none;
    QTest::newRow("group alone") << "CMD EVENT" << none
                                 << QStringList{"Bad CMD EVENT message (CMD EVENT) : 3 args expected, got 2."};
    // Five tokens, enough for LoadFile, so the silence comes from the word and not from the count.
    // Load does not match as a prefix of LoadFile.
    QTest::newRow("unknown word is silent") << "CMD EVENT Load x y" << none << none;
    QTest::newRow("surplus tokens ignored")
        << "CMD EVENT ReloadFile a b c" << QStringList{"sigEventReloadFile('a')"} << none;
}

void TestEventCommands::edgeCases()
{
    checkLineOutcome();
}

QTEST_MAIN(TestEventCommands)
#include "tst_EventCommands.moc"
