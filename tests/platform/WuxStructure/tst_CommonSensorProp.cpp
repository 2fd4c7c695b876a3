/*
 * Checks which trace colour a sensor property gives at a time. Entries made with
 * setTraceColorFrom() hold from their time until the next entry, and an invalid colour means no
 * trace. A new project is made for each row and dropped after it.
 */
#include <CommonFactory.h>
#include <CommonProject.h>
#include <CommonSensorProp.h>

#include <QtTest>

#include <memory>

class TestCommonSensorProp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { project_.reset(factory_.newProject()); }
    void cleanup() { project_.reset(); }
    void traceColour_data();
    void traceColour();

private:
    CommonFactory factory_;
    std::unique_ptr<CommonProject> project_;
};

void TestCommonSensorProp::traceColour_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QColor>("expected");

    // Entries: red from 2 January, none from 3 January, green from 4 January.
    QTest::newRow("before the first entry: no trace") << "2026-01-01T00:00:00" << QColor();
    QTest::newRow("at the first entry") << "2026-01-02T00:00:00" << QColor(Qt::red);
    QTest::newRow("between entries") << "2026-01-02T12:00:00" << QColor(Qt::red);
    QTest::newRow("an entry without colour stops the trace") << "2026-01-03T01:00:00" << QColor();
    QTest::newRow("after the last entry") << "2026-02-01T00:00:00" << QColor(Qt::green);
}

void TestCommonSensorProp::traceColour()
{
    QFETCH(QString, time);
    QFETCH(QColor, expected);
    CommonSensorProp prop(project_.get());
    prop.setTraceColorFrom(MyTime::fromCcsdsString("2026-01-02T00:00:00"), Qt::red);
    prop.setTraceColorFrom(MyTime::fromCcsdsString("2026-01-03T00:00:00"), QColor());
    prop.setTraceColorFrom(MyTime::fromCcsdsString("2026-01-04T00:00:00"), Qt::green);
    QCOMPARE(prop.getTraceColor(MyTime::fromCcsdsString(time)), expected);
    // A default-constructed time must give no colour, whatever the row.
    QVERIFY(!prop.getTraceColor(MyTime()).isValid());
}

QTEST_GUILESS_MAIN(TestCommonSensorProp)
#include "tst_CommonSensorProp.moc"
