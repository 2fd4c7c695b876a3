#include "Graphics/ItemType.h"
#include "Graphics/WorldScene.h"
#include "MessageLog.h"

#include "Geometry/EquirectangularProjection.h"
#include "Geometry/Projection.h"
#include "Layers/GraphicLayer.h"

#include <MyException.h>

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Orbiscan;

namespace {

// Calls of projections and layers while painting, in order.
QStringList paintLog;

/*
 * A cylindrical map 2 x 1 wide, centred on a movable longitude: x = ((lon - centre + 180) /
 * 180) wrapped into [0, 2), y = 0.5 - lat / 180 + tilt * lon. The tilt makes the vertical part
 * of the map-origin offset visible.
 */
class WrappingProjection : public Geometry::Projection
{
public:
    WrappingProjection()
        : Projection("Wrapping", 2.0, 1.0)
    {
    }

    void setCentre(double longitude, double tilt = 0.0)
    {
        centre_ = longitude;
        tilt_ = tilt;
        emit sigParametersChanged();
    }
    double centreLongitude() const override { return centre_; }
    Geometry::SceneCoord project(const Geometry::GeoCoord& geo) const override
    {
        double x = std::fmod((geo.y() - centre_ + 180.0) / 180.0, 2.0);
        if (x < 0.0) {
            x += 2.0;
        }
        return {x, 0.5 - geo.x() / 180.0 + tilt_ * geo.y()};
    }
    Geometry::GeoCoord unproject(const Geometry::SceneCoord& scene) const override
    {
        return {(0.5 - scene.y()) * 180.0, scene.x() * 180.0 - 180.0 + centre_};
    }
    QVector2D sceneDirection(const Geometry::SceneCoord&, const Geometry::SceneCoord&) const override { return {}; }
    bool cutSegment(const Geometry::SceneCoord&, const Geometry::SceneCoord&, Geometry::SceneCoord*,
                    Geometry::SceneCoord*, double*) const override
    {
        return false;
    }
    QList<QPolygonF> projectPolygon(const QVector<Geometry::GeoCoord>&, bool, int) const override { return {}; }
    QList<QPolygonF> projectPolyline(const QVector<Geometry::GeoCoord>&) const override { return {}; }
    void paintBackground(QPainter* painter, const QRectF& rect) const override
    {
        paintLog << "projection";
        Projection::paintBackground(painter, rect);
    }

private:
    double centre_ = 0.0;
    double tilt_ = 0.0;
};

// A layer that records what the scene asks of it; it paints its left half in its colour.
class RecordingLayer : public Layers::GraphicLayer
{
public:
    RecordingLayer(const QString& name, int renderModes, QColor colour = Qt::red)
        : name_(name)
        , renderModes_(renderModes)
        , colour_(colour)
    {
    }
    QString getName() const override { return name_; }
    void setVisible(bool visible) override { calls << QStringLiteral("visible %1").arg(visible); }
    void setEnabled(bool) override {}
    void setOpacity(double opacity) override { calls << QStringLiteral("opacity %1").arg(opacity); }
    int getRenderModes() const override { return renderModes_; }
    void paintBackground(QPainter* painter, const QRectF& sceneRect, const QPointF& offset) override
    {
        paintLog << name_;
        lastOffset = offset;
        lastSceneRect = sceneRect;
        painter->fillRect(QRectF(0.0, 0.0, sceneRect.width() / 2.0, sceneRect.height()), colour_);
    }
    void addToScene(QGraphicsScene* scene) override
    {
        calls << "addToScene";
        scene->addRect(0.0, 0.0, 0.1, 0.1);
    }
    void announceChange() { emit sigLayerChanged(name_); }

    QStringList calls;
    QPointF lastOffset;
    QRectF lastSceneRect;

private:
    QString name_;
    int renderModes_;
    QColor colour_;
};

// The scene with its tooltip display recorded (and still shown).
class RecordingScene : public Graphics::WorldScene
{
public:
    using WorldScene::WorldScene;
    QStringList shown;
    QPoint lastPosition;

protected:
    void showToolTip(const QPoint& screenPos, const QString& text, QWidget* widget) override
    {
        shown << text;
        lastPosition = screenPos;
        WorldScene::showToolTip(screenPos, text, widget);
    }
};

// The project's side of the layer commands, connected as the project connects them.
class LayerCommands : public QObject
{
    Q_OBJECT
signals:
    void sigChangeLayerVisibility(const QString& name, bool visible);
    void sigChangeLayerOpacity(const QString& name, double opacity);
};

// An icon as the scene sees it: an object item whose pixmap child has the pixmap-icon type.
class FakeIcon : public QGraphicsObject
{
    Q_OBJECT
public:
    class Pixmap : public QGraphicsPixmapItem
    {
    public:
        using QGraphicsPixmapItem::QGraphicsPixmapItem;
        int type() const override { return Graphics::PixmapIconItemType; }
    };

    FakeIcon()
    {
        QPixmap picture(20, 20);
        picture.fill(Qt::white);
        pixmap = new Pixmap(picture, this);
    }
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    Pixmap* pixmap;

signals:
    void sigUpdateTooltipRequested();
};

class PlainObjectItem : public QGraphicsObject
{
public:
    QRectF boundingRect() const override { return {0.0, 0.0, 0.2, 0.2}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

// How the logger writes one text value: in double quotes, inner quotes escaped.
// Texts are logged as they are, unquoted.
QString logged(const QString& text)
{
    return text;
}

// A view of 200 x 100 pixels that shows the 2 x 1 scene exactly, 100 pixels per scene unit.
std::unique_ptr<QGraphicsView> attachView(QGraphicsScene* scene)
{
    auto view = std::make_unique<QGraphicsView>(scene);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setFixedSize(200, 100);
    view->setTransform(QTransform::fromScale(100.0, 100.0));
    view->show();
    return view;
}

// Sends the tooltip request that the view gets when the mouse rests at the viewport pixel.
bool requestToolTip(QGraphicsView& view, const QPoint& pixel)
{
    QHelpEvent event(QEvent::ToolTip, pixel, view.viewport()->mapToGlobal(pixel));
    QCoreApplication::sendEvent(view.viewport(), &event);
    return event.isAccepted();
}

void render(QGraphicsScene& scene, QImage* image = nullptr)
{
    QImage target(20, 10, QImage::Format_ARGB32);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    scene.render(&painter, QRectF(target.rect()), scene.sceneRect());
    painter.end();
    if (image) {
        *image = target;
    }
}

struct ItemSetup
{
    QRectF rect;
    qreal z;
    QString toolTip;
};

} // namespace

Q_DECLARE_METATYPE(ItemSetup)
Q_DECLARE_METATYPE(QList<ItemSetup>)

class TestWorldScene : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void construction();
    void mapOriginOffset_data();
    void mapOriginOffset();
    void equirectangularOffset_data();
    void equirectangularOffset();
    void layerRouting_data();
    void layerRouting();
    void duplicateLayers_data();
    void duplicateLayers();
    void layerCommands_data();
    void layerCommands();
    void worldView();
    void toolTips_data();
    void toolTips();
    void iconToolTipIsRefreshedFirst();
    void pressClearsSelection_data();
    void pressClearsSelection();
    void itemsThatGoAway_data();
    void itemsThatGoAway();
    void watchingLeavesNoTrace();
    void sceneDestroyedWhileItemsAreHeld();
};

void TestWorldScene::init()
{
    paintLog.clear();
}

void TestWorldScene::construction()
{
    WrappingProjection projection;
    Graphics::WorldScene scene(&projection);
    QCOMPARE(scene.sceneRect(), QRectF(0.0, 0.0, 2.0, 1.0));
    QCOMPARE(scene.itemIndexMethod(), QGraphicsScene::NoIndex);
    QCOMPARE(QString::fromLatin1(Graphics::Scene::staticMetaObject.className()),
             QStringLiteral("Orbiscan::Graphics::Scene"));
    QCOMPARE(scene.unproject(QPointF(1.5, 0.25)), QPointF(45.0, 90.0));
    QVERIFY_EXCEPTION_THROWN(Graphics::WorldScene(nullptr), MyException);
}

void TestWorldScene::mapOriginOffset_data()
{
    QTest::addColumn<double>("centre");
    QTest::addColumn<double>("tilt");
    QTest::addColumn<QPointF>("offset");
    // Scene x of longitude L is (L - centre + 180) / 180, wrapped into [0, 2).
    QTest::newRow("centre 0: no offset") << 0.0 << 0.0 << QPointF(0.0, 0.0);
    QTest::newRow("centre 90 east") << 90.0 << 0.0 << QPointF(0.5, 0.0);
    QTest::newRow("centre 180") << 180.0 << 0.0 << QPointF(1.0, 0.0);
    QTest::newRow("centre 90 west: negative difference plus the width") << -90.0 << 0.0 << QPointF(1.5, 0.0);
    QTest::newRow("centre 179 west, just inside the wrap") << -179.0 << 0.0 << QPointF(181.0 / 180.0, 0.0);
    QTest::newRow("offset y kept as computed, negative") << -90.0 << 0.001 << QPointF(1.5, -0.09);
}

void TestWorldScene::mapOriginOffset()
{
    QFETCH(double, centre);
    QFETCH(double, tilt);
    QFETCH(QPointF, offset);

    WrappingProjection projection;
    Graphics::WorldScene scene(&projection);
    auto* layer = new RecordingLayer("Texture", 3);
    scene.addLayer(layer);
    QSignalSpy backgroundUpdated(&scene, &Graphics::Scene::sigBackgroundUpdated);
    projection.setCentre(centre, tilt);
    QCOMPARE(backgroundUpdated.count(), 1);

    render(scene);
    QCOMPARE(layer->lastSceneRect, QRectF(0.0, 0.0, 2.0, 1.0));
    QVERIFY2(std::abs(layer->lastOffset.x() - offset.x()) < 1e-12 &&
                 std::abs(layer->lastOffset.y() - offset.y()) < 1e-12,
             qPrintable(QStringLiteral("offset (%1, %2)").arg(layer->lastOffset.x()).arg(layer->lastOffset.y())));
    // Computed once per change, not per paint: a repaint without a change emits nothing.
    render(scene);
    QCOMPARE(backgroundUpdated.count(), 1);
}

void TestWorldScene::equirectangularOffset_data()
{
    QTest::addColumn<double>("centre");
    QTest::addColumn<double>("offsetX");
    // The equirectangular map puts 180 degrees in one scene unit and wraps every 2 units, so
    // the map's origin lies centre / 180 units (modulo the width) from where it lies at centre 0.
    QTest::newRow("centre 0") << 0.0 << 0.0;
    QTest::newRow("centre 90") << 90.0 << 0.5;
    QTest::newRow("centre -90") << -90.0 << 1.5;
    QTest::newRow("centre 120") << 120.0 << 120.0 / 180.0;
    QTest::newRow("centre -150") << -150.0 << 2.0 - 150.0 / 180.0;
}

void TestWorldScene::equirectangularOffset()
{
    QFETCH(double, centre);
    QFETCH(double, offsetX);

    Geometry::EquirectangularProjection projection;
    Graphics::WorldScene scene(&projection);
    auto* layer = new RecordingLayer("Texture", 3);
    scene.addLayer(layer);
    QSignalSpy backgroundUpdated(&scene, &Graphics::Scene::sigBackgroundUpdated);
    projection.setOrientation(QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, float(centre)));
    QCOMPARE(backgroundUpdated.count(), 1);
    render(scene);
    // The projection keeps its centre in single precision.
    QVERIFY2(std::abs(layer->lastOffset.x() - offsetX) < 1e-5,
             qPrintable(QString::number(layer->lastOffset.x(), 'g', 10)));
    QVERIFY(std::abs(layer->lastOffset.y()) < 1e-12);
}

void TestWorldScene::layerRouting_data()
{
    QTest::addColumn<QList<int>>("renderModes");
    QTest::addColumn<QStringList>("painted");
    QTest::addColumn<QStringList>("asItems");
    // Layers L0, L1, ... are added in that order.
    QTest::newRow("a texture paints in the background") << QList<int>{3} << QStringList{"L0"} << QStringList();
    QTest::newRow("a tile map goes in as items") << QList<int>{2} << QStringList() << QStringList{"L0"};
    QTest::newRow("background only") << QList<int>{1} << QStringList{"L0"} << QStringList();
    QTest::newRow("no mode goes in as items") << QList<int>{0} << QStringList() << QStringList{"L0"};
    QTest::newRow("textures paint in stack order") << QList<int>{3, 3} << QStringList{"L0", "L1"} << QStringList();
    QTest::newRow("a texture after a tile map goes in as items and is not painted twice")
        << QList<int>{2, 3} << QStringList() << QStringList{"L0", "L1"};
    QTest::newRow("textures before a tile map stay in the background")
        << QList<int>{3, 3, 2, 1} << QStringList{"L0", "L1"} << QStringList{"L2", "L3"};
}

void TestWorldScene::layerRouting()
{
    QFETCH(QList<int>, renderModes);
    QFETCH(QStringList, painted);
    QFETCH(QStringList, asItems);

    WrappingProjection projection;
    Graphics::WorldScene scene(&projection);
    QList<RecordingLayer*> layers;
    for (int i = 0; i < renderModes.size(); ++i) {
        layers << new RecordingLayer(QStringLiteral("L%1").arg(i), renderModes.at(i));
        scene.addLayer(layers.last());
    }
    QStringList addedAsItems;
    for (RecordingLayer* layer : layers) {
        if (layer->calls.contains("addToScene")) {
            addedAsItems << layer->getName();
        }
    }
    QCOMPARE(addedAsItems, asItems);
    QCOMPARE(scene.items().size(), asItems.size());

    render(scene);
    QCOMPARE(paintLog, QStringList{"projection"} + painted);

    // Only a background layer's changes repaint the background.
    QSignalSpy backgroundUpdated(&scene, &Graphics::Scene::sigBackgroundUpdated);
    QStringList relayed;
    for (RecordingLayer* layer : layers) {
        const int before = backgroundUpdated.count();
        layer->announceChange();
        if (backgroundUpdated.count() == before + 1) {
            relayed << layer->getName();
        }
    }
    QCOMPARE(relayed, painted);
}

void TestWorldScene::duplicateLayers_data()
{
    QTest::addColumn<int>("firstModes");
    QTest::addColumn<int>("duplicateModes");
    QTest::newRow("a second texture of the same name") << 3 << 3;
    QTest::newRow("a tile map named like a texture") << 3 << 2;
}

void TestWorldScene::duplicateLayers()
{
    QFETCH(int, firstModes);
    QFETCH(int, duplicateModes);

    WrappingProjection projection;
    Graphics::WorldScene scene(&projection);
    auto* first = new RecordingLayer("Earth", firstModes, Qt::red);
    auto* duplicate = new RecordingLayer("Earth", duplicateModes, Qt::green);
    QPointer<Layers::GraphicLayer> rejected(duplicate);
    scene.addLayer(first);
    {
        MessageLog capture;
        scene.addLayer(duplicate);
        QCOMPARE(
            capture.warnings(),
            QStringList{logged("Ignoring layer \"Earth\" (Error: \"A layer named \"Earth\" is alread present.\")")});
    }
    // The scene took the refused layer over and deleted it: nothing leaks, nothing of it stays.
    QVERIFY(rejected.isNull());
    QVERIFY(scene.items().isEmpty());
    // The same layer handed over again is refused but stays the stack's.
    {
        MessageLog capture;
        scene.addLayer(first);
        QCOMPARE(capture.warnings().size(), 1);
    }
    // It did not count as an item layer: a later texture still paints in the background.
    auto* later = new RecordingLayer("Moon", 3, Qt::blue);
    scene.addLayer(later);
    QVERIFY(later->calls.isEmpty());

    QImage image;
    render(scene, &image);
    QCOMPARE(paintLog, (QStringList{"projection", "Earth", "Moon"}));
    // Each layer paints the left half of the map over what is under it; the right half keeps
    // the projection's black background.
    QCOMPARE(image.pixelColor(2, 5), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(17, 5), QColor(Qt::black));
}

void TestWorldScene::layerCommands_data()
{
    QTest::addColumn<bool>("opacity");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("visibility of a known layer") << false << "Earth" << QStringList{"visible 1"} << QStringList();
    QTest::newRow("visibility of an unknown layer")
        << false << "Moon" << QStringList()
        << QStringList{logged("Layer visibility could not be modified (layer \"Moon\" was not found)")};
    QTest::newRow("visibility: names are case-sensitive")
        << false << "earth" << QStringList()
        << QStringList{logged("Layer visibility could not be modified (layer \"earth\" was not found)")};
    QTest::newRow("opacity of a known layer") << true << "Earth" << QStringList{"opacity 0.25"} << QStringList();
    QTest::newRow("opacity of an unknown layer")
        << true << "Moon" << QStringList()
        << QStringList{logged("Layer opacity could not be modified (layer \"Moon\" was not found)")};
}

void TestWorldScene::layerCommands()
{
    QFETCH(bool, opacity);
    QFETCH(QString, name);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, warnings);

    WrappingProjection projection;
    Graphics::WorldScene scene(&projection);
    auto* layer = new RecordingLayer("Earth", 2);
    scene.addLayer(layer);
    layer->calls.clear();
    LayerCommands project;
    QVERIFY(QObject::connect(&project, "2sigChangeLayerVisibility( const QString&, bool )", &scene,
                             "1slotChangeLayerVisibility( const QString&, bool )"));
    QVERIFY(QObject::connect(&project, "2sigChangeLayerOpacity( const QString&, double )", &scene,
                             "1slotChangeLayerOpacity( const QString&, double )"));
    MessageLog capture;
    if (opacity) {
        emit project.sigChangeLayerOpacity(name, 0.25);
    } else {
        emit project.sigChangeLayerVisibility(name, true);
    }
    QCOMPARE(layer->calls, calls);
    QCOMPARE(capture.warnings(), warnings);
}

void TestWorldScene::worldView()
{
    WrappingProjection projection;
    Graphics::WorldScene scene(&projection);
    try {
        scene.getWorldView();
        QFAIL("no view, but no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QStringLiteral("WorldView is not defined in getWorldView"));
    }
    auto first = attachView(&scene);
    QGraphicsView second(&scene);
    QCOMPARE(static_cast<void*>(scene.getWorldView()), static_cast<void*>(first.get()));
    first.reset();
    QCOMPARE(static_cast<void*>(scene.getWorldView()), static_cast<void*>(&second));
}

void TestWorldScene::toolTips_data()
{
    QTest::addColumn<QList<ItemSetup>>("items");
    QTest::addColumn<QString>("expected");
    // The mouse rests at viewport pixel (50, 50), scene point (0.5, 0.5).
    const QRectF under(0.4, 0.4, 0.2, 0.2);
    const QRectF elsewhere(1.5, 0.0, 0.2, 0.2);
    QTest::newRow("topmost first") << QList<ItemSetup>{{under, 1, "low"}, {under, 5, "high"}} << "high";
    QTest::newRow("stacking order, not insertion order")
        << QList<ItemSetup>{{under, 5, "high"}, {under, 1, "low"}} << "high";
    QTest::newRow("an item without tooltip is passed over")
        << QList<ItemSetup>{{under, 1, "low"}, {under, 5, ""}} << "low";
    QTest::newRow("only items under the mouse")
        << QList<ItemSetup>{{elsewhere, 9, "far"}, {under, 1, "near"}} << "near";
    QTest::newRow("no tooltip under the mouse hides it")
        << QList<ItemSetup>{{under, 1, ""}, {elsewhere, 1, "far"}} << "";
    QTest::newRow("no item at all hides it") << QList<ItemSetup>() << "";
}

void TestWorldScene::toolTips()
{
    QFETCH(QList<ItemSetup>, items);
    QFETCH(QString, expected);

    WrappingProjection projection;
    RecordingScene scene(&projection);
    for (const ItemSetup& setup : items) {
        QGraphicsRectItem* item = scene.addRect(setup.rect);
        item->setZValue(setup.z);
        item->setToolTip(setup.toolTip);
    }
    auto view = attachView(&scene);
    const QPoint pixel(50, 50);
    const bool accepted = requestToolTip(*view, pixel);
    QCOMPARE(scene.shown, QStringList{expected});
    QCOMPARE(accepted, !expected.isEmpty());
    if (expected.isEmpty()) {
        QCOMPARE(scene.lastPosition, QPoint(0, 0));
    } else {
        QCOMPARE(scene.lastPosition, view->viewport()->mapToGlobal(pixel));
        QCOMPARE(QToolTip::text(), expected);
    }
}

void TestWorldScene::iconToolTipIsRefreshedFirst()
{
    WrappingProjection projection;
    RecordingScene scene(&projection);
    auto* icon = new FakeIcon;
    icon->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    icon->setPos(0.5, 0.5);
    icon->setZValue(113);
    scene.addItem(icon);
    // Under the icon, an item with its own tooltip, which must lose to the icon's fresh one.
    scene.addRect(0.4, 0.4, 0.3, 0.3)->setToolTip("below");
    int requests = 0;
    connect(icon, &FakeIcon::sigUpdateTooltipRequested, [&requests, icon]() {
        ++requests;
        icon->pixmap->setToolTip(QStringLiteral("Sat 1, request %1").arg(requests));
    });
    auto view = attachView(&scene);
    // The pixmap ignores the view's scale: it covers the 20 x 20 pixels right of (50, 50).
    QVERIFY(requestToolTip(*view, QPoint(55, 55)));
    QVERIFY(requestToolTip(*view, QPoint(60, 60)));
    QCOMPARE(requests, 2);
    QCOMPARE(scene.shown, (QStringList{"Sat 1, request 1", "Sat 1, request 2"}));

    // A pixmap-typed item without an object parent is read as it is.
    auto* orphan = new FakeIcon::Pixmap(QPixmap(4, 4));
    orphan->setToolTip("orphan");
    orphan->setPos(1.5, 0.5);
    orphan->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    scene.addItem(orphan);
    QVERIFY(requestToolTip(*view, QPoint(151, 51)));
    QCOMPARE(scene.shown.last(), QStringLiteral("orphan"));
    QCOMPARE(requests, 2);
}

void TestWorldScene::pressClearsSelection_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<bool>("grabbed");
    // The selected item covers pixels (10..30, 10..30), another movable item (110..130, 10..30).
    QTest::newRow("press on an empty place") << QPoint(80, 80) << false;
    QTest::newRow("press on the selected item") << QPoint(20, 20) << true;
    QTest::newRow("press on another item") << QPoint(120, 20) << true;
}

void TestWorldScene::pressClearsSelection()
{
    QFETCH(QPoint, pixel);
    QFETCH(bool, grabbed);

    WrappingProjection projection;
    Graphics::WorldScene scene(&projection);
    QGraphicsRectItem* selected = scene.addRect(0.1, 0.1, 0.2, 0.2);
    QGraphicsRectItem* other = scene.addRect(1.1, 0.1, 0.2, 0.2);
    selected->setFlag(QGraphicsItem::ItemIsMovable);
    other->setFlag(QGraphicsItem::ItemIsMovable);
    auto view = attachView(&scene);
    scene.setSelectedItem(selected);
    QCOMPARE(scene.getSelectedItem(), selected);

    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, pixel);
    QCOMPARE(scene.getSelectedItem(), static_cast<QGraphicsItem*>(nullptr));
    // The press still reaches the items.
    QCOMPARE(scene.mouseGrabberItem() != nullptr, grabbed);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, pixel);
}

void TestWorldScene::itemsThatGoAway_data()
{
    QTest::addColumn<bool>("objectItem");
    QTest::addColumn<bool>("dragged");
    QTest::addColumn<QString>("how");
    for (const bool objectItem : {false, true}) {
        for (const bool dragged : {false, true}) {
            for (const QString how : {"deleted", "removed from the scene", "removed then deleted"}) {
                const QString row = QStringLiteral("%1 %2 item %3")
                                        .arg(dragged ? "dragged" : "selected", objectItem ? "object" : "plain", how);
                QTest::newRow(qPrintable(row)) << objectItem << dragged << how;
            }
        }
    }
}

void TestWorldScene::itemsThatGoAway()
{
    QFETCH(bool, objectItem);
    QFETCH(bool, dragged);
    QFETCH(QString, how);

    WrappingProjection projection;
    Graphics::WorldScene scene(&projection);
    auto view = attachView(&scene);
    QGraphicsItem* item = objectItem ? static_cast<QGraphicsItem*>(new PlainObjectItem)
                                     : static_cast<QGraphicsItem*>(new QGraphicsRectItem(0.1, 0.1, 0.2, 0.2));
    scene.addItem(item);
    QGraphicsRectItem* bystander = scene.addRect(1.0, 0.0, 0.1, 0.1);
    if (dragged) {
        scene.addDraggedItem(item);
        scene.addDraggedItem(bystander);
        scene.removeDraggedItem(bystander);
        QVERIFY(scene.hasDraggedItems());
    } else {
        scene.setSelectedItem(item);
    }
    // Another item going away changes nothing.
    delete bystander;
    QCOMPARE(dragged ? *scene.getDraggedItems().begin() : scene.getSelectedItem(), item);

    if (how != "deleted") {
        scene.removeItem(item);
    }
    if (how != "removed from the scene") {
        delete item;
        item = nullptr;
    }
    if (dragged) {
        // A lost drag must not keep the view from panning.
        QVERIFY(!scene.hasDraggedItems());
        QVERIFY(scene.getDraggedItems().isEmpty());
    } else {
        QCOMPARE(scene.getSelectedItem(), static_cast<QGraphicsItem*>(nullptr));
    }
    // The view paints as usual afterwards.
    view->viewport()->repaint();
    delete item;
}

void TestWorldScene::watchingLeavesNoTrace()
{
    WrappingProjection projection;
    Graphics::WorldScene scene(&projection);
    QGraphicsRectItem* item = scene.addRect(0.1, 0.1, 0.2, 0.2);
    QGraphicsRectItem outsider(0.0, 0.0, 1.0, 1.0);

    scene.setSelectedItem(item);
    scene.addDraggedItem(item);
    // Hit tests and bounds see the item alone.
    QCOMPARE(scene.items(QPointF(0.2, 0.2)), QList<QGraphicsItem*>{item});
    QCOMPARE(scene.itemsBoundingRect(), QRectF(0.1, 0.1, 0.2, 0.2).adjusted(-0.5, -0.5, 0.5, 0.5));
    scene.setSelectedItem(nullptr);
    scene.removeDraggedItem(item);
    QVERIFY(item->childItems().isEmpty());
    QCOMPARE(scene.getSelectedItem(), static_cast<QGraphicsItem*>(nullptr));

    // An item of no scene is neither selected nor dragged.
    scene.setSelectedItem(&outsider);
    scene.addDraggedItem(&outsider);
    QCOMPARE(scene.getSelectedItem(), static_cast<QGraphicsItem*>(nullptr));
    QVERIFY(!scene.hasDraggedItems());
    QVERIFY(outsider.childItems().isEmpty());
}

void TestWorldScene::sceneDestroyedWhileItemsAreHeld()
{
    WrappingProjection projection;
    auto scene = std::make_unique<Graphics::WorldScene>(&projection);
    QGraphicsRectItem* plain = scene->addRect(0.1, 0.1, 0.2, 0.2);
    auto* object = new PlainObjectItem;
    scene->addItem(object);
    scene->setSelectedItem(plain);
    scene->addDraggedItem(plain);
    scene->addDraggedItem(object);
    auto* layer = new RecordingLayer("Grid", 2);
    QPointer<Layers::GraphicLayer> layerGuard(layer);
    scene->addLayer(layer);
    scene.reset();
    // The stack owned the layer.
    QVERIFY(layerGuard.isNull());
}

QTEST_MAIN(TestWorldScene)
#include "tst_WorldScene.moc"
