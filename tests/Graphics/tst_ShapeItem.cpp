/*
 * Checks the group items that draw a list of polygons as filled surfaces or as open polylines,
 * each with one text label. Most tests run once for each kind, build the item through makeShape()
 * and look at its child items, since these carry the pen, brush and geometry really drawn.
 * Comparing them with the group's getters shows where the stored setting and the shown one differ,
 * as with highlighting, hidden outlines and opacity. The last tests render a view and read pixels,
 * which needs an exposed window first.
 */
#include "Deadline.h"
#include "Graphics/PathItem.h"
#include "Graphics/SurfaceItem.h"
#include "Graphics/TextItem.h"

#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QtTest>

#include <memory>

using Orbiscan::Graphics::PathItem;
using Orbiscan::Graphics::ShapeItem;
using Orbiscan::Graphics::SurfaceItem;
using Orbiscan::Graphics::TextItem;

namespace {

// Any name other than "surface" gives a path, so a misspelt kind in a data row would quietly test
// the path twice.
std::unique_ptr<ShapeItem> makeShape(const QString& kind)
{
    if (kind == QLatin1String("surface"))
        return std::make_unique<SurfaceItem>();
    return std::make_unique<PathItem>();
}

QPolygonF square(qreal x, qreal y, qreal side)
{
    // Qt turns a rectangle into a closed polygon of five points, the last repeating the first. A
    // path made from it therefore draws all four sides.
    return QPolygonF(QRectF(x, y, side, side));
}

// The child shapes of an item, in the order it created them (the label is no child shape).
QList<QAbstractGraphicsShapeItem*> childShapes(const ShapeItem& item)
{
    QList<QAbstractGraphicsShapeItem*> shapes;
    // childItems() lists by stacking order, which is the order of creation only among children
    // with equal z values. Tests that index the result rely on that.
    for (QGraphicsItem* child : item.childItems()) {
        if (auto* shape = dynamic_cast<QAbstractGraphicsShapeItem*>(child))
            shapes.append(shape);
    }
    return shapes;
}

// Returns null when there is no label. Most callers use the result unchecked; itemTypes() is where
// its presence is verified.
TextItem* labelOf(const ShapeItem& item)
{
    for (QGraphicsItem* child : item.childItems()) {
        if (auto* label = dynamic_cast<TextItem*>(child))
            return label;
    }
    return nullptr;
}

QColor inverted(const QColor& c)
{
    // Alpha stays as it is, so a half-transparent fill remains half transparent when inverted. For
    // example (0, 100, 0) becomes (255, 155, 255).
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue(), c.alpha());
}

// A 1:1 view of a 100 by 100 scene, scene x being viewport x.
struct ShapeView
{
    QGraphicsScene scene;
    QGraphicsView view;

    ShapeView()
    {
        // Scene rectangle and view size must stay equal, with no frame or scroll bars, or the
        // pixel coordinates used in the tests would no longer be scene coordinates.
        scene.setSceneRect(0, 0, 100, 100);
        scene.setBackgroundBrush(Qt::white);
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFixedSize(100, 100);
        view.show();
    }

    // Grabbing paints at once, so a change made just before is in the picture without running the
    // event loop.
    QColor pixel(int x, int y) { return view.grab().toImage().pixelColor(x, y); }
};

} // namespace

class TestShapeItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemTypes();
    void labelIsLastNamePart_data();
    void labelIsLastNamePart();
    void labelFollowsFirstShape_data();
    void labelFollowsFirstShape();
    void childShapesReused_data();
    void childShapesReused();
    void boundsAndHitsFollowPolygons_data();
    void boundsAndHitsFollowPolygons();
    void pathShapeEnclosesNoArea();
    void singlePointPolylineJoinsBounds();
    void surfaceClearLeavesNothingToHit();
    void colours_data();
    void colours();
    void lineStyleWhileOutlineHidden_data();
    void lineStyleWhileOutlineHidden();
    void lineWidthIsCosmetic_data();
    void lineWidthIsCosmetic();
    void fillOpacity_data();
    void fillOpacity();
    void pathIgnoresFill();
    void highlighting_data();
    void highlighting();
    void surfacePicture();
    void pathPicture();
    void childPaintStaysInsideItsBoundingRect_data();
    void childPaintStaysInsideItsBoundingRect();
};

void TestShapeItem::itemTypes()
{
    // The type numbers must differ between item classes, because qgraphicsitem_cast tells them
    // apart by number alone.
    QCOMPARE(SurfaceItem().type(), QGraphicsItem::UserType + 3);
    QCOMPARE(PathItem().type(), QGraphicsItem::UserType + 4);
    SurfaceItem surface;
    QVERIFY(labelOf(surface));
    // Places the label above siblings left at Qt's default z value of 0.
    QCOMPARE(labelOf(surface)->zValue(), 1.0);
    QVERIFY(labelOf(surface)->flags() & QGraphicsItem::ItemIgnoresTransformations);
}

void TestShapeItem::labelIsLastNamePart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("label");
    // The same six names for both kinds, twelve rows in all. The label is what follows the last
    // separator: "Sun|Earth|Kourou" gives "Kourou", a trailing separator gives an empty text, and
    // without one the whole name stays.
    for (const char* kind : {"surface", "path"}) {
        const QString k = QLatin1String(kind);
        QTest::addRow("%s: body and site", kind) << k << "Earth|Paris"
                                                 << "Paris";
        QTest::addRow("%s: three parts", kind) << k << "Sun|Earth|Kourou"
                                               << "Kourou";
        QTest::addRow("%s: ends with the separator", kind) << k << "Earth|"
                                                           << "";
        QTest::addRow("%s: the separator alone", kind) << k << "|"
                                                       << "";
        QTest::addRow("%s: no separator", kind) << k << "Paris"
                                                << "Paris";
        QTest::addRow("%s: empty name", kind) << k << ""
                                              << "";
    }
}

void TestShapeItem::labelIsLastNamePart()
{
    QFETCH(QString, kind);
    QFETCH(QString, fullName);
    QFETCH(QString, label);
    auto item = makeShape(kind);
    item->setText(fullName);
    // The getter returns the shortened text, so the full name cannot be read back through it.
    QCOMPARE(item->getText(), label);
    QCOMPARE(labelOf(*item)->getText(), label);
}

void TestShapeItem::labelFollowsFirstShape_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("surface") << "surface";
    QTest::newRow("path") << "path";
}

void TestShapeItem::labelFollowsFirstShape()
{
    QFETCH(QString, kind);
    auto item = makeShape(kind);
    TextItem* label = labelOf(*item);

    // The first rectangle's centre is (10 + 20, 20 + 30) = (30, 50). The far second square would
    // pull the label to (110, 115) if the bounds of the whole group were used.
    item->setPolygons({QPolygonF(QRectF(10, 20, 40, 60)), square(200, 200, 10)});
    QCOMPARE(label->pos(), QPointF(30, 50));
    QVERIFY(label->isVisible());

    item->setPolygons({});
    QVERIFY(!label->isVisible());

    // The label moves to the new centre even while hidden, so it is in the right place once shown
    // again.
    item->setPolygons({square(0, 0, 8)});
    QCOMPARE(label->pos(), QPointF(4, 4));
    QVERIFY2(!label->isVisible(), "a new polygon list does not show the label again");

    item->setTextVisible(true);
    QVERIFY(label->isVisible());
    item->setTextVisible(false);
    QVERIFY(!label->isVisible());
}

void TestShapeItem::childShapesReused_data()
{
    // Called from here, it fills this test's own data table with the two kinds.
    labelFollowsFirstShape_data();
}

void TestShapeItem::childShapesReused()
{
    QFETCH(QString, kind);
    QGraphicsScene scene;
    auto owned = makeShape(kind);
    ShapeItem* item = owned.get();
    // The scene takes ownership, hence release(). The plain pointer stays valid for the rest of
    // the test.
    scene.addItem(owned.release());

    const QList<QPolygonF> three = {square(0, 0, 5), square(10, 0, 5), square(20, 0, 5)};
    item->setPolygons(three);
    // Kept to compare addresses later. After the list shrinks to two, the third pointer refers to
    // a deleted item and must not be used.
    const auto first = childShapes(*item);
    QCOMPARE(first.size(), 3);
    QCOMPARE(item->getPolygons(), three);
    for (auto* child : first)
        QCOMPARE(child->scene(), &scene);

    const QList<QPolygonF> two = {square(30, 30, 5), square(40, 40, 5)};
    item->setPolygons(two);
    const auto second = childShapes(*item);
    QCOMPARE(second.size(), 2);
    QCOMPARE(second[0], first[0]);
    QCOMPARE(second[1], first[1]);
    QCOMPARE(item->getPolygons(), two);
    // The third child left the scene with the group's list (it is deleted, not parked).
    QCOMPARE(scene.items().size(), 1 + 1 + 2); // group, label, two children

    const QList<QPolygonF> four = {square(1, 1, 2), square(2, 2, 2), square(3, 3, 2), square(4, 4, 2)};
    item->setPolygons(four);
    const auto third = childShapes(*item);
    // Only the first two children are compared with the old ones. The other two are new, and one
    // of them may well get the address that the deleted child had.
    QCOMPARE(third.size(), 4);
    QCOMPARE(third[0], first[0]);
    QCOMPARE(third[1], first[1]);
    QCOMPARE(item->getPolygons(), four);
    QCOMPARE(scene.items().size(), 1 + 1 + 4);

    item->clear();
    QVERIFY(childShapes(*item).isEmpty());
    QVERIFY(item->getPolygons().isEmpty());
    // The group and its label remain: clearing removes the shapes but not the label.
    QCOMPARE(scene.items().size(), 2);
}

void TestShapeItem::boundsAndHitsFollowPolygons_data()
{
    labelFollowsFirstShape_data();
}

void TestShapeItem::boundsAndHitsFollowPolygons()
{
    QFETCH(QString, kind);
    const bool surface = kind == QLatin1String("surface");
    QGraphicsScene scene;
    // Without an index the scene examines its items on every query, so the hits below depend on
    // the item's own bounds and shape alone.
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    auto owned = makeShape(kind);
    ShapeItem* item = owned.get();
    scene.addItem(owned.release());

    // A probe that meets the shape: inside a surface, across one side of a path.
    auto hits = [&](const QRectF& square) {
        // For the rectangle at (10, 10) with side 20, the surface probe is the unit square from
        // (20, 20). The path probe spans x 9 to 11 at y 20, across the left side, since the middle
        // of a path is not part of it.
        const QRectF probe =
            surface ? QRectF(square.center(), QSizeF(1, 1)) : QRectF(square.left() - 1, square.center().y(), 2, 1);
        return scene.items(probe, Qt::IntersectsItemShape).contains(item);
    };

    const QRectF a(10, 10, 20, 20);
    const QRectF b(200, 150, 60, 40);
    item->setPolygons({QPolygonF(a)});
    // The group's rectangle is exactly that of the polygon, with no margin for the pen.
    QCOMPARE(item->boundingRect(), a);
    QVERIFY(hits(a));
    QVERIFY(!hits(b));

    // The same child now draws b: rectangle and hits follow although no child joined or left.
    item->setPolygons({QPolygonF(b)});
    QCOMPARE(item->boundingRect(), b);
    QCOMPARE(item->sceneBoundingRect(), b);
    QVERIFY(hits(b));
    QVERIFY(!hits(a));

    // Two pieces of one area, as a seam cut gives them.
    item->setPolygons({QPolygonF(a), QPolygonF(b)});
    QCOMPARE(item->boundingRect(), a.united(b));
    QVERIFY(hits(a));
    QVERIFY(hits(b));
    // This place is inside the united rectangle, which runs from (10, 10) to (260, 190), but in
    // neither piece. Hits must follow the shape and not the bounds.
    QVERIFY(!hits(QRectF(100, 100, 10, 10)));

    item->setPolygons({});
    QVERIFY(!hits(a));
    QVERIFY(!hits(b));
}

void TestShapeItem::pathShapeEnclosesNoArea()
{
    QGraphicsScene scene;
    auto* path = new PathItem;
    auto* surface = new SurfaceItem;
    scene.addItem(path);
    scene.addItem(surface);
    // The last point repeats the first, so the outline is closed for both kinds and only their
    // treatment of the inside differs.
    const QPolygonF triangle({QPointF(0, 0), QPointF(100, 0), QPointF(50, 80), QPointF(0, 0)});
    path->setPolygons({triangle});
    surface->setPolygons({triangle});

    // At y 30 the triangle reaches from x 18.75 to 81.25, so the probe is well inside. The second
    // probe straddles the side along y 0.
    const QList<QGraphicsItem*> inside = scene.items(QRectF(49, 30, 2, 2), Qt::IntersectsItemShape);
    QVERIFY(inside.contains(surface));
    QVERIFY(!inside.contains(path));
    const QList<QGraphicsItem*> onSide = scene.items(QRectF(49, -1, 2, 2), Qt::IntersectsItemShape);
    QVERIFY(onSide.contains(path));
}

void TestShapeItem::singlePointPolylineJoinsBounds()
{
    PathItem path;
    path.setPolygons(
        {QPolygonF(QVector<QPointF>{QPointF(5, 5)}), QPolygonF(QVector<QPointF>{QPointF(10, 10), QPointF(20, 30)})});
    const auto children = childShapes(path);
    // A lone point still gets a child, so children and polygons keep matching by index. Its path
    // holds a single move and draws no line.
    QCOMPARE(children.size(), 2);
    QCOMPARE(static_cast<QGraphicsPathItem*>(children[0])->path().elementCount(), 1);
    // The point widens the rectangle: the line alone would start at (10, 10).
    QCOMPARE(path.boundingRect(), QRectF(QPointF(5, 5), QPointF(20, 30)));
    // The single point adds nothing to the shape: it starts at the line's first point.
    QCOMPARE(path.shape().elementAt(0).x, 10.0);
    QCOMPARE(path.shape().elementCount(), 3);

    path.clear();
    QCOMPARE(path.boundingRect(), QRectF(0, 0, 0, 0));
    QVERIFY(path.shape().isEmpty());
}

void TestShapeItem::surfaceClearLeavesNothingToHit()
{
    QGraphicsScene scene;
    auto* surface = new SurfaceItem;
    scene.addItem(surface);
    surface->setPolygons({square(10, 10, 20)});
    // The point is the centre of the square, which spans 10 to 30 both ways.
    QVERIFY(scene.items(QPointF(20, 20)).contains(surface));
    surface->clear();
    QVERIFY(!scene.items(QPointF(20, 20)).contains(surface));
    QCOMPARE(surface->boundingRect(), QRectF(0, 0, 0, 0));
}

void TestShapeItem::colours_data()
{
    labelFollowsFirstShape_data();
}

void TestShapeItem::colours()
{
    QFETCH(QString, kind);
    const bool surface = kind == QLatin1String("surface");
    auto item = makeShape(kind);
    item->setPolygons({square(0, 0, 4), square(10, 0, 4)});

    const QColor orange(220, 120, 20);
    item->setColor(orange);
    QCOMPARE(item->getLineColor(), orange);
    QCOMPARE(item->getFillColor(), orange);
    // The text gets a lighter shade than line and fill. The expected value comes from the same Qt
    // call, so it follows Qt's own rounding.
    QCOMPARE(item->getTextColor(), orange.lighter(150));
    QCOMPARE(labelOf(*item)->getColor(), orange.lighter(150));
    for (auto* child : childShapes(*item)) {
        // Both kinds report the fill colour through the getter, but only a surface puts it in its
        // brush.
        QCOMPARE(child->pen().color(), orange);
        if (surface)
            QCOMPARE(child->brush().color(), orange);
        else
            QCOMPARE(child->brush().style(), Qt::NoBrush);
    }

    // Children made later take the current pen and brush.
    const QColor teal(0, 128, 128);
    item->setLineColor(teal);
    // Growing from two squares to three makes one new child, at index 2. It must take the teal pen
    // and, for a surface, the orange brush from the group's settings, as no setter runs after it
    // is made.
    item->setPolygons({square(0, 0, 4), square(10, 0, 4), square(20, 0, 4)});
    const auto children = childShapes(*item);
    QCOMPARE(children.size(), 3);
    QCOMPARE(children[2]->pen().color(), teal);
    QCOMPARE(children[0]->pen().color(), teal);
    if (surface)
        QCOMPARE(children[2]->brush().color(), orange);
}

void TestShapeItem::lineStyleWhileOutlineHidden_data()
{
    labelFollowsFirstShape_data();
}

void TestShapeItem::lineStyleWhileOutlineHidden()
{
    QFETCH(QString, kind);
    auto item = makeShape(kind);
    item->setPolygons({square(0, 0, 4)});
    // Reads the child anew on each call, because pen() returns a copy that later setters would not
    // change.
    auto style = [&] { return childShapes(*item).first()->pen().style(); };
    QCOMPARE(style(), Qt::SolidLine);

    item->setOutlineVisible(false);
    QCOMPARE(style(), Qt::NoPen);
    // A style chosen while the outline is hidden is stored without being shown. Applying it
    // directly to the pen would bring the outline back.
    item->setLineStyle(Qt::DashLine);
    QCOMPARE(style(), Qt::NoPen);
    item->setOutlineVisible(true);
    QCOMPARE(style(), Qt::DashLine);

    item->setLineStyle(Qt::DotLine);
    QCOMPARE(style(), Qt::DotLine);
}

void TestShapeItem::lineWidthIsCosmetic_data()
{
    labelFollowsFirstShape_data();
}

void TestShapeItem::lineWidthIsCosmetic()
{
    QFETCH(QString, kind);
    auto item = makeShape(kind);
    item->setPolygons({square(0, 0, 4)});
    item->setLineWidth(2.5f);
    const QPen pen = childShapes(*item).first()->pen();
    // 2.5 has an exact float value, so widening it to double changes nothing. A cosmetic pen keeps
    // this width in pixels whatever the view's scale.
    QCOMPARE(pen.widthF(), 2.5);
    QVERIFY(pen.isCosmetic());
}

void TestShapeItem::fillOpacity_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("alpha");
    QTest::newRow("above 100 is opaque") << 150 << 255;
    // Read as unsigned, -1 becomes a huge number and is limited to 100 like any other value above
    // it. For 40 percent the alpha is 40 * 255 / 100 = 102.
    QTest::newRow("negative is opaque (compared unsigned)") << -1 << 255;
    QTest::newRow("0 is transparent") << 0 << 0;
    QTest::newRow("100 is opaque") << 100 << 255;
    QTest::newRow("40 percent") << 40 << 102;
}

void TestShapeItem::fillOpacity()
{
    QFETCH(int, percent);
    QFETCH(int, alpha);
    SurfaceItem item;
    item.setPolygons({square(0, 0, 4)});
    item.setFillOpacity(percent);
    auto brush = [&] { return childShapes(item).first()->brush(); };
    QCOMPARE(brush().color().alpha(), alpha);

    // A fill colour set later keeps the opacity.
    item.setFillColor(QColor(10, 200, 30));
    QCOMPARE(brush().color(), QColor(10, 200, 30, alpha));
    // The getter returns the colour as set, fully opaque. Opacity is kept apart and joined to it
    // only in the brush.
    QCOMPARE(item.getFillColor(), QColor(10, 200, 30));

    // Switching the fill off and on must restore both the pattern and the opacity.
    item.setFillStyle(false);
    QCOMPARE(brush().style(), Qt::NoBrush);
    item.setFillStyle(true);
    QCOMPARE(brush().style(), Qt::SolidPattern);
    QCOMPARE(brush().color().alpha(), alpha);
}

void TestShapeItem::pathIgnoresFill()
{
    PathItem path;
    path.setPolygons({square(0, 0, 4)});
    path.setFillStyle(true);
    path.setFillOpacity(50);
    path.setFillColor(Qt::red);
    // The setters are accepted and the colour is stored, yet none of the three calls gives the
    // child a brush.
    QCOMPARE(path.getFillColor(), QColor(Qt::red));
    QCOMPARE(childShapes(path).first()->brush().style(), Qt::NoBrush);
}

void TestShapeItem::highlighting_data()
{
    labelFollowsFirstShape_data();
}

void TestShapeItem::highlighting()
{
    QFETCH(QString, kind);
    const bool surface = kind == QLatin1String("surface");
    auto item = makeShape(kind);
    item->setPolygons({square(0, 0, 4)});
    const QColor line(200, 10, 60);
    const QColor fill(30, 90, 250);
    const QColor text(250, 250, 0);
    item->setLineColor(line);
    item->setFillColor(fill);
    item->setFillOpacity(50);
    item->setTextColor(text);
    // Taken before highlighting, as the reference for the alpha that inversion must keep and for
    // the colour that must return. It stays an invalid colour for a path, which has no fill to
    // compare.
    const QColor shownFill = surface ? childShapes(*item).first()->brush().color() : QColor();

    auto pen = [&] { return childShapes(*item).first()->pen().color(); };
    auto brush = [&] { return childShapes(*item).first()->brush().color(); };
    auto label = [&] { return labelOf(*item)->getColor(); };

    item->setHighlighted(true);
    QVERIFY(item->isHighlighted());
    // Each channel is 255 minus the stored one: (200, 10, 60) gives (55, 245, 195), and the text
    // (250, 250, 0) gives (5, 5, 255).
    QCOMPARE(pen(), QColor(55, 245, 195));
    QCOMPARE(label(), QColor(5, 5, 255));
    if (surface)
        QCOMPARE(brush(), QColor(225, 165, 5, shownFill.alpha()));

    // Highlighting twice changes nothing.
    item->setHighlighted(true);
    // Inverting the shown colour a second time would bring back (200, 10, 60).
    QCOMPARE(pen(), QColor(55, 245, 195));
    QCOMPARE(label(), QColor(5, 5, 255));

    // A colour set while highlighted is stored as given and shown inverted.
    const QColor newLine(0, 100, 0);
    item->setLineColor(newLine);
    QCOMPARE(item->getLineColor(), newLine);
    QCOMPARE(pen(), inverted(newLine));
    QCOMPARE(item->getFillColor(), fill);

    item->setHighlighted(false);
    QVERIFY(!item->isHighlighted());
    // Switching off shows the stored colours again, including the line colour set in the meantime,
    // and not those from before highlighting.
    QCOMPARE(pen(), newLine);
    QCOMPARE(label(), text);
    if (surface)
        QCOMPARE(brush().rgba(), shownFill.rgba());
    // A repeated switch-off must be without effect too; plain toggling would leave the line
    // inverted.
    item->setHighlighted(false);
    QCOMPARE(pen(), newLine);
}

void TestShapeItem::surfacePicture()
{
    ShapeView v;
    // The pixels are read only after the window is exposed; a timeout ends the test here.
    QVERIFY(QTest::qWaitForWindowExposed(&v.view, Deadline::generousMs));
    auto* surface = new SurfaceItem;
    v.scene.addItem(surface);
    surface->setPolygons({QPolygonF(QRectF(20, 20, 60, 60))});
    surface->setFillColor(Qt::red);
    surface->setLineColor(Qt::blue);
    // A pen 3 wide is centred on the edge at x 20 and covers 18.5 to 21.5, so pixel 20 shows the
    // outline. Pixel 50 is inside and pixel 10 outside.
    surface->setLineWidth(3);

    QCOMPARE(v.pixel(50, 50), QColor(Qt::red));
    QCOMPARE(v.pixel(20, 50), QColor(Qt::blue));
    QCOMPARE(v.pixel(10, 50), QColor(Qt::white));

    surface->setHighlighted(true);
    // Inverted red is cyan and inverted blue is yellow.
    QCOMPARE(v.pixel(50, 50), QColor(Qt::cyan));
    QCOMPARE(v.pixel(20, 50), QColor(Qt::yellow));
    surface->setHighlighted(false);

    surface->setOutlineVisible(false);
    // Without the outline, the fill itself begins at x 20 and shows in that pixel.
    QCOMPARE(v.pixel(20, 50), QColor(Qt::red));
    surface->setOutlineVisible(true);
    surface->setFillStyle(false);
    QCOMPARE(v.pixel(50, 50), QColor(Qt::white));
    QCOMPARE(v.pixel(20, 50), QColor(Qt::blue));

    // Moved in place: the old place is background again, the new one drawn.
    surface->setFillStyle(true);
    surface->setPolygons({QPolygonF(QRectF(60, 60, 30, 30))});
    // (40, 40) was inside the old square, 20 to 80, and is outside the new one, 60 to 90.
    QCOMPARE(v.pixel(40, 40), QColor(Qt::white));
    QCOMPARE(v.pixel(75, 75), QColor(Qt::red));
}

void TestShapeItem::pathPicture()
{
    ShapeView v;
    QVERIFY(QTest::qWaitForWindowExposed(&v.view, Deadline::generousMs));
    auto* path = new PathItem;
    v.scene.addItem(path);
    // Two sides of a triangle, not closed. The missing side from (50, 90) to (10, 50) would pass
    // through (30, 70), and (50, 60) lies in the area a fill would cover.
    path->setPolygons({QPolygonF({QPointF(10, 50), QPointF(90, 50), QPointF(50, 90)})});
    path->setColor(Qt::red);
    path->setLineWidth(3);
    // Asks for a fill on purpose, to show that a path draws none.
    path->setFillStyle(true);

    QCOMPARE(v.pixel(30, 50), QColor(Qt::red));
    // Open: no closing line from the last point back to the first, and no fill.
    QCOMPARE(v.pixel(30, 70), QColor(Qt::white));
    QCOMPARE(v.pixel(50, 60), QColor(Qt::white));

    path->setHighlighted(true);
    QCOMPARE(v.pixel(30, 50), QColor(Qt::cyan));
    path->setOutlineVisible(false);
    // With its outline hidden a path has nothing left to draw.
    QCOMPARE(v.pixel(30, 50), QColor(Qt::white));
}

void TestShapeItem::childPaintStaysInsideItsBoundingRect_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<float>("width");
    for (const QString& kind : {QStringLiteral("surface"), QStringLiteral("path")}) {
        // From the one-pixel hairline at width 0 to a broad pen, whose stroke and corners reach
        // well beyond the polygon and must still be inside the child's rectangle.
        for (float width : {0.0f, 1.0f, 7.0f})
            QTest::newRow(qPrintable(QStringLiteral("%1, width %2").arg(kind).arg(width))) << kind << width;
    }
}

void TestShapeItem::childPaintStaysInsideItsBoundingRect()
{
    QFETCH(QString, kind);
    QFETCH(float, width);

    ShapeView v;
    // At three pixels a unit, pixel widths and scene widths differ, so a rectangle computed for
    // one and painted with the other would show up.
    v.view.scale(3, 3);
    v.view.centerOn(50, 50);
    QVERIFY(QTest::qWaitForWindowExposed(&v.view, Deadline::generousMs));
    // The empty view is the baseline: a pixel counts as painted when it differs from this picture.
    const QImage before = v.view.grab().toImage();
    std::unique_ptr<ShapeItem> item = makeShape(kind);
    // The test keeps ownership here, unlike the others. The item is declared after the view and
    // scene, so it is destroyed first and leaves the scene by itself.
    v.scene.addItem(item.get());
    // The label would paint outside the child shapes' rectangles, which are the only ones
    // measured.
    item->setTextVisible(false);
    item->setColor(Qt::red);
    item->setLineWidth(width);
    const QPolygonF triangle(QVector<QPointF>{QPointF(40, 40), QPointF(55, 60), QPointF(60, 42)});
    item->setPolygons({triangle});
    // Forces a paint at the first place, so that the move which follows has old pixels to clear.
    v.view.grab();
    // Moved after a paint: drawn and bounded at its new place.
    item->setPolygons({triangle.translated(-8, -5)});
    // The point (58, 45) checked at the end is inside the first triangle, whose right side is at x
    // 59.2 there. The moved triangle ends at x 52.
    const QImage image = v.view.grab().toImage();

    QRectF bounds;
    for (QAbstractGraphicsShapeItem* child : childShapes(*item))
        bounds |= child->sceneBoundingRect();
    // The pixel added on each side allows for rounding when scene corners are mapped to whole
    // pixels.
    const QRect deviceBounds = v.view.mapFromScene(bounds).boundingRect().adjusted(-1, -1, 1, 1);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == before.pixel(x, y))
                continue;
            ++painted;
            QVERIFY2(deviceBounds.contains(x, y), qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
    }
    // Without this, a picture with nothing drawn would pass the loop above.
    QVERIFY(painted > 0);
    // Nothing is left at the old place that the new one does not cover.
    QCOMPARE(image.pixel(v.view.mapFromScene(QPointF(58, 45))), before.pixel(v.view.mapFromScene(QPointF(58, 45))));
}

QTEST_MAIN(TestShapeItem)
#include "tst_ShapeItem.moc"
