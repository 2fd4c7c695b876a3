// The four command tables hold together: every row's key is its group and word and is on the
// whitelist, its minimum covers every value it reads, and look-ups are exact.

#include "App/BrokerProtocol.h"
#include "App/DisplayCommands.h"
#include "App/EventCommands.h"
#include "App/PropertyCommands.h"
#include "App/ServiceCommands.h"

#include <QtTest>

#include <memory>

using namespace Orbiscan::App;

// Qt Test calls rows() once for each row that rows_data() adds, so each table is built and checked
// apart from the others.
class TestBrokerCommandTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data();
    void rows();
};

void TestBrokerCommandTable::rows_data()
{
    // An index that rows() turns into a table object; 0 to 2 have their own case and 3 takes the
    // default branch.
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("group");
    // The words acted on as soon as the group passed its checks.
    QTest::addColumn<QStringList>("withoutKey");

    QTest::newRow("display") << 0 << "CMD STRUCT" << QStringList{};
    QTest::newRow("property") << 1 << "CMD PROP" << QStringList{};
    QTest::newRow("event") << 2 << "CMD EVENT" << QStringList{};
    // The order counts: rows() collects the words without a key in table order and compares the
    // two lists element by element.
    QTest::newRow("service") << 3 << "CMD SERVICE" << QStringList{"SaveState", "SaveWindow", "SynchroRequested"};
}

void TestBrokerCommandTable::rows()
{
    QFETCH(int, table);
    QFETCH(QString, group);
    QFETCH(QStringList, withoutKey);

    std::unique_ptr<BrokerCommandTable> commands;
    switch (table) {
    case 0:
        commands = std::make_unique<DisplayCommands>();
        break;
    case 1:
        commands = std::make_unique<PropertyCommands>();
        break;
    case 2:
        commands = std::make_unique<EventCommands>();
        break;
    default:
        commands = std::make_unique<ServiceCommands>();
        break;
    }
    // One mode is enough here, since tst_BrokerProtocol checks that the set of keys is the same in
    // modes 0 to 4.
    const BrokerProtocol whitelist(Orbiscan::Carto::SurfaceMode);
    QCOMPARE(commands->group(), group);
    QVERIFY(whitelist.accepts(group));
    QStringList seenWithoutKey;
    for (const BrokerCommandTable::Command& command : commands->commands()) {
        const QByteArray name = command.word.toLatin1();
        // Compared by address: find must return this very row, so two rows with the same word
        // cannot both pass.
        QCOMPARE(commands->find(command.word), &command);
        QVERIFY2(!commands->find(command.word.toLower()), name.constData());
        QVERIFY2(command.emitter, name.constData());
        // A row without a key must read no values, and its full text must be missing from the
        // whitelist too.
        if (command.key.isEmpty()) {
            seenWithoutKey << command.word;
            QVERIFY2(command.values.isEmpty(), name.constData());
            QVERIFY2(!whitelist.accepts(group + QLatin1Char(' ') + command.word), name.constData());
            continue;
        }
        QCOMPARE(command.key, group + QLatin1Char(' ') + command.word);
        QVERIFY2(whitelist.accepts(command.key), name.constData());
        int read = 0;
        for (BrokerArguments::Kind kind : command.values)
            if (kind != BrokerArguments::Rest)
                ++read;
        // The 3 stands for "CMD", the group's second word and the command word. With two values
        // read, the minimum must be at least 5; a Rest value is not counted, as it may take no
        // words at all.
        QVERIFY2(command.minimum >= 3 + read, name.constData());
    }
    // Compared after the loop, so a row that gains or loses its key shows up even if its own
    // checks passed.
    QCOMPARE(seenWithoutKey, withoutKey);
}

QTEST_GUILESS_MAIN(TestBrokerCommandTable)
#include "tst_BrokerCommandTable.moc"
