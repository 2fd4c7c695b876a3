/*
 * Checks the line drawn between two entities: its one or two halves, its label, its pen and the
 * moments at which it is shown, hidden or brought up to date. Linked builds a surface map with two
 * stations and a link whose visibility a FakeStrategy takes from a flag in the test, and tick()
 * drives one updater pass. The link needs its entities before setAnchors(), which turns them into
 * projectable ends, and its strategy and ends before init(). It must also leave the updater before
 * it is destroyed.
 */
#include "Carto/Entities/Link.h"

#include "Carto/Entities/GroundStation.h"
#include "Geometry/LinkVisibilityStrategy.h"
#include "Geometry/ProjectableAnchor.h"
#include "Graphics/TextItem.h"

#include "SurfaceEntities.h"

#include <CommonLineStyle.h>
#include <CommonPOI.h>
#include <VisualizerType.h>

#include <QGraphicsItemGroup>
#include <QGraphicsLineItem>
#include <QPen>
#include <QtTest>

using namespace Orbiscan;
using namespace SurfaceEntities;
using Carto::Link;

namespace {

const double earthRadius = 6378.137;

// A strategy the test decides: seen or not, and "${distance}" as a fixed 42.
class FakeStrategy : public Geometry::LinkVisibilityStrategy
{
public:
    // Keeps a pointer and not a copy, so a test can flip its flag after setStrategy() has taken
    // the strategy away. The flag must live as long as the link asks for visibility.
    explicit FakeStrategy(bool* visible)
        : visible_(visible)
    {
    }
    bool isVisible(const MyTime&) const override { return *visible_; }
    QString getLabel(const MyTime&, const QString& labelTemplate) const override
    {
        return QString(labelTemplate).replace(QStringLiteral("${distance}"), QStringLiteral("42"));
    }

private:
    bool* visible_;
};

// Two stations on the surface view's body, linked; the first end is the far one.
struct Linked
{
    // Members are built in this order: the stations need map and earth. In reverse, owned destroys
    // the link while the map still exists.
    Map map{Carto::SurfaceMode};
    Carto::Body* earth = map.body(QStringLiteral("Earth"), earthRadius);
    Carto::GroundStation* first;
    Carto::GroundStation* second;
    std::unique_ptr<Structure::Visualizers::Visualizer> owned;
    Link* link = nullptr;
    bool visible = true;

    Linked(double firstLon, double secondLon, bool withStrategy = true)
        : first(map.station(QStringLiteral("A"), earth, 10.0, firstLon, 0.0))
        , second(map.station(QStringLiteral("B"), earth, -10.0, secondLon, 0.0))
    {
        earth->setReferenceMode(Carto::SurfaceMode);
        map.start(earth);
        owned.reset(map.factory.newVisualizer(Structure::Visualizers::VisualizerType(0), map.builder.project()));
        link = dynamic_cast<Link*>(owned.get());
        link->setFirstEntity(first);
        link->setSecondEntity(second);
        link->setTextFormat(QStringLiteral("${distance} km"));
        if (withStrategy) {
            std::unique_ptr<Geometry::LinkVisibilityStrategy> strategy(new FakeStrategy(&visible));
            link->setStrategy(strategy);
        }
        // With no reference station both ends are taken from the entities themselves;
        // zenithAnchor() covers the other case.
        link->setAnchors(nullptr);
        link->init(map.scene.get(), map.updater.get());
    }
    // The destructor body runs before the members are destroyed, so the updater drops the link
    // while the link still exists.
    ~Linked() { map.updater->unregisterUpdatable(link); }
    void tick() { map.updater->update(at("2024-01-01T12:00:00")); }
    QPointF scene(const Carto::GroundStation* s) const { return s->getScenePosition(); }
};

bool near(const QPointF& a, const QPointF& b)
{
    return (a - b).manhattanLength() < 1e-9;
}

} // namespace

class TestLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void lineAndLabel_data();
    void lineAndLabel();
    void penAfterTheFirstPass();
    void enabling();
    void newFormatAtTheNextRefresh();
    void hiddenWithoutStrategyOrProjectableEnd();
    void zenithAnchor();
};

void TestLink::cleanup()
{
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}

void TestLink::lineAndLabel_data()
{
    QTest::addColumn<double>("firstLon");
    QTest::addColumn<double>("secondLon");
    QTest::addColumn<bool>("crossing");
    QTest::newRow("no seam") << 10.0 << 40.0 << false;
    // The short way from 170 to -170 is 20 degrees across the map's seam, so the line has to be
    // split; drawn in one piece it would run across the map.
    QTest::newRow("seam crossing east to west") << 170.0 << -170.0 << true;
    QTest::newRow("seam crossing west to east") << -170.0 << 170.0 << true;
}

// The first half starts at the second station and runs towards the first. Without a seam it is the
// whole line and the second half stays empty.
void TestLink::lineAndLabel()
{
    QFETCH(double, firstLon);
    QFETCH(double, secondLon);
    QFETCH(bool, crossing);
    Linked l(firstLon, secondLon);
    QVERIFY(!l.link->getGroup()->isVisible());
    QCOMPARE(l.link->getGroup()->zValue(), 109.0);
    l.tick();
    QVERIFY(l.link->getGroup()->isVisible());
    const QPointF a = l.scene(l.first);
    const QPointF b = l.scene(l.second);
    const QLineF firstHalf = l.link->getFirstHalf()->line();
    const QLineF secondHalf = l.link->getSecondHalf()->line();
    QVERIFY(near(firstHalf.p1(), b));
    if (crossing) {
        // The edge is read from where each station lands: with b in the left half, the first half
        // ends at x = 0 and the second starts at x = width. Both meet the seam at the same height.
        const double width = l.map.projection->getWidth();
        // Each half ends at the map's edge, on its own side.
        QVERIFY(qAbs(firstHalf.p2().x() - (b.x() < width / 2 ? 0.0 : width)) < 1e-9);
        QVERIFY(qAbs(secondHalf.p1().x() - (a.x() < width / 2 ? 0.0 : width)) < 1e-9);
        QVERIFY(near(secondHalf.p2(), a));
        QCOMPARE(firstHalf.p2().y(), secondHalf.p1().y());
    } else {
        QVERIFY(near(firstHalf.p2(), a));
        QCOMPARE(secondHalf, QLineF());
    }
    // The label sits at the middle of the first half, not of the whole link, so it stays on a
    // drawn piece when the line is split.
    QVERIFY(near(l.link->getLabel()->pos(), firstHalf.center()));
    QCOMPARE(l.link->getLabel()->getText(), QStringLiteral("42 km"));
}

// Style changes reach the pens of both halves at the next pass, while the label keeps the colour
// it had at the start. The pens stay cosmetic, so their width does not scale with the view.
void TestLink::penAfterTheFirstPass()
{
    Linked l(10.0, 40.0);
    CommonLineStyle* style = l.link->getLineStyle();
    const QColor initial = style->getColor();
    QCOMPARE(l.link->getFirstHalf()->pen().style(), Qt::DashLine);
    QVERIFY(l.link->getFirstHalf()->pen().isCosmetic());
    QCOMPARE(l.link->getLabel()->getColor(), initial);
    style->setColor(Qt::red);
    style->setStyle(CommonLineStyle::eSolid);
    style->setWidth(2);
    l.tick();
    for (QGraphicsLineItem* half : {l.link->getFirstHalf(), l.link->getSecondHalf()}) {
        const QPen pen = half->pen();
        QCOMPARE(pen.color(), QColor(Qt::red));
        QCOMPARE(pen.style(), Qt::SolidLine);
        QCOMPARE(pen.width(), 2);
        QVERIFY(pen.isCosmetic());
    }
    QCOMPARE(l.link->getLabel()->getColor(), initial);
}

void TestLink::enabling()
{
    Linked l(10.0, 40.0);
    l.tick();
    QVERIFY(l.link->getGroup()->isVisible());
    l.link->setEnabled(false);
    QVERIFY(!l.link->getGroup()->isVisible());
    // A pass must not bring a disabled link back, even though the strategy still reports it as
    // visible.
    l.tick();
    QVERIFY(!l.link->getGroup()->isVisible());
    // Enabled again: brought up to date at once, without a tick.
    l.link->getFirstHalf()->setLine(QLineF());
    // The line was blanked just before, so finding its end at the first station proves that
    // enabling recomputed it.
    l.link->setEnabled(true);
    QVERIFY(l.link->getGroup()->isVisible());
    QVERIFY(near(l.link->getFirstHalf()->line().p2(), l.scene(l.first)));
    // Out of sight of each other: hidden at the next pass, and not shown by enabling.
    l.visible = false;
    l.tick();
    QVERIFY(!l.link->getGroup()->isVisible());
    l.link->setEnabled(false);
    l.link->setEnabled(true);
    QVERIFY(!l.link->getGroup()->isVisible());
}

void TestLink::newFormatAtTheNextRefresh()
{
    Linked l(10.0, 40.0);
    l.tick();
    // A new format is stored and takes effect at the next pass, whereas setTextVisible(false)
    // below hides the label at once.
    l.link->setTextFormat(QStringLiteral("d=${distance}"));
    QCOMPARE(l.link->getLabel()->getText(), QStringLiteral("42 km"));
    l.tick();
    QCOMPARE(l.link->getLabel()->getText(), QStringLiteral("d=42"));
    QFont font;
    font.setPointSize(17);
    l.link->setTextFont(font);
    l.link->setTextVisible(false);
    QVERIFY(!l.link->getLabel()->isVisible());
}

void TestLink::hiddenWithoutStrategyOrProjectableEnd()
{
    {
        Linked l(10.0, 40.0, false);
        l.tick();
        QVERIFY(!l.link->getGroup()->isVisible());
    }
    {
        Linked l(10.0, 40.0);
        // The qualified call bypasses virtual dispatch and so makes the plain CommonPOI, which
        // gives the link no projectable end.
        std::unique_ptr<CommonPOI> place(l.map.factory.CommonFactory::newPOI(l.map.builder.project()));
        l.link->setSecondEntity(place.get());
        // The ends are not refreshed by setSecondEntity() alone; setAnchors() has to run again to
        // see the new entity.
        l.link->setAnchors(nullptr);
        QVERIFY(!l.link->getSecondEnd());
        l.tick();
        QVERIFY(!l.link->getGroup()->isVisible());
    }
}

// In a zenith view the reference station has no place of its own on the map, so setAnchors() puts
// an anchor at elevation 90 in its stead. The other end remains the station itself.
void TestLink::zenithAnchor()
{
    Map map(Carto::ZenithMode);
    Carto::Body* earth = map.body(QStringLiteral("Earth"), earthRadius);
    Carto::GroundStation* reference = map.station(QStringLiteral("Kourou"), earth, 5.2, -52.8, 10.0);
    Carto::GroundStation* other = map.station(QStringLiteral("Toulouse"), earth, 43.6, 1.4, 150.0);
    map.start(earth, reference);
    std::unique_ptr<Structure::Visualizers::Visualizer> owned(
        map.factory.newVisualizer(Structure::Visualizers::VisualizerType(0), map.builder.project()));
    auto* link = dynamic_cast<Link*>(owned.get());
    QVERIFY(link);
    QCOMPARE(link->getTextFormat(), QStringLiteral("El:${elevation}° Az:${azimuth}° (${distance} km)"));
    link->setFirstEntity(other);
    link->setSecondEntity(reference);
    bool visible = true;
    std::unique_ptr<Geometry::LinkVisibilityStrategy> strategy(new FakeStrategy(&visible));
    link->setStrategy(strategy);
    // setStrategy() takes the pointer over and leaves the caller's unique_ptr empty.
    QVERIFY(!strategy);
    link->setAnchors(reference);
    QVERIFY(link->getFirstEnd() == other);
    auto* anchor = dynamic_cast<Geometry::ProjectableAnchor*>(link->getSecondEnd());
    QVERIFY(anchor);
    link->init(map.scene.get(), map.updater.get());
    map.updater->update(at("2024-01-01T12:00:00"));
    const QPointF zenith = map.projection->project(Geometry::GeoCoord(90.0, 0.0));
    QVERIFY2(
        near(anchor->getScenePosition(), zenith) || (anchor->getScenePosition() - zenith).manhattanLength() < 1e-6,
        qPrintable(QStringLiteral("%1 %2").arg(anchor->getScenePosition().x()).arg(anchor->getScenePosition().y())));
    // The reference is the second entity, and lines start there, so the first half begins at the
    // zenith.
    QVERIFY((link->getFirstHalf()->line().p1() - zenith).manhattanLength() < 1e-6);
    // Done by hand, as Linked is not used here: owned is destroyed before map, and the updater
    // must not keep the link beyond that.
    map.updater->unregisterUpdatable(link);
}

QTEST_MAIN(TestLink)
#include "tst_Link.moc"
