#include <CommonFactory.h>
#include <CommonLineStyle.h>
#include <CommonProject.h>

#include <QtTest>

#include <memory>

class TestCommonLineStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { project_.reset(factory_.newProject()); }
    void cleanup() { project_.reset(); }
    void penStyles_data();
    void penStyles();
    void colourSetsAreCounted();

private:
    CommonFactory factory_;
    std::unique_ptr<CommonProject> project_;
};

void TestCommonLineStyle::penStyles_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("style");

    QTest::newRow("0 solid") << 0 << int(Qt::SolidLine);
    QTest::newRow("1 dashed, the station links' code") << 1 << int(Qt::DashLine);
    QTest::newRow("2 dotted") << 2 << int(Qt::DotLine);
    QTest::newRow("3 dash-dot") << 3 << int(Qt::DashDotLine);
    QTest::newRow("4 dash-dot-dot") << 4 << int(Qt::DashDotDotLine);
    QTest::newRow("5 none") << 5 << int(Qt::NoPen);
    QTest::newRow("unknown code draws solid") << 42 << int(Qt::SolidLine);
    QTest::newRow("negative code draws solid") << -1 << int(Qt::SolidLine);
}

void TestCommonLineStyle::penStyles()
{
    QFETCH(int, code);
    QFETCH(int, style);
    CommonLineStyle line(project_.get());
    line.setStyle(code);
    QCOMPARE(int(line.getQtPenStyle()), style);
}

void TestCommonLineStyle::colourSetsAreCounted()
{
    // A reader keeping a style's colour reads it again once the count moved on: every set counts,
    // on any style, also of the colour it already has.
    CommonLineStyle first(project_.get());
    CommonLineStyle second(project_.get());
    const quint64 before = CommonLineStyle::getColorChanges();
    first.setColor(Qt::red);
    QCOMPARE(CommonLineStyle::getColorChanges(), before + 1);
    second.setColor(Qt::red);
    second.setColor(Qt::red);
    QCOMPARE(CommonLineStyle::getColorChanges(), before + 3);
    QCOMPARE(second.getColor(), QColor(Qt::red));
    // Width and style are read once by their users: they count nothing.
    first.setWidth(3);
    first.setStyle(CommonLineStyle::eDash);
    QCOMPARE(CommonLineStyle::getColorChanges(), before + 3);
}

QTEST_GUILESS_MAIN(TestCommonLineStyle)
#include "tst_CommonLineStyle.moc"
