/*
 * Exercises a layer that puts a projection's view grid, and optionally cardinal points, into a
 * QGraphicsScene. Each test creates a projection, hands its raw pointer to the layer together with
 * a name and a flag asking for cardinal points, and then reads back the grid, the points or the
 * scene's contents. The projection is declared before the layer, so it outlives it. The scene is
 * destroyed before the layer throughout, and the last test checks what the layer holds after that.
 */
#include "Geometry/AzimuthalProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/MercatorProjection.h"
#include "Geometry/PolarProjection.h"
#include "Geometry/ProjectionFactory.h"
#include "Geometry/ProjectionParameters.h"
#include "Graphics/CardinalPoints.h"
#include "Graphics/CylindricalViewGrid.h"
#include "Graphics/SphericalViewGrid.h"
#include "Layers/GraphicGridLayer.h"

#include <QGraphicsScene>
#include <QtTest>

#include <memory>

using namespace Orbiscan;
using Layers::GraphicGridLayer;

namespace {

// The factory returns a bare pointer, wrapped at once so that the calling test owns it. Callers
// pass only map.get() to the layer and must keep the result alive as long as the layer.
std::unique_ptr<Geometry::Projection> makeProjection(const QString& name)
{
    return std::unique_ptr<Geometry::Projection>(
        Geometry::ProjectionFactory().createProjection(name, Geometry::ProjectionParameters()));
}

// The layer's own items: top-level ones (an item may carry helper children).
QList<QGraphicsItem*> topLevelItems(const QGraphicsScene& scene)
{
    QList<QGraphicsItem*> result;
    // Ascending order lists the lowest item first, so first() on the result is the item painted
    // underneath the others. The check that the grid lies below the cardinal points relies on
    // this.
    for (QGraphicsItem* item : scene.items(Qt::AscendingOrder)) {
        if (!item->parentItem())
            result << item;
    }
    return result;
}

} // namespace

class TestGraphicGridLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridFollowsTheProjection_data();
    void gridFollowsTheProjection();
    void visibilityActsOnTheGridAlone();
    void colourAndOpacity();
    void sceneDestroyedFirst();
};

void TestGraphicGridLayer::gridFollowsTheProjection_data()
{
    QTest::addColumn<QString>("projection");
    QTest::addColumn<bool>("hasGrid");
    QTest::addColumn<bool>("cylindrical");
    QTest::newRow("equirectangular") << Geometry::EquirectangularProjection::NAME << true << true;
    QTest::newRow("mercator") << Geometry::MercatorProjection::NAME << true << true;
    QTest::newRow("azimuthal") << Geometry::AzimuthalProjection::NAME << true << false;
    // With no grid there is no grid class to tell apart, so cylindrical is false here too and the
    // spherical check expects hasGrid && !cylindrical, which is false as well.
    QTest::newRow("polar has none") << Geometry::PolarProjection::NAME << false << false;
}

void TestGraphicGridLayer::gridFollowsTheProjection()
{
    QFETCH(QString, projection);
    QFETCH(bool, hasGrid);
    QFETCH(bool, cylindrical);
    const auto map = makeProjection(projection);
    QVERIFY(map);
    // Asked without a layer, the static query must agree with what the constructed layer holds a
    // few lines below.
    QCOMPARE(GraphicGridLayer::hasViewGrid(map.get()), hasGrid);
    GraphicGridLayer layer(QStringLiteral("View Grid"), map.get(), false);
    QCOMPARE(layer.getName(), QStringLiteral("View Grid"));
    QCOMPARE(layer.getRenderModes(), int(Layers::GraphicLayer::ItemRenderMode));
    QCOMPARE(layer.getViewGrid() != nullptr, hasGrid);
    // A dynamic_cast of a null pointer yields null, so the polar row needs no guard: both casts
    // give null and both expectations are false.
    QCOMPARE(dynamic_cast<Graphics::CylindricalViewGrid*>(layer.getViewGrid()) != nullptr, cylindrical);
    QCOMPARE(dynamic_cast<Graphics::SphericalViewGrid*>(layer.getViewGrid()) != nullptr, hasGrid && !cylindrical);
    QVERIFY(!layer.getCardinalPoints());

    QGraphicsScene scene;
    layer.addToScene(&scene);
    QCOMPARE(topLevelItems(scene).size(), hasGrid ? 1 : 0);
    // Without a grid the colour and the visibility change nothing and break nothing.
    layer.slotSetColor(Qt::red);
    layer.slotSetVisibility(false);
    layer.setOpacity(0.5);
}

void TestGraphicGridLayer::visibilityActsOnTheGridAlone()
{
    const auto map = makeProjection(Geometry::AzimuthalProjection::NAME);
    GraphicGridLayer layer(QStringLiteral("View Grid"), map.get(), true);
    QVERIFY(layer.getViewGrid() && layer.getCardinalPoints());
    QGraphicsScene scene;
    layer.addToScene(&scene);
    QCOMPARE(topLevelItems(scene).size(), 2);
    // The grid first, then the cardinal points.
    QCOMPARE(topLevelItems(scene).first(), static_cast<QGraphicsItem*>(layer.getViewGrid()));

    layer.slotSetVisibility(false);
    QVERIFY(!layer.getViewGrid()->isVisible());
    QVERIFY(layer.getCardinalPoints()->isVisible());
    layer.slotSetVisibility(true);
    QVERIFY(layer.getViewGrid()->isVisible());

    // Disabled hides it whatever the visible flag; enabling again restores the stored flag.
    layer.setEnabled(false);
    QVERIFY(!layer.getViewGrid()->isVisible());
    layer.setVisible(true);
    QVERIFY(!layer.getViewGrid()->isVisible());
    // The flag is cleared while the layer is disabled. Enabling must then leave the grid hidden,
    // which shows that it applies the latest stored flag and does not simply switch the grid on.
    layer.setVisible(false);
    layer.setEnabled(true);
    QVERIFY(!layer.getViewGrid()->isVisible());
    layer.setVisible(true);
    QVERIFY(layer.getViewGrid()->isVisible());
    QVERIFY(layer.getCardinalPoints()->isVisible());
}

void TestGraphicGridLayer::colourAndOpacity()
{
    const auto map = makeProjection(Geometry::EquirectangularProjection::NAME);
    GraphicGridLayer layer(QStringLiteral("View Grid"), map.get(), true);
    layer.slotSetColor(QColor(10, 200, 30));
    QCOMPARE(layer.getViewGrid()->getMainPen().color(), QColor(10, 200, 30));
    layer.setOpacity(0.25);
    QCOMPARE(layer.getViewGrid()->opacity(), 0.25);
    // Opacity, like visibility, reaches the grid alone; the points keep the 1.0 they started with.
    QCOMPARE(layer.getCardinalPoints()->opacity(), 1.0);
}

void TestGraphicGridLayer::sceneDestroyedFirst()
{
    const auto map = makeProjection(Geometry::AzimuthalProjection::NAME);
    // Held by pointer so that the layer can outlive the inner block with the scene, and so that
    // its destructor runs at a chosen point, in reset(), while the test is still active.
    auto layer = std::make_unique<GraphicGridLayer>(QStringLiteral("View Grid"), map.get(), true);
    {
        QGraphicsScene scene;
        layer->addToScene(&scene);
    }
    // The scene took the items with it; the layer forgot them and deletes nothing twice.
    QVERIFY(!layer->getViewGrid());
    QVERIFY(!layer->getCardinalPoints());
    // With both pointers gone, the setters have no item to act on and must cope with that.
    layer->setVisible(false);
    layer->slotSetColor(Qt::blue);
    layer.reset();
}

QTEST_MAIN(TestGraphicGridLayer)
#include "tst_GraphicGridLayer.moc"
