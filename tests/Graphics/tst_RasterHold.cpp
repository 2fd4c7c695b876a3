#include "Graphics/RasterHold.h"
#include "Graphics/ViewPainting.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QtTest>

#include <memory>

using namespace Orbiscan;

namespace {

// A held item that counts the view's calls: its paints, and how often a paint asked its bounds.
class Probe : public QGraphicsRectItem
{
public:
    explicit Probe(qreal z)
        : QGraphicsRectItem(0.4, 0.4, 0.2, 0.2)
    {
        setZValue(z);
        setBrush(Qt::red);
        setPen(Qt::NoPen);
    }
    QRectF boundingRect() const override
    {
        if (Graphics::ViewPainting::underWay())
            ++boundsAsked;
        return QGraphicsRectItem::boundingRect();
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        ++paints;
        QGraphicsRectItem::paint(painter, option, widget);
    }
    mutable int boundsAsked = 0;
    int paints = 0;
};

// A scene of 2 x 1 units, shown at 100 pixels a unit, with a hold at z 5.
struct HeldScene
{
    HeldScene()
        : hold(new Graphics::RasterHold(5.0, QRectF(0.0, 0.0, 2.0, 1.0)))
    {
        scene.setSceneRect(0.0, 0.0, 2.0, 1.0);
        scene.setItemIndexMethod(QGraphicsScene::NoIndex);
        scene.addItem(hold);
        view = std::make_unique<QGraphicsView>(&scene);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->setFixedSize(200, 100);
        view->setTransform(QTransform::fromScale(100.0, 100.0));
        view->show();
    }
    QImage grab(bool aViewsPaint)
    {
        // The view paints as a map view does: within a view's paint, or, for a render elsewhere,
        // without.
        std::unique_ptr<Graphics::ViewPainting> painting;
        if (aViewsPaint)
            painting = std::make_unique<Graphics::ViewPainting>(QPointF(-1.0e6, -1.0e6));
        return view->viewport()->grab().toImage();
    }

    QGraphicsScene scene;
    Graphics::RasterHold* hold;
    std::unique_ptr<QGraphicsView> view;
};

} // namespace

class TestRasterHold : public QObject
{
    Q_OBJECT

private slots:
    void aViewsPaintPassesTheHeldItemsBy_data();
    void aViewsPaintPassesTheHeldItemsBy();
    void heldItemsAreFoundWhereTheyAre_data();
    void heldItemsAreFoundWhereTheyAre();
    void onlyItemsAtTheHoldsStackingGoIn_data();
    void onlyItemsAtTheHoldsStackingGoIn();
};

void TestRasterHold::aViewsPaintPassesTheHeldItemsBy_data()
{
    QTest::addColumn<bool>("drawnElsewhere");
    QTest::addColumn<bool>("aViewsPaint");
    QTest::addColumn<bool>("visited");
    QTest::newRow("drawn by a raster, a view's paint") << true << true << false;
    QTest::newRow("the raster gone, a view's paint") << false << true << true;
    QTest::newRow("drawn by a raster, a render elsewhere") << true << false << true;
}

void TestRasterHold::aViewsPaintPassesTheHeldItemsBy()
{
    // A raster draws what its items would: a view's paint need not visit them one by one. Once
    // the raster has gone, or outside a view's paint, they are painted as any item.
    QFETCH(bool, drawnElsewhere);
    QFETCH(bool, aViewsPaint);
    QFETCH(bool, visited);
    HeldScene held;
    auto* probe = new Probe(5.0);
    held.hold->hold(probe);
    QCOMPARE(probe->parentItem(), held.hold);
    held.hold->setDrawnElsewhere(drawnElsewhere);
    const QImage image = held.grab(aViewsPaint);
    QCOMPARE(probe->paints > 0, visited);
    if (aViewsPaint && !visited)
        QCOMPARE(probe->boundsAsked, 0);
    // The probe's pixels are there exactly when it was painted.
    QCOMPARE(image.pixelColor(50, 50) == QColor(Qt::red), visited);
    QVERIFY(image.pixelColor(150, 50) != QColor(Qt::red));
}

void TestRasterHold::heldItemsAreFoundWhereTheyAre_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<bool>("found");
    QTest::newRow("on the item") << QPointF(0.5, 0.5) << true;
    QTest::newRow("beside it") << QPointF(1.5, 0.5) << false;
}

void TestRasterHold::heldItemsAreFoundWhereTheyAre()
{
    // Hit tests, tooltips and picks find a held item as they would at the top of the scene, and
    // an item that ignores the view's transform where the view shows it; a query made within a
    // view's paint sets the paint aside first.
    QFETCH(QPointF, at);
    QFETCH(bool, found);
    HeldScene held;
    auto* probe = new Probe(5.0);
    held.hold->hold(probe);
    auto* icon = new QGraphicsRectItem(0.0, 0.0, 20.0, 20.0);
    icon->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    icon->setZValue(5.0);
    icon->setPos(at + QPointF(0.0, -0.3));
    held.hold->hold(icon);
    QCOMPARE(icon->parentItem(), held.hold);
    const QTransform view = held.view->viewportTransform();
    QCOMPARE(held.scene.items(at, Qt::IntersectsItemShape, Qt::DescendingOrder, view).contains(probe), found);
    // The icon covers 20 x 20 pixels, 0.2 x 0.2 units, from its place.
    const QPointF onIcon = at + QPointF(0.1, -0.2);
    QVERIFY(held.scene.items(onIcon, Qt::IntersectsItemShape, Qt::DescendingOrder, view).contains(icon));
    QVERIFY(
        !held.scene.items(at + QPointF(0.3, -0.2), Qt::IntersectsItemShape, Qt::DescendingOrder, view).contains(icon));
    const Graphics::ViewPainting painting(QPointF(-1.0e6, -1.0e6));
    const Graphics::ViewPainting::Aside aside;
    QCOMPARE(held.scene.items(at, Qt::IntersectsItemShape, Qt::DescendingOrder, view).contains(probe), found);
}

void TestRasterHold::onlyItemsAtTheHoldsStackingGoIn_data()
{
    QTest::addColumn<qreal>("z");
    QTest::addColumn<bool>("ownParent");
    QTest::addColumn<bool>("held");
    QTest::newRow("at the hold's stacking value") << 5.0 << false << true;
    // Anywhere else it would take the hold's place among the other items.
    QTest::newRow("above it") << 6.0 << false << false;
    QTest::newRow("with a parent of its own") << 5.0 << true << false;
}

void TestRasterHold::onlyItemsAtTheHoldsStackingGoIn()
{
    QFETCH(qreal, z);
    QFETCH(bool, ownParent);
    QFETCH(bool, held);
    HeldScene held_;
    QGraphicsRectItem* parent = ownParent ? held_.scene.addRect(0.0, 0.0, 1.0, 1.0) : nullptr;
    auto* item = new QGraphicsRectItem(0.4, 0.4, 0.2, 0.2, parent);
    item->setZValue(z);
    held_.hold->hold(item);
    QCOMPARE(item->scene(), &held_.scene);
    QCOMPARE(item->parentItem(), held ? static_cast<QGraphicsItem*>(held_.hold) : parent);
    // Held twice, it stays where it is.
    held_.hold->hold(item);
    QCOMPARE(item->parentItem(), held ? static_cast<QGraphicsItem*>(held_.hold) : parent);
    QVERIFY(Graphics::RasterHold::isHold(held_.hold));
    QVERIFY(!Graphics::RasterHold::isHold(item));
    QVERIFY(!Graphics::RasterHold::isHold(nullptr));
}

QTEST_MAIN(TestRasterHold)
#include "tst_RasterHold.moc"
