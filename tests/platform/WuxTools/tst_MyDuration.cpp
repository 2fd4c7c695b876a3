#include <MyDuration.h>
#include <MyTime.h>

#include <QtTest>

#include <type_traits>

// (int, int) must not silently pick one of the two two-number constructors.
static_assert(!std::is_constructible<MyDuration, int, int>::value, "MyDuration(1, 3) must be ambiguous");
static_assert(std::is_constructible<MyDuration, double, int>::value, "value and unit");
static_assert(std::is_constructible<MyDuration, int, double>::value, "days and seconds");

class TestMyDuration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overloads();
    void units_data();
    void units();
    void toMSecs_data();
    void toMSecs();
    void negativeSpans();
    void infinity();
    void productsAndQuotients();
};

void TestMyDuration::overloads()
{
    QCOMPARE(MyDuration(2.0, 3).toSeconds(), 7200.0);
    QCOMPARE(MyDuration(0, 1.0).toSeconds(), 1.0);
    QCOMPARE(MyDuration(1, 3.0).toSeconds(), 86403.0);
    QCOMPARE(MyDuration(3.0, 1).toSeconds(), 3.0);
}

void TestMyDuration::units_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("seconds");
    QTest::newRow("milliseconds") << 250.0 << 0 << 0.25;
    QTest::newRow("seconds") << -1.5 << 1 << -1.5;
    QTest::newRow("minutes") << 2.0 << 2 << 120.0;
    QTest::newRow("hours (track windows)") << 1.5 << 3 << 5400.0;
    QTest::newRow("days") << -2.0 << 4 << -172800.0;
}

void TestMyDuration::units()
{
    QFETCH(double, value);
    QFETCH(int, unit);
    QFETCH(double, seconds);
    QCOMPARE(MyDuration(value, unit).toSeconds(), seconds);
}

void TestMyDuration::toMSecs_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("msecs");
    QTest::newRow("exact") << 1.25 << qint64(1250);
    QTest::newRow("rounds down") << 0.1004 << qint64(100);
    QTest::newRow("rounds up") << 0.1006 << qint64(101);
    QTest::newRow("negative rounds to nearest") << -0.0996 << qint64(-100);
    QTest::newRow("several days") << 3.0 * 86400.0 + 0.0015 << qint64(259200002);
    QTest::newRow("zero") << 0.0 << qint64(0);
}

void TestMyDuration::toMSecs()
{
    QFETCH(double, seconds);
    QFETCH(qint64, msecs);
    QCOMPARE(MyDuration(seconds, MyDuration::SECOND).toMSecs(), msecs);
}

void TestMyDuration::negativeSpans()
{
    const MyDuration minus(-90.0, MyDuration::MINUTE);
    QVERIFY(minus < MyDuration::_zero__);
    QCOMPARE(minus.toSeconds(), -5400.0);
    QCOMPARE(-minus, MyDuration(90.0, MyDuration::MINUTE));
    QCOMPARE(minus + MyDuration(90.0, MyDuration::MINUTE), MyDuration::_zero__);
    QCOMPARE(MyDuration(-1, 43200.0).toSeconds(), -43200.0);
    QVERIFY(MyDuration(-1, 0.0) < MyDuration(0, -1.0));
    QVERIFY(MyDuration(0, -1.0) < MyDuration::_zero__);
}

void TestMyDuration::infinity()
{
    const MyDuration year(365.0, MyDuration::DAY);
    QVERIFY(MyDuration::_infinity__ > year * 1e6);
    QVERIFY(MyDuration::_infinity__ >= MyDuration::_infinity__);
    QVERIFY(MyDuration::_infinity__ == MyDuration::_infinity__);
    QVERIFY(MyDuration::_infinity__.isInfinite());
    QVERIFY(MyDuration::_infinity__ * -1.0 < -(year * 1e6));
    QVERIFY(MyDuration(1e300, MyDuration::SECOND).isInfinite());
    QVERIFY(MyDuration(-1e300, MyDuration::DAY) < MyDuration(-1e6, MyDuration::DAY));
    QVERIFY(MyDuration::_epsilon__ > MyDuration::_zero__);
    QVERIFY(MyDuration::_epsilon__ < MyDuration(0.001, MyDuration::MILLISECOND) * 2.0);
}

void TestMyDuration::productsAndQuotients()
{
    const MyDuration d(10.0, MyDuration::SECOND);
    QCOMPARE((d * -2.5).toSeconds(), -25.0);
    QCOMPARE((0.5 * d).toSeconds(), 5.0);
    QCOMPARE((d / 4.0).toSeconds(), 2.5);
    QCOMPARE((d / -4.0).toSeconds(), -2.5);
    QCOMPARE(d / MyDuration(4.0, MyDuration::SECOND), 2.5);
    QVERIFY((d / 0.0).isInfinite());
    MyDuration sum = d;
    sum += MyDuration(1, 0.0);
    QCOMPARE(sum.toSeconds(), 86410.0);
    sum -= MyDuration(2, 0.0);
    QCOMPARE(sum.toSeconds(), -86390.0);
}

QTEST_APPLESS_MAIN(TestMyDuration)
#include "tst_MyDuration.moc"
