#include <MyTime.h>

#include <QtTest>

#include <cmath>
#include <limits>

// Julian days counted from 1950 of reference instants; JD 2433282.5 is 1950-01-01T00:00Z.
class TestMyTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jd1950RoundTrip_data();
    void jd1950RoundTrip();
    void stringRoundTrip_data();
    void stringRoundTrip();
    void knownInstants_data();
    void knownInstants();
    void ccsdsParsing_data();
    void ccsdsParsing();
    void invalidOrdering();
    void arithmetic();
    void originAndDoubleConstructorAgree();
    void isoText();
    void metaTypeRegistered();
};

void TestMyTime::jd1950RoundTrip_data()
{
    QTest::addColumn<double>("jd");
    QTest::newRow("origin") << 0.0;
    QTest::newRow("just before a day boundary") << 18262.0 - 1e-9;
    QTest::newRow("exactly a day boundary") << 18263.0;
    QTest::newRow("just after a day boundary") << 18263.0 + 1e-9;
    QTest::newRow("J2000 noon") << 18262.5;
    QTest::newRow("before 1950") << -1234.75;
    QTest::newRow("just before 1950") << -1e-8;
    QTest::newRow("year 2200") << 91311.123456789;
    QTest::newRow("year 1700") << -91310.987654321;
}

void TestMyTime::jd1950RoundTrip()
{
    QFETCH(double, jd);
    const MyTime t = MyTime::fromJD1950(jd);
    QVERIFY(t.isValid());
    QVERIFY(t.getDaySec().sec >= 0.0 && t.getDaySec().sec < 86400.0);
    // Within one microsecond, whatever the magnitude.
    QVERIFY2(std::fabs(t.toJD1950() - jd) * 86400.0 < 1e-6, qPrintable(QString::number(t.toJD1950(), 'g', 17)));
    QCOMPARE(MyTime(jd), t);
}

void TestMyTime::stringRoundTrip_data()
{
    QTest::addColumn<qint64>("day");
    QTest::addColumn<double>("sec");
    QTest::newRow("origin") << qint64(0) << 0.0;
    QTest::newRow("last microsecond of a day") << qint64(27000) << 86399.999999;
    QTest::newRow("first microsecond of a day") << qint64(27001) << 0.000001;
    QTest::newRow("noon") << qint64(25555) << 43200.0;
    QTest::newRow("negative day, mid-day") << qint64(-1) << 43200.25;
    QTest::newRow("negative day, tiny second") << qint64(-365) << 0.000123;
    QTest::newRow("negative day, almost next") << qint64(-1) << 86399.9999995;
    QTest::newRow("year 2250") << qint64(109573) << 12345.678901;
}

void TestMyTime::stringRoundTrip()
{
    QFETCH(qint64, day);
    QFETCH(double, sec);
    const MyTime t(DaySec{day, sec});
    const QString text = t.toJD1950String();
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    QVERIFY2(ok, qPrintable(text));
    const MyTime back = MyTime::fromJD1950(parsed);
    const double errorSeconds = std::fabs((back - t).toSeconds());
    QVERIFY2(errorSeconds < 1e-6, qPrintable(QStringLiteral("%1 off by %2 s").arg(text).arg(errorSeconds)));
    QVERIFY(!text.contains(QLatin1Char('e')));
}

void TestMyTime::knownInstants_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("jd1950");
    QTest::newRow("J2000") << "2000-01-01T12:00:00" << 18262.5;
    QTest::newRow("origin") << "1950-01-01T00:00:00.000" << 0.0;
    QTest::newRow("Unix epoch") << "1970-01-01T00:00:00Z" << 7305.0;
    QTest::newRow("day of year, leap year") << "2024-366T00:00:00" << 27393.0;
    QTest::newRow("before 1950") << "1949-12-31T18:00:00" << -0.25;
}

void TestMyTime::knownInstants()
{
    QFETCH(QString, text);
    QFETCH(double, jd1950);
    bool ok = false;
    const MyTime t = MyTime::fromCcsdsString(text, &ok);
    QVERIFY(ok);
    QCOMPARE(t.toJD1950(), jd1950);
}

void TestMyTime::ccsdsParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("iso");
    QTest::newRow("calendar with milliseconds") << "2026-12-19T12:00:00.000" << true << "2026-12-19T12:00:00.000Z";
    QTest::newRow("day of year") << "2026-353T12:00:00" << true << "2026-12-19T12:00:00.000Z";
    QTest::newRow("trailing Z") << "2026-353T12:00:00Z" << true << "2026-12-19T12:00:00.000Z";
    QTest::newRow("fraction of second") << "2026-12-19T23:59:59.9994" << true << "2026-12-19T23:59:59.999Z";
    QTest::newRow("date only") << "2026-12-19" << true << "2026-12-19T00:00:00.000Z";
    QTest::newRow("day 366 of a common year") << "2026-366T00:00:00" << false << "";
    QTest::newRow("day 0") << "2026-000T00:00:00" << false << "";
    QTest::newRow("month 13") << "2026-13-01T00:00:00" << false << "";
    QTest::newRow("hour 24") << "2026-12-19T24:00:00" << false << "";
    QTest::newRow("garbage") << "tomorrow" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void TestMyTime::ccsdsParsing()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, iso);
    bool ok = !valid;
    const MyTime t = MyTime::fromCcsdsString(text, &ok);
    QCOMPARE(ok, valid);
    QCOMPARE(t.isValid(), valid);
    if (valid)
        QCOMPARE(t.toString(), iso);
}

void TestMyTime::invalidOrdering()
{
    const MyTime invalid;
    const MyTime early = MyTime::fromJD1950(-100000.0);
    QVERIFY(!invalid.isValid());
    QVERIFY(!MyTime::_invalid__.isValid());
    QVERIFY(invalid == MyTime::_invalid__);
    QVERIFY(!(invalid != MyTime::_invalid__));
    QVERIFY(!(invalid < MyTime::_invalid__));
    QVERIFY(invalid <= MyTime::_invalid__);
    QVERIFY(invalid < early);
    QVERIFY(!(early < invalid));
    QVERIFY(early > invalid);
    QVERIFY(invalid != early);
    QVERIFY(!MyTime(std::nan("")).isValid());
    QVERIFY(!MyTime(1e300).isValid());
    QVERIFY(!MyTime::fromJD1950(-1e300).isValid());
    QVERIFY(!MyTime(std::numeric_limits<double>::infinity()).isValid());
    QVERIFY(!(invalid + MyDuration(1.0, MyDuration::SECOND)).isValid());
    QCOMPARE(invalid - early, MyDuration::_zero__);
}

void TestMyTime::arithmetic()
{
    const MyTime t = MyTime::fromJD1950(100.75);
    const MyTime later = t + MyDuration(0.5, MyDuration::DAY);
    QCOMPARE(later.toJD1950(), 101.25);
    QCOMPARE(later - t, MyDuration(0.5, MyDuration::DAY));
    QCOMPARE(t - later, MyDuration(-0.5, MyDuration::DAY));
    QVERIFY((t - later) < MyDuration::_zero__);
    MyTime moved = t;
    moved += MyDuration(-36.0, MyDuration::HOUR);
    QCOMPARE(moved.toJD1950(), 99.25);
    moved -= MyDuration(-36.0, MyDuration::HOUR);
    QCOMPARE(moved, t);
    QCOMPARE(MyDuration(t, later), later - t);
    QVERIFY(!(t + MyDuration::_infinity__).isValid());
    // Microsecond steps survive far from the origin.
    const MyTime far = MyTime::fromJD1950(91311.0);
    QVERIFY(far + MyDuration::_epsilon__ > far);
    QCOMPARE(((far + MyDuration::_epsilon__) - far).toSeconds(), 1e-6);
}

void TestMyTime::originAndDoubleConstructorAgree()
{
    QVERIFY(MyTime::_origin__.isValid());
    QCOMPARE(MyTime::_origin__, MyTime(0.0));
    QCOMPARE(MyTime::_origin__.toString(), QStringLiteral("1950-01-01T00:00:00.000Z"));
    QVERIFY(MyTime(2.0) > MyTime::fromJD1950(1.0));
}

void TestMyTime::isoText()
{
    // Rounding to the millisecond may carry into the next day.
    const MyTime t(DaySec{0, 86399.9996});
    QCOMPARE(t.toString(), QStringLiteral("1950-01-02T00:00:00.000Z"));
    QCOMPARE(MyTime().toString(), QStringLiteral("invalid"));
    QCOMPARE(MyTime().toJD1950String(), QStringLiteral("nan"));
    QCOMPARE(MyTime::fromJD1950(-0.5).toJD1950String(), QStringLiteral("-0.500000000000"));
    QCOMPARE(MyTime::fromJD1950(-2.0).toJD1950String(), QStringLiteral("-2.000000000000"));
    QCOMPARE(MyTime::fromJD1950(18262.5).toJD1950String(), QStringLiteral("18262.500000000000"));
    const MyTime now = MyTime::fromMSecsSinceEpoch(1766145600123LL);
    QCOMPARE(now.toMSecsSinceEpoch(), 1766145600123LL);
}

void TestMyTime::metaTypeRegistered()
{
    QVERIFY(QMetaType::type("MyTime") != QMetaType::UnknownType);
    const QVariant v = QVariant::fromValue(MyTime::fromJD1950(3.0));
    QCOMPARE(v.value<MyTime>(), MyTime::fromJD1950(3.0));
}

QTEST_APPLESS_MAIN(TestMyTime)
#include "tst_MyTime.moc"
