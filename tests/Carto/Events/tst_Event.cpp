/*
 * Checks event icons on a small map: their rectangles and anchors, tooltip, line colour, overlaps
 * on screen, label lines in a stack, and the fan that a hover opens. IconMap holds the scene, the
 * view and the objects the icons point to; a test adds icons to it, drives them by a paint or by
 * hover and mouse events, then reads the state the icons keep. Stack leaders and indices come from
 * a paint, so they are read only after one. The current projection is a global that IconMap sets
 * and clears, so only one IconMap may live at a time.
 */
#include "Carto/Events/AnimatedGroup.h"
#include "Carto/Events/Event.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Graphics/RasterHold.h"
#include "Graphics/WorldScene.h"

#include "Deadline.h"
#include "TrackedSatellite.h"

#include <CommonEventDecoration.h>
#include <CommonEventType.h>
#include <CommonIcon.h>
#include <CommonLineStyle.h>
#include <CommonSatellite.h>
#include <MyTime.h>
#include <ShapeIconLayer.h>

#include <QFrame>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>
#include <random>

using namespace Orbiscan;
using Carto::Event;

namespace {

// Event icons on a 2 by 1 map shown 200 pixels a scene unit: one pixel is 0.005.
struct IconMap
{
    // The scene and the view come after the projection and are destroyed before it, since members
    // go in reverse order. The scene takes the projection's address in its own initialiser, so
    // this order must stay.
    Geometry::EquirectangularProjection projection;
    Graphics::WorldScene scene{&projection};
    QGraphicsView view;
    // The class matters: lineColour expects a colour from this satellite's track and none from a
    // plain CommonSatellite.
    std::unique_ptr<CommonSatellite> satellite{new TrackedSatellite()};
    std::vector<std::unique_ptr<CommonEventType>> types;

    // At 200 pixels a unit the 2 by 1 map fills the 400 by 200 viewport exactly, once the frame
    // and the scroll bars are gone. Scene point (1.0, 0.5) is then pixel (200, 100), which the
    // offsets in the mouse tests count from.
    IconMap()
    {
        Geometry::setCurrentProjection(&projection);
        satellite->setName(QStringLiteral("SAT"));
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFixedSize(400, 200);
        view.scale(200, 200);
        view.centerOn(1.0, 0.5);
    }
    ~IconMap()
    {
        // The icons go first: the scene deletes them, the types go after.
        scene.clear();
        // The global would otherwise point to the projection member after this map is destroyed.
        Geometry::setCurrentProjection(nullptr);
    }

    //! A type drawn with a square of \a size pixels anchored by \a alignment; size 0: no decoration.
    CommonEventType* type(int size, int alignment = CommonIcon::eCenter)
    {
        // The vector owns the type. The returned pointer stays valid when the vector grows,
        // because only the unique_ptr moves, not the type it points to.
        types.emplace_back(new CommonEventType(QStringLiteral("T"), nullptr, nullptr));
        CommonEventType* t = types.back().get();
        if (size > 0) {
            auto* decoration = new CommonEventDecoration(nullptr, t);
            auto* icon = new CommonIcon(nullptr);
            auto* layer = new ShapeIconLayer(nullptr);
            layer->setShape(ShapeIconLayer::eSquare);
            layer->setSymbolSize(size);
            icon->addLayer(layer);
            // The alignment is a plain int, so that codes outside the enumeration, such as 9 and
            // -1 in anchors_data, can be passed on as they are.
            icon->setAlignment(alignment);
            icon->setNiceColor(Qt::yellow);
            decoration->setCustomIcon(icon);
            t->addDecoration(decoration);
        }
        return t;
    }
    // Gives each icon a type of its own and leaves the icon to the scene, which deletes it. The
    // position is in scene units, the size in pixels.
    Event* icon(const QString& name, const QPointF& at, int size = 16, const MyTime& date = MyTime::_origin__)
    {
        auto* event = new Event(date, name, type(size), nullptr, satellite.get());
        event->setView(&view);
        event->setHomePosition(at);
        scene.addItem(event);
        // An event starts hidden, as startsHiddenWithItsTooltip checks, and a hidden one is left
        // out of the stacks.
        event->show();
        return event;
    }
    // Runs the icons' paint code without a window on screen: the view renders into an image that
    // is thrown away. What counts is the side effect, the stacks and labels that the icons work
    // out while they are painted.
    void paint()
    {
        QImage image(view.viewport()->size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        view.render(&painter);
    }
    // Sends the enter event straight to the given icon, so the choice of the hovered one does not
    // depend on which icon lies on top. The fan it opens is then found by searching the scene;
    // null means that no fan opened.
    Carto::AnimatedGroup* hover(Event* event)
    {
        QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
        scene.sendEvent(event, &enter);
        for (QGraphicsItem* item : scene.items())
            if (auto* group = dynamic_cast<Carto::AnimatedGroup*>(item))
                return group;
        return nullptr;
    }
    // The pointer must not be used after this call, because the group removes itself while it
    // handles the event.
    void leave(Carto::AnimatedGroup* group)
    {
        QGraphicsSceneHoverEvent leaveEvent(QEvent::GraphicsSceneHoverLeave);
        scene.sendEvent(group, &leaveEvent);
    }
    //! The pixel offset on screen from \a a to \a b.
    QPointF pixels(const QPointF& a, const QPointF& b) const { return (b - a) * 200.0; }
};

// What the scene's own query through the view gives for \a event: the items whose bounding
// rectangles meet its rectangle on screen and whose shapes overlap its shape there.
QList<QGraphicsItem*> queriedOnScreen(Event* event, QGraphicsView& view)
{
    // Icons ignore the view's zoom, so the scene area they cover depends on it: 16 pixels are 0.08
    // units at a scale of 200 but 0.8 at a scale of 20. The rectangle is therefore taken to
    // viewport pixels first, and back to the scene for the query.
    const QTransform viewport = view.viewportTransform();
    const QRectF onScreen = event->deviceTransform(viewport).mapRect(event->boundingRect());
    QList<QGraphicsItem*> result;
    // The order counts as well as the content: topmost first, which is the order in which stack
    // lines are numbered. The query selects by bounding rectangle, then collidesWithItem narrows
    // the result by shape.
    for (QGraphicsItem* item : view.scene()->items(viewport.inverted().mapRect(onScreen),
                                                   Qt::IntersectsItemBoundingRect, Qt::DescendingOrder, viewport))
        if (item != event && item->isVisible() && event->collidesWithItem(item, Qt::IntersectsItemBoundingRect))
            result.append(item);
    return result;
}

// An item that counts the times it is asked for its bounding rectangle.
class CountedRect : public QGraphicsRectItem
{
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    // The scene and the icons reach the item through this virtual method, so each question about
    // its place adds to the counter.
    QRectF boundingRect() const override
    {
        ++asked;
        return QGraphicsRectItem::boundingRect();
    }
    // Mutable because boundingRect() is const. A test sets it back to zero just before the paint
    // it measures.
    mutable int asked = 0;
};

} // namespace

namespace {

// Adds the item at its stacking value, at the top of the scene or in a raster's hold there.
void addToScene(QGraphicsScene& scene, QGraphicsItem* item, bool held)
{
    if (!held) {
        scene.addItem(item);
        return;
    }
    // An item's stacking value ranks it only among its siblings, so the hold must carry the value
    // for the held item to keep its place among the icons. The caller has to set that value before
    // this call.
    auto* hold = new Graphics::RasterHold(item->zValue(), scene.sceneRect());
    scene.addItem(hold);
    hold->hold(item);
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot of the same name ending
// in _data. Each test builds its own IconMap, so no icon or stack carries over from one to the
// next.
class TestEvent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsHiddenWithItsTooltip();
    void boundingRectangle_data();
    void boundingRectangle();
    void anchors_data();
    void anchors();
    void withoutDecoration();
    void lineColour();
    void collidesOnScreen();
    void stackLabels();
    void nonEventColliderTakesALine_data();
    void nonEventColliderTakesALine();
    void stacksAreTheScenesQuery_data();
    void stacksAreTheScenesQuery();
    void aPaintAsksEveryItemOnceNotOncePerIcon();
    void eachPaintSeesWhereOtherItemsAreNow_data();
    void eachPaintSeesWhereOtherItemsAreNow();
    void fanOutOfOne_data();
    void fanOutOfOne();
    void fanOutOfAStack();
    void leavingBeforeTheAnimationEnds();
    void hoverThroughTheView();
    void doubleClickAfterTheFan_data();
    void doubleClickAfterTheFan();
};

// The name and the description contain markup characters on purpose. The tooltip is rich text, so
// they must come out escaped and be shown as typed.
void TestEvent::startsHiddenWithItsTooltip()
{
    IconMap map;
    map.satellite->setName(QStringLiteral("S<1>"));
    auto* event = new Event(MyTime::_origin__, QStringLiteral("AOS & co"), map.type(16), nullptr, map.satellite.get());
    event->setDesc(QStringLiteral("<i>pass</i>"));
    event->updateToolTip();
    map.scene.addItem(event);
    QVERIFY(!event->isVisible());
    // qgraphicsitem_cast recognises a class by this number.
    QCOMPARE(event->type(), int(QGraphicsItem::UserType + 2));
    // The other tests rely on this value: 110 puts an item below the icons at rest, 112 and 113
    // above them.
    QCOMPARE(event->zValue(), 111.0);
    QVERIFY(event->flags() & QGraphicsItem::ItemIgnoresTransformations);
    QVERIFY(event->acceptHoverEvents());
    QCOMPARE(event->toolTip(), QStringLiteral("<pre>Satellite   : <b>S&lt;1&gt;</b><br>Event       : <b><font "
                                              "color=\"purple\">S&lt;1&gt;|AOS &amp; co</font></b><br>Description : "
                                              "&lt;i&gt;pass&lt;/i&gt;</pre>"));
}

// Alignment does not move the rectangle. Its left edge is minus half the width, rounded towards
// zero: -7 for 15 pixels, which leaves 8 on the right, and -8 for 16.
void TestEvent::boundingRectangle_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("odd width, centred") << 15 << 4 << QRectF(-7, -7, 15, 15);
    QTest::newRow("odd width, top left: the rectangle stays centred") << 15 << 0 << QRectF(-7, -7, 15, 15);
    QTest::newRow("even width, bottom right") << 16 << 8 << QRectF(-8, -8, 16, 16);
}

// The event is a local that no scene owns. It is declared after the map, so it is destroyed before
// the type and the satellite it points to.
void TestEvent::boundingRectangle()
{
    QFETCH(int, size);
    QFETCH(int, alignment);
    QFETCH(QRectF, rect);
    IconMap map;
    Event event(MyTime::_origin__, QStringLiteral("e"), map.type(size, alignment), nullptr, map.satellite.get());
    QCOMPARE(event.boundingRect(), rect);
    QCOMPARE(event.getPixmapWidth(), size);
}

// The offset runs from the icon's position to the pixmap's top left corner. Known codes go row by
// row, three to a row: code 5 is row 1, column 2, so the corner lies 12 pixels left and 6 up.
// Codes outside 0 to 8 give no offset.
void TestEvent::anchors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QPointF>("offset");
    // A 12 by 12 pixmap.
    QTest::newRow("0 top-left") << 0 << QPointF(0, 0);
    QTest::newRow("1 top-centre") << 1 << QPointF(-6, 0);
    QTest::newRow("2 top-right") << 2 << QPointF(-12, 0);
    QTest::newRow("3 middle-left") << 3 << QPointF(0, -6);
    QTest::newRow("4 centre") << 4 << QPointF(-6, -6);
    QTest::newRow("5 middle-right") << 5 << QPointF(-12, -6);
    QTest::newRow("6 bottom-left") << 6 << QPointF(0, -12);
    QTest::newRow("7 bottom-centre") << 7 << QPointF(-6, -12);
    QTest::newRow("8 bottom-right") << 8 << QPointF(-12, -12);
    QTest::newRow("9 unknown: top-left") << 9 << QPointF(0, 0);
    QTest::newRow("-1 unknown: top-left") << -1 << QPointF(0, 0);
}

void TestEvent::anchors()
{
    QFETCH(int, code);
    QFETCH(QPointF, offset);
    IconMap map;
    Event event(MyTime::_origin__, QStringLiteral("e"), map.type(12, code), nullptr, map.satellite.get());
    QCOMPARE(event.getPixmapOffset(), offset);
}

// Size 0 makes a type with no decoration, hence no pixmap. The label is switched on so that the
// paint also goes through the case of a text beside an empty icon.
void TestEvent::withoutDecoration()
{
    IconMap map;
    Event* event = map.icon(QStringLiteral("bare"), QPointF(1.0, 0.5), 0);
    QCOMPARE(event->getPixmapWidth(), 0);
    QCOMPARE(event->getPixmapOffset(), QPointF());
    QCOMPARE(event->boundingRect(), QRectF());
    event->setTextVisible(true);
    map.paint();
    // Without an entity the tooltip names no satellite.
    Event orphan(MyTime::_origin__, QStringLiteral("x"), map.type(0), nullptr, nullptr);
    QVERIFY(orphan.toolTip().startsWith(QStringLiteral("<pre>Satellite   : <b></b><br>")));
}

// lighter(150) multiplies the colour's brightness by 1.5, so a red of 100 becomes 150. The
// expected colour is thus derived from the track's and is not the track's own.
void TestEvent::lineColour()
{
    IconMap map;
    auto* track = new CommonLineStyle(nullptr);
    track->setColor(QColor(100, 0, 0));
    map.satellite->setTrack(track);
    Event* tracked = map.icon(QStringLiteral("a"), QPointF(1.0, 0.5));
    QCOMPARE(tracked->getLineColor(), QColor(100, 0, 0).lighter(150));

    // The library's own satellite class is not one of the program's: no colour.
    CommonSatellite plain(nullptr);
    plain.setTrack(new CommonLineStyle(nullptr));
    Event other(MyTime::_origin__, QStringLiteral("b"), map.type(16), nullptr, &plain);
    other.setView(&map.view);
    QVERIFY(!other.getLineColor().isValid());
}

void TestEvent::collidesOnScreen()
{
    IconMap map;
    // 16-pixel icons: 15 pixels apart they overlap, 16 apart they touch only.
    Event* a = map.icon(QStringLiteral("a"), QPointF(1.0, 0.5));
    // The icons reach 8 pixels from their centres. At 15 pixels they share one pixel column; at
    // 17, the distance used for the next one, a pixel is left between them.
    Event* near = map.icon(QStringLiteral("near"), QPointF(1.0 + 15 * 0.005, 0.5));
    Event* far = map.icon(QStringLiteral("far"), QPointF(1.0 + 17 * 0.005, 0.5));
    QVERIFY(a->collidesWithItem(near, Qt::IntersectsItemBoundingRect));
    QVERIFY(!a->collidesWithItem(far, Qt::IntersectsItemBoundingRect));
    QCOMPARE(a->collidingOnScreen(), QList<QGraphicsItem*>{near});
    // Zoomed out a hundred times, the three overlap on screen.
    map.view.resetTransform();
    // scale() multiplies the transform in place, hence the reset before it. At 2 pixels a unit the
    // farthest icon is 0.085 * 2 = 0.17 pixel away while the icons still measure 16 pixels.
    map.view.scale(2, 2);
    // Two and not three: an icon is not listed among its own colliders.
    QCOMPARE(a->collidingOnScreen().size(), 2);
    // Hidden icons do not stack.
    far->hide();
    QCOMPARE(a->collidingOnScreen(), QList<QGraphicsItem*>{near});
}

// The eight icons lie 0.02 pixel apart, 0.14 from first to last, so each overlaps all the others
// and they form a single stack.
void TestEvent::stackLabels()
{
    IconMap map;
    QList<Event*> icons;
    for (int i = 0; i < 8; ++i)
        icons << map.icon(QString::number(i), QPointF(1.0 + i * 0.0001, 0.5));
    for (Event* icon : icons)
        icon->setTextVisible(true);
    map.paint();
    Event* leader = icons.first()->getStackLeader();
    QVERIFY(leader);
    // Filled by stack index, not by order of creation, so the checks below do not depend on which
    // icon the paint takes first. A dash marks a label that is not shown, to tell it from one
    // shown with an empty text.
    QVector<QString> labels(8);
    for (Event* icon : icons) {
        QCOMPARE(icon->getStackLeader(), leader);
        labels[icon->getStackIndex()] = icon->isLabelShown() ? icon->labelText() : QStringLiteral("-");
    }
    QCOMPARE(leader->getStackIndex(), 0);
    // Positions 0 to 4 show names, 5 "(...)", the others nothing.
    for (int i = 0; i < 5; ++i)
        QVERIFY2(!labels.at(i).isEmpty() && labels.at(i) != QLatin1String("-"),
                 qPrintable(labels.toList().join(QLatin1Char(','))));
    QCOMPARE(labels.at(5), QStringLiteral("(...)"));
    QCOMPARE(labels.at(6), QStringLiteral("-"));
    QCOMPARE(labels.at(7), QStringLiteral("-"));
}

void TestEvent::nonEventColliderTakesALine_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("an item at the top of the scene") << false;
    // The hold reaches everywhere but shows nothing: only the item it holds takes a line.
    QTest::newRow("an item in a raster's hold") << true;
}

// Two icons and a rectangle share one point, with stacking values 110, 111 and 112. The rectangle
// is no event and has no label, yet it must use up a line of the stack, wherever in the item tree
// it sits.
void TestEvent::nonEventColliderTakesALine()
{
    QFETCH(bool, held);
    IconMap map;
    Event* a = map.icon(QStringLiteral("a"), QPointF(1.0, 0.5));
    Event* b = map.icon(QStringLiteral("b"), QPointF(1.0, 0.5));
    b->setZValue(110); // a is above b
    auto* other = new QGraphicsRectItem(-4, -4, 8, 8);
    // Makes the 8 by 8 rectangle a matter of pixels. Without the flag it would measure 8 scene
    // units and cover the whole 2 by 1 map.
    other->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    other->setPos(1.0, 0.5);
    other->setZValue(112);
    addToScene(map.scene, other, held);
    // Guards the setup: a row that did not place the item as its name says would prove nothing.
    QCOMPARE(Graphics::RasterHold::isHold(other->parentItem()), held);
    a->setTextVisible(true);
    b->setTextVisible(true);
    map.paint();
    // b paints first (lowest) and leads: the rectangle above takes line 1, a line 2.
    QCOMPARE(b->getStackIndex(), 0);
    QCOMPARE(a->getStackIndex(), 2);
    QCOMPARE(a->getStackLeader(), b);
}

// At a scale of 20 the whole map shrinks to 40 by 20 pixels, so the icons crowd together. At 1600
// the viewport shows only 0.25 by 0.125 units, so icons outside it are compared as well.
void TestEvent::stacksAreTheScenesQuery_data()
{
    QTest::addColumn<double>("zoom"); // view scale, pixels a scene unit
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<bool>("changed"); // some icons moved, hidden, raised after the first paint

    QTest::newRow("as built") << 200.0 << QPointF(1.0, 0.5) << false;
    QTest::newRow("zoomed out") << 20.0 << QPointF(1.0, 0.5) << false;
    QTest::newRow("zoomed in, scrolled") << 1600.0 << QPointF(0.95, 0.52) << false;
    QTest::newRow("icons moved, hidden and raised") << 200.0 << QPointF(1.0, 0.5) << true;
}

// Compares each icon's own search for colliders with the reference query in queriedOnScreen, order
// included, and then the stacks built by a paint with the same reference.
void TestEvent::stacksAreTheScenesQuery()
{
    QFETCH(double, zoom);
    QFETCH(QPointF, centre);
    QFETCH(bool, changed);

    // Clusters of icons of two sizes among items of other kinds: a curve across the map with a
    // wide pen, a square that ignores the zoom, a hidden item and a wholly transparent one, a
    // child in a group, a line of no width. Every icon must see exactly what the scene's query sees.
    IconMap map;
    // A fixed seed gives the same layout at each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-0.03, 0.03);
    QList<Event*> icons;
    // Twelve clusters of 25 make 300 icons. The spread is 6 pixels either way and the clusters
    // start 3.6 pixels apart, so icons overlap across neighbouring clusters too.
    for (int cluster = 0; cluster < 12; ++cluster) {
        const QPointF at(0.9 + 0.018 * cluster, 0.45 + 0.008 * (cluster % 5));
        for (int i = 0; i < 25; ++i)
            icons << map.icon(QStringLiteral("%1.%2").arg(cluster).arg(i), at + QPointF(spread(random), spread(random)),
                              i % 3 ? 12 : 20);
    }
    QPainterPath curve(QPointF(0.85, 0.40));
    curve.cubicTo(QPointF(0.95, 0.60), QPointF(1.05, 0.35), QPointF(1.15, 0.55));
    auto* track = new QGraphicsPathItem(curve);
    track->setPen(QPen(Qt::yellow, 0.004));
    map.scene.addItem(track);
    auto* square = new QGraphicsRectItem(-5, -5, 10, 10);
    square->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    // Set on an icon's own position, so that the square is sure to take part in some stacks.
    square->setPos(icons.at(30)->pos());
    square->setZValue(112);
    map.scene.addItem(square);
    // This item and the transparent one below span the area of the clusters. Counting either of
    // them wrongly would upset the lists of a great many icons.
    auto* hidden = new QGraphicsRectItem(0.9, 0.4, 0.3, 0.2);
    hidden->hide();
    map.scene.addItem(hidden);
    auto* transparent = new QGraphicsRectItem(0.9, 0.4, 0.3, 0.2);
    transparent->setOpacity(0.0);
    map.scene.addItem(transparent);
    auto* group = new QGraphicsRectItem(0.0, 0.0, 0.01, 0.01);
    group->setPos(icons.at(80)->pos());
    auto* child = new QGraphicsRectItem(-0.004, -0.004, 0.008, 0.008, group);
    // This value ranks the child among its siblings only; against the icons it stacks with its
    // parent.
    child->setZValue(1);
    map.scene.addItem(group);
    map.scene.addItem(new QGraphicsLineItem(QLineF(QPointF(1.0, 0.4), QPointF(1.0, 0.6))));
    for (Event* icon : icons)
        icon->setTextVisible(true);
    // Painted before the zoom, the scroll and the changes, so that results kept from this paint
    // and wrongly used again would show up as differences below.
    map.paint();

    map.view.resetTransform();
    map.view.scale(zoom, zoom);
    map.view.centerOn(centre);
    // Each change touches something a kept result could get wrong: where an icon is, whether it
    // counts at all, and its order in the stack. The raised icons, at 113, pass above the square
    // at 112.
    if (changed) {
        for (int i = 0; i < icons.size(); i += 7)
            icons.at(i)->setHomePosition(icons.at(i)->pos() + QPointF(0.002, -0.001));
        for (int i = 3; i < icons.size(); i += 11)
            icons.at(i)->hide();
        for (int i = 5; i < icons.size(); i += 13)
            icons.at(i)->setZValue(113);
        square->setPos(icons.at(40)->pos());
    }
    int compared = 0;
    for (Event* icon : icons) {
        if (!icon->isVisible())
            continue;
        QCOMPARE(icon->collidingOnScreen(), queriedOnScreen(icon, map.view));
        ++compared;
    }
    // Makes sure the loop did compare something: in the row with changes 27 of the 300 icons are
    // hidden, which leaves 273.
    QVERIFY(compared > 250);
    // And the stacks the paint builds from them are those the query gives.
    map.paint();
    for (Event* icon : icons) {
        // Only leaders are followed, because indices count from the leader of the stack.
        if (!icon->isVisible() || icon->getStackLeader() != icon)
            continue;
        const QList<QGraphicsItem*> stack = queriedOnScreen(icon, map.view);
        // An overlapping icon may belong to another leader's stack, so only this leader's members
        // are checked. The position k still counts everything in the list, since other items take
        // lines too, and the leader itself holds index 0: the first entry has index 1.
        for (int k = 0; k < stack.size(); ++k)
            if (auto* other = qgraphicsitem_cast<Event*>(stack.at(k)); other && other->getStackLeader() == icon)
                QCOMPARE(other->getStackIndex(), k + 1);
    }
}

// Guards the cost of a paint: the search for stacks must not go through the other items again for
// each icon. The grid steps are 19.6 and 9.6 pixels, more than the 8 pixels of an icon, so no icon
// overlaps another.
void TestEvent::aPaintAsksEveryItemOnceNotOncePerIcon()
{
    // 400 icons with their labels, each alone: every paint looks for the stacks of all of them.
    IconMap map;
    QList<Event*> icons;
    for (int i = 0; i < 400; ++i)
        icons << map.icon(QString::number(i), QPointF(0.02 + 0.098 * (i % 20), 0.02 + 0.048 * (i / 20)), 8);
    for (Event* icon : icons)
        icon->setTextVisible(true);
    auto* far = new CountedRect(1.9, 0.9, 0.05, 0.05);
    // Without a pen the bounding rectangle is the rectangle itself; an outline would widen it by
    // half the pen's width, counted in scene units.
    far->setPen(Qt::NoPen);
    map.scene.addItem(far);
    map.paint();
    QCoreApplication::processEvents(); // the next paint is another turn of the event loop
    // Leaves out the questions asked while the scene was set up and first painted.
    far->asked = 0;
    map.paint();
    // The limit is loose on purpose: well under one question per icon, yet with room for those the
    // scene asks for its own drawing.
    QVERIFY2(far->asked < 40, qPrintable(QStringLiteral("asked %1 times for 400 icons").arg(far->asked)));
    for (Event* icon : icons)
        QCOMPARE(icon->getStackLeader(), icon);
}

void TestEvent::eachPaintSeesWhereOtherItemsAreNow_data()
{
    // The same two rows serve here, as this test reads the same column.
    nonEventColliderTakesALine_data();
}

void TestEvent::eachPaintSeesWhereOtherItemsAreNow()
{
    QFETCH(bool, held);
    // Two paints in one turn of the event loop (a frame, then a screenshot): an item of another
    // kind that moved in between, into a stack and out of it, is counted where it is now.
    IconMap map;
    Event* a = map.icon(QStringLiteral("a"), QPointF(1.0, 0.5));
    Event* b = map.icon(QStringLiteral("b"), QPointF(1.0, 0.5));
    b->setZValue(110); // a is above b, which leads
    auto* other = new QGraphicsRectItem(-4, -4, 8, 8);
    other->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    // Well off the stack to begin with: 140 pixels left of it and 60 above.
    other->setPos(0.3, 0.2);
    other->setZValue(112);
    addToScene(map.scene, other, held);
    QCOMPARE(Graphics::RasterHold::isHold(other->parentItem()), held);
    a->setTextVisible(true);
    b->setTextVisible(true);
    // grab() paints at once, without going back to the event loop. Anything the icons keep for the
    // length of one turn is therefore still there at the next grab.
    map.view.viewport()->grab();
    QCOMPARE(b->getStackIndex(), 0);
    QCOMPARE(a->getStackIndex(), 1);
    other->setPos(1.0, 0.5);
    map.view.viewport()->grab();
    QCOMPARE(a->getStackLeader(), b);
    // The rectangle now lies between the two in the count: b has 0, the rectangle takes 1 and a
    // moves from 1 to 2.
    QCOMPARE(a->getStackIndex(), 2);
    other->setPos(0.3, 0.2);
    map.view.viewport()->grab();
    QCOMPARE(a->getStackIndex(), 1);
}

// With n icons the radius is 2n + 32 pixels, so 34 for one. The group's square is twice the radius
// plus the icon's width, 84 or 83 pixels, and does not follow the rounding of the icon's offset.
void TestEvent::fanOutOfOne_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("square");
    QTest::newRow("even width: 34 pixels") << 16 << 34.0 << 68.0 + 16;
    QTest::newRow("odd width: 34.5 rounds to 35") << 15 << 35.0 << 68.0 + 15;
}

// Follows a fan of one icon from opening to closing: what the hover changes on the icon, where the
// animation ends, and that leaving puts it all back and removes the group.
void TestEvent::fanOutOfOne()
{
    QFETCH(int, size);
    QFETCH(double, offset);
    QFETCH(double, square);
    IconMap map;
    const QPointF home(1.0, 0.5);
    Event* event = map.icon(QStringLiteral("a"), home, size);
    Carto::AnimatedGroup* group = map.hover(event);
    QVERIFY(group);
    QCOMPARE(group->boundingRect(), QRectF(-square / 2, -square / 2, square, square));
    QCOMPARE(group->pos(), home);
    QVERIFY(event->isFannedOut());
    // Above the resting value of 111, so a fanned icon is drawn over those that stay in place.
    QCOMPARE(event->zValue(), 115.0);
    QVERIFY(!event->acceptHoverEvents());
    QPropertyAnimation* animation = event->getAnimation();
    QVERIFY(animation);
    QCOMPARE(animation->duration(), 250);
    QCOMPARE(animation->easingCurve().type(), QEasingCurve::OutBack);
    // Jumps to the end instead of waiting, which keeps the test free of timers. The easing curve
    // overshoots before it settles, so only the end position is a fixed value.
    animation->setCurrentTime(250);
    // A finished animation is let go, so a null pointer here means that the icon is at rest.
    QVERIFY(!event->getAnimation());
    const QPointF moved = map.pixels(home, event->pos());
    QVERIFY2(qAbs(moved.x() - offset) < 1e-6 && qAbs(moved.y()) < 1e-6,
             qPrintable(QStringLiteral("%1 %2").arg(moved.x()).arg(moved.y())));
    map.paint();
    map.leave(group);
    QVERIFY(!event->isFannedOut());
    QCOMPARE(event->pos(), home);
    QCOMPARE(event->zValue(), 111.0);
    QVERIFY(event->acceptHoverEvents());
    for (QGraphicsItem* item : map.scene.items())
        QVERIFY(!dynamic_cast<Carto::AnimatedGroup*>(item));
}

// The three homes are one pixel apart, yet the fan has a single centre, the home of the hovered
// icon, which comes first in the list.
void TestEvent::fanOutOfAStack()
{
    IconMap map;
    const QPointF home(1.0, 0.5);
    QList<Event*> icons;
    for (int i = 0; i < 3; ++i)
        icons << map.icon(QString::number(i), home + QPointF(i * 0.005, 0.0));
    Carto::AnimatedGroup* group = map.hover(icons.at(1));
    QVERIFY(group);
    const QList<Event*> fan = group->events();
    QCOMPARE(fan.size(), 3);
    QCOMPARE(fan.first(), icons.at(1));
    // Radius 2n + 32 = 38 pixels around the hovered icon's home, the hovered one at angle 0.
    const double radius = 38.0;
    for (int i = 0; i < fan.size(); ++i) {
        fan.at(i)->getAnimation()->setCurrentTime(250);
        const double angle = 2.0 * M_PI * i / 3.0;
        // Offsets are rounded to whole pixels with halves going up. The three icons land at (38,
        // 0), (-19, 33) and (-19, -33): for the second, 38 * sin(120 degrees) = 32.9 gives 33.
        const QPointF expected(std::floor(radius * std::cos(angle) + 0.5), std::floor(radius * std::sin(angle) + 0.5));
        const QPointF moved = map.pixels(icons.at(1)->getHomePosition(), fan.at(i)->pos());
        QVERIFY2(QLineF(moved, expected).length() < 1e-6,
                 qPrintable(QStringLiteral("%1: %2 %3").arg(i).arg(moved.x()).arg(moved.y())));
    }
    map.paint();
    map.leave(group);
    // Each icon returns to its own home, not to the centre they shared.
    for (Event* icon : icons)
        QCOMPARE(icon->pos(), icon->getHomePosition());
}

// Leaves at 100 of the 250 milliseconds. The running animations have to be dropped along with the
// fan, or they would go on moving the icons away from home.
void TestEvent::leavingBeforeTheAnimationEnds()
{
    IconMap map;
    Event* a = map.icon(QStringLiteral("a"), QPointF(1.0, 0.5));
    Event* b = map.icon(QStringLiteral("b"), QPointF(1.0, 0.5));
    Carto::AnimatedGroup* group = map.hover(a);
    QVERIFY(group);
    a->getAnimation()->setCurrentTime(100);
    QVERIFY(a->getAnimation() && b->getAnimation());
    map.leave(group);
    for (Event* icon : {a, b}) {
        QVERIFY(!icon->getAnimation());
        QCOMPARE(icon->pos(), icon->getHomePosition());
        QVERIFY(!icon->isFannedOut());
    }
    // A new hover opens a new fan.
    Carto::AnimatedGroup* again = map.hover(b);
    QVERIFY(again);
    QCOMPARE(again->events().first(), b);
}

void TestEvent::hoverThroughTheView()
{
    // The scene's own hover dispatch runs the group's leave handler, in which the group deletes itself.
    IconMap map;
    Event* a = map.icon(QStringLiteral("a"), QPointF(1.0, 0.5));
    Event* b = map.icon(QStringLiteral("b"), QPointF(1.0, 0.5));
    map.view.show();
    // The moves below go through the view's own mouse handling, so the window must be on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&map.view, Deadline::generousMs));
    const QPoint centre = map.view.mapFromScene(QPointF(1.0, 0.5));
    QTest::mouseMove(map.view.viewport(), centre + QPoint(1, 1));
    QTest::mouseMove(map.view.viewport(), centre);
    // Counts afresh at each call, since the group comes and goes between the checks.
    auto groups = [&] {
        int n = 0;
        for (QGraphicsItem* item : map.scene.items())
            n += dynamic_cast<Carto::AnimatedGroup*>(item) ? 1 : 0;
        return n;
    };
    QCOMPARE(groups(), 1);
    QVERIFY(a->isFannedOut() && b->isFannedOut());
    // Still inside the 400 by 200 viewport, at (350, 190), but outside the fan: for two icons the
    // radius is 36 and the square 2 * 36 + 16 = 88 pixels, which reaches only 44 from the centre.
    QTest::mouseMove(map.view.viewport(), centre + QPoint(150, 90));
    QCOMPARE(groups(), 0);
    QVERIFY(!a->isFannedOut() && !b->isFannedOut());
    QCOMPARE(a->pos(), a->getHomePosition());
}

// The second column names the icon that should ask for its time; an empty name means neither.
void TestEvent::doubleClickAfterTheFan_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QString>("asked");
    // Two icons: the hovered one goes 36 pixels right (angle 0), the other 36 pixels left.
    QTest::newRow("on the hovered icon, moved right") << QPoint(36, 0) << QStringLiteral("b");
    QTest::newRow("on the other icon, moved left") << QPoint(-36, 0) << QStringLiteral("a");
    // Both icons are 36 pixels away and reach only 8 from their centres, so a click in the middle
    // hits neither.
    QTest::newRow("where the stack was") << QPoint(0, 0) << QString();
}

void TestEvent::doubleClickAfterTheFan()
{
    // What a user does: the mouse comes onto a stack, which fans out, and the double click goes
    // through the view to an icon where the fan put it.
    QFETCH(QPoint, offset);
    QFETCH(QString, asked);
    IconMap map;
    const QPointF home(1.0, 0.5);
    Event* a = map.icon(QStringLiteral("a"), home, 16, MyTime(10.0));
    // The two dates differ, so the signal's argument shows whose date was sent.
    Event* b = map.icon(QStringLiteral("b"), home, 16, MyTime(20.0));
    map.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map.view, Deadline::generousMs));
    // The hover is sent to b itself. Both icons have the same place and stacking value, and b must
    // be the hovered one for the left and right of the data rows to hold.
    QVERIFY(map.hover(b));
    for (Event* icon : {a, b}) {
        QVERIFY(icon->isFannedOut());
        // The icons must have arrived before the click, which is aimed at their end positions.
        icon->getAnimation()->setCurrentTime(icon->getAnimation()->duration());
    }
    QSignalSpy askedA(a, &Event::sigSetCurrentTimeTo);
    QSignalSpy askedB(b, &Event::sigSetCurrentTimeTo);
    // The offset is added after the mapping because it is in pixels, not scene units.
    QTest::mouseDClick(map.view.viewport(), Qt::LeftButton, Qt::NoModifier, map.view.mapFromScene(home) + offset);
    QCOMPARE(askedA.count(), asked == QLatin1String("a") ? 1 : 0);
    QCOMPARE(askedB.count(), asked == QLatin1String("b") ? 1 : 0);
    // The argument is read only where a signal is expected; in the other rows the spy's list is
    // empty and has no first entry.
    if (asked == QLatin1String("a"))
        QCOMPARE(askedA.at(0).at(0).value<MyTime>(), MyTime(10.0));
    if (asked == QLatin1String("b"))
        QCOMPARE(askedB.at(0).at(0).value<MyTime>(), MyTime(20.0));
}

// Creates the application object that views and pixmaps need, then runs the tests. The generated
// meta-object code is included after it because the Q_OBJECT class is declared in a source file,
// not in a header.
QTEST_MAIN(TestEvent)
#include "tst_Event.moc"
