/*
 * Drives a texture layer through its two ways of showing a picture: painted directly as a
 * background, or as a pixmap item once it has been added to a scene. A hand-operated strategy
 * supplies the textures, so a test decides when one arrives. The pictures encode position in
 * colour, and the tests read single pixels of the painted result to learn which part of the
 * texture landed where. Tests that move the map set a global current projection first and clear it
 * again before their checks. The last test covers deleting a layer while its load may still be
 * running.
 */
#include "Geometry/AzimuthalProjection.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/MercatorProjection.h"
#include "Geometry/PolarProjection.h"
#include "Layers/GraphicTextureLayer.h"
#include "Layers/TextureStrategy.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Orbiscan;
using namespace Orbiscan::Layers;

Q_DECLARE_METATYPE(QPixmap)

namespace {

// A strategy that delivers what the test hands it and records the times it is asked for.
class HandStrategy : public Carto::TextureStrategy
{
public:
    QString getTexturePath(uint) const override { return path; }
    // The index is ignored and the texture goes straight out through the signal, null pixmaps
    // included, so filtering those is left to the layer.
    void setLoadedTexture(uint, const QPixmap& texture) override { emit sigTextureLoaded(texture); }
    void deliver(const QPixmap& texture) { setLoadedTexture(0, texture); }
    // Starts the inherited asynchronous load for index 0; path has to be set beforehand.
    void startLoad() { loadTextureAsync(0); }
    QString path;
    QList<MyTime> times;

protected:
    void slotUpdateTexture(MyTime updateTime) override { times << updateTime; }
};

// 40 x 20 texture whose red channel is 6 x its column.
QPixmap columnRamp(int width = 40, int height = 20)
{
    // Blue is 255 everywhere, which tells texture from black background, while red names the
    // column. At width 40 red ends at 6 x 39 = 234. Beyond column 42 it would pass 255 and wrap,
    // so the 400-wide texture is good for size checks only.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(6 * x, 0, 255));
    return QPixmap::fromImage(image);
}

// The 2 x 1 scene painted into a 200 x 100 image.
QImage paint(GraphicTextureLayer& layer, const QPointF& offset)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // One scene unit becomes 100 pixels, so image column 102 is scene x 1.02 and shows column 20
    // of a 40-column texture.
    painter.scale(100, 100);
    layer.paintBackground(&painter, QRectF(0, 0, 2, 1), offset);
    return image;
}

// The scene, items and all, painted into an image of size.
QImage render(QGraphicsScene& scene, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    // The scene is drawn with its aspect ratio kept, so size must have the proportions of the
    // scene rectangle. The callers derive both from the projection's width and height, which lets
    // them turn a projected point into a pixel by multiplying by 200.
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), scene.sceneRect());
    painter.end();
    return image;
}

// A name other than the first three falls through to the azimuthal map, so a mistyped name gives
// that map and not a null pointer.
std::unique_ptr<Geometry::Projection> makeMap(const QString& name)
{
    if (name == Geometry::EquirectangularProjection::NAME)
        return std::make_unique<Geometry::EquirectangularProjection>();
    if (name == Geometry::MercatorProjection::NAME)
        return std::make_unique<Geometry::MercatorProjection>();
    if (name == Geometry::PolarProjection::NAME)
        return std::make_unique<Geometry::PolarProjection>();
    return std::make_unique<Geometry::AzimuthalProjection>();
}

// A picture of a turned-sphere map at its start: discs of green (two for the polar map, one for
// the azimuthal), a red spot around one place.
QPixmap spotTexture(const Geometry::Projection& start, const Geometry::GeoCoord& place)
{
    // Texture pixels per scene unit, twice the 200 used when rendering.
    const double scale = 400.0;
    QImage image(int(start.getWidth() * scale), int(start.getHeight() * scale), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::green);
    // Each disc is one scene unit across: a map of width 2 gets discs at x = 0 and 1, a map of
    // width 1 a single one. What lies outside them stays transparent.
    for (double x = 0.0; x < start.getWidth(); x += 1.0)
        painter.drawEllipse(QRectF(x * scale, 0, scale, scale));
    painter.setBrush(Qt::red);
    // The radius of 12 texture pixels is 0.03 scene units, or about 6 pixels in the rendered
    // image, enough to absorb rounding when its centre is sampled.
    painter.drawEllipse(start.project(place) * scale, 12, 12);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

class tst_GraphicTextureLayer : public QObject
{
    Q_OBJECT

private slots:
    void backgroundPainting_data();
    void backgroundPainting();
    void backgroundLayerReportsChanges();
    void itemLayer_data();
    void itemLayer();
    void itemLayerTextureScale();
    void itemLayerFollowsTheCentre_data();
    void itemLayerFollowsTheCentre();
    void turnedItemLayerFollowsTheCentre_data();
    void turnedItemLayerFollowsTheCentre();
    void deletionWaitsForARunningLoad();
};

void tst_GraphicTextureLayer::backgroundPainting_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QList<int>>("imageColumns");   // where to look
    QTest::addColumn<QList<int>>("textureColumns"); // which texture column shows there; -1: nothing
    // Each texture column covers 200 / 40 = 5 image columns, so 2, 102 and 197 fall in texture
    // columns 0, 20 and 39.
    QTest::newRow("offset 0: whole texture once")
        << "shown" << QPointF(0, 0) << QList<int>{2, 102, 197} << QList<int>{0, 20, 39};
    // An offset of 0.5 in a scene 2 wide is a quarter turn, or 10 texture columns. Image column 2
    // thus shows (0 + 30) mod 40 = 30, and 197 shows (39 + 30) mod 40 = 29. Columns 47 and 52 sit
    // on either side of the seam at 50, where the texture passes from 39 to 0.
    QTest::newRow("offset W/4: right quarter at the left edge, the rest from there")
        << "shown" << QPointF(0.5, 0) << QList<int>{2, 47, 52, 197} << QList<int>{30, 39, 0, 29};
    QTest::newRow("hidden: nothing") << "hidden" << QPointF(0, 0) << QList<int>{2, 102} << QList<int>{-1, -1};
    QTest::newRow("disabled: nothing") << "disabled" << QPointF(0, 0) << QList<int>{2, 102} << QList<int>{-1, -1};
    QTest::newRow("no texture: nothing") << "empty" << QPointF(0, 0) << QList<int>{2, 102} << QList<int>{-1, -1};
}

void tst_GraphicTextureLayer::backgroundPainting()
{
    QFETCH(QString, state);
    QFETCH(QPointF, offset);
    QFETCH(QList<int>, imageColumns);
    QFETCH(QList<int>, textureColumns);
    auto* strategy = new HandStrategy;
    GraphicTextureLayer layer("Earth", strategy);
    if (state != "empty")
        strategy->deliver(columnRamp());
    if (state == "hidden")
        layer.setVisible(false);
    if (state == "disabled")
        layer.setEnabled(false);
    const QImage image = paint(layer, offset);
    for (int i = 0; i < imageColumns.size(); ++i) {
        const QColor pixel = image.pixelColor(imageColumns[i], 50);
        if (textureColumns[i] < 0) {
            QCOMPARE(pixel, QColor(Qt::black));
        } else {
            // The tolerance of 6 is one texture column's step in red, so sampling a direct
            // neighbour is accepted. The blue test rules out the black background, whose red of 0
            // would otherwise pass for column 0.
            QVERIFY2(pixel.blue() == 255 && qAbs(pixel.red() - 6 * textureColumns[i]) <= 6,
                     qPrintable(QStringLiteral("image column %1: red %2, texture column %3 expected")
                                    .arg(imageColumns[i])
                                    .arg(pixel.red())
                                    .arg(textureColumns[i])));
        }
    }
}

void tst_GraphicTextureLayer::backgroundLayerReportsChanges()
{
    auto* strategy = new HandStrategy;
    GraphicTextureLayer layer("Earth", strategy);
    QSignalSpy changed(&layer, SIGNAL(sigLayerChanged(QString)));
    strategy->deliver(QPixmap()); // a null texture is ignored
    QCOMPARE(changed.count(), 0);
    strategy->deliver(columnRamp());
    layer.setVisible(false);
    layer.setOpacity(0.5);
    layer.setEnabled(true);
    // One report each for the delivered texture and the three setters. Enabling counts although a
    // new layer already paints without it, so a report does not imply that the state differs.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("Earth"));
    layer.setVisible(true);
    QImage image = paint(layer, QPointF());
    // Half opacity over black.
    QVERIFY(qAbs(image.pixelColor(102, 50).blue() - 128) <= 2);
    QCOMPARE(layer.getRenderModes(), 3);
}

void tst_GraphicTextureLayer::itemLayer_data()
{
    QTest::addColumn<bool>("visibleBefore");
    QTest::addColumn<bool>("enabledBefore");
    QTest::addColumn<bool>("shown");
    QTest::newRow("visible and enabled: shown") << true << true << true;
    // The visible flag set before the item exists is not carried over to it, unlike the enabled
    // flag in the next row.
    QTest::newRow("hidden by the body before adding: shown all the same") << false << true << true;
    QTest::newRow("disabled for another projection: not shown") << true << false << false;
}

void tst_GraphicTextureLayer::itemLayer()
{
    QFETCH(bool, visibleBefore);
    QFETCH(bool, enabledBefore);
    QGraphicsScene scene(0, 0, 2, 1);
    auto* strategy = new HandStrategy;
    GraphicTextureLayer layer("Earth", strategy);
    strategy->deliver(columnRamp()); // before the item exists: not given to it
    layer.setVisible(visibleBefore);
    layer.setEnabled(enabledBefore);
    // The spy starts after the first delivery and the two setters, whose background reports would
    // otherwise spoil the final count of 0.
    QSignalSpy changed(&layer, SIGNAL(sigLayerChanged(QString)));
    layer.addToScene(&scene);
    QGraphicsPixmapItem* item = layer.getPixmapItem();
    QVERIFY(item);
    QCOMPARE(item->scene(), &scene);
    QCOMPARE(item->zValue(), 100.0);
    QVERIFY(item->pixmap().isNull());
    QTEST(item->isVisible(), "shown");
    // From now on the flags act on the item, and nothing is reported for the background.
    layer.setVisible(false);
    QVERIFY(!item->isVisible());
    layer.setVisible(true);
    // Setting the visible flag shows the item only if the layer is enabled; in the disabled row it
    // stays hidden.
    QCOMPARE(item->isVisible(), enabledBefore);
    layer.setOpacity(0.25);
    QCOMPARE(item->opacity(), 0.25);
    strategy->deliver(columnRamp());
    QCOMPARE(changed.count(), 0);
}

void tst_GraphicTextureLayer::itemLayerTextureScale()
{
    QGraphicsScene scene(0, 0, 2, 1);
    auto* strategy = new HandStrategy;
    GraphicTextureLayer layer("Earth", strategy);
    layer.addToScene(&scene);
    QGraphicsPixmapItem* item = layer.getPixmapItem();
    strategy->deliver(columnRamp(40, 20));
    // A 40 x 20 pixmap needs a scale of 0.05 on both axes to fill 2 x 1.
    QCOMPARE(item->sceneBoundingRect(), QRectF(0, 0, 2, 1));
    // A second texture of another size still covers the scene exactly: the scale is replaced.
    strategy->deliver(columnRamp(400, 100));
    // 400 x 100 has other proportions and needs 0.005 across and 0.01 down, so the axes are scaled
    // separately. Multiplied onto the earlier 0.05, the width would shrink to 0.1.
    QCOMPARE(item->sceneBoundingRect(), QRectF(0, 0, 2, 1));
    strategy->deliver(QPixmap());
    // A null texture leaves the previous pixmap in place.
    QCOMPARE(item->pixmap().width(), 400);
}

void tst_GraphicTextureLayer::itemLayerFollowsTheCentre_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<float>("centre");
    QTest::addColumn<bool>("shownFirst"); // painted before the centre moves, or only after
    for (const QString& map : {Geometry::EquirectangularProjection::NAME, Geometry::MercatorProjection::NAME}) {
        QTest::addRow("%s, centre 90 after the first paint", qPrintable(map)) << map << 90.0f << true;
        QTest::addRow("%s, centre -135 after the first paint", qPrintable(map)) << map << -135.0f << true;
        QTest::addRow("%s, centre 40 before the first paint", qPrintable(map)) << map << 40.0f << false;
    }
}

void tst_GraphicTextureLayer::itemLayerFollowsTheCentre()
{
    QFETCH(QString, map);
    QFETCH(float, centre);
    QFETCH(bool, shownFirst);
    std::unique_ptr<Geometry::Projection> projection = makeMap(map);
    Geometry::setCurrentProjection(projection.get());
    QGraphicsScene scene(0, 0, projection->getWidth(), projection->getHeight());
    auto* strategy = new HandStrategy;
    GraphicTextureLayer layer("Earth", strategy);
    layer.addToScene(&scene);
    strategy->deliver(columnRamp());
    const QSize size(int(200 * projection->getWidth()), int(200 * projection->getHeight()));
    // Painting once at the starting centre lets the item settle on it, so the later render shows
    // whether a move is noticed. Without this paint, the row checks that a centre changed
    // beforehand is taken into account the first time.
    if (shownFirst)
        render(scene, size);
    projection->setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, centre));
    const QImage image = render(scene, size);
    // Done before the checks because a failing one returns from the function at once, and the
    // global pointer would then refer to a destroyed projection.
    Geometry::setCurrentProjection(nullptr);
    // Each texture column pictures 9 degrees of longitude from -180 on; the middle of a column
    // shows at the scene point the moved map gives its longitude.
    for (int column : {1, 12, 20, 27, 38}) {
        // The half adds the middle of the column: column 20 gives -180 + 9 x 20.5 = 4.5 degrees.
        const double lon = -180.0 + 9.0 * (column + 0.5);
        // Latitude 10 merely picks a row, since the ramp has the same colour all the way down a
        // column.
        const QPointF at = projection->project(Geometry::GeoCoord(10.0, lon));
        const QPoint pixel(int(at.x() * 200), int(at.y() * 200));
        const QColor colour = image.pixelColor(pixel);
        // Here the tolerance is 3, half the step between columns, so a picture shifted by a whole
        // column fails.
        QVERIFY2(colour.blue() == 255 && qAbs(colour.red() - 6 * column) <= 3,
                 qPrintable(QStringLiteral("longitude %1 at pixel (%2, %3): red %4, texture column %5 expected")
                                .arg(lon)
                                .arg(pixel.x())
                                .arg(pixel.y())
                                .arg(colour.red())
                                .arg(column)));
    }
}

void tst_GraphicTextureLayer::turnedItemLayerFollowsTheCentre_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QQuaternion>("turn"); // applied after the starting orientation
    QTest::addColumn<bool>("shownFirst");
    QTest::newRow("polar, 40 degrees about x after the first paint")
        << Geometry::PolarProjection::NAME << QQuaternion::fromAxisAndAngle(1, 0, 0, 40) << true;
    // In a quaternion product the right-hand factor acts first, so this turns about z and then
    // about y. Swapping the factors gives a different orientation.
    QTest::newRow("polar, 70 about z then 25 about y before the first paint")
        << Geometry::PolarProjection::NAME
        << QQuaternion::fromAxisAndAngle(0, 1, 0, 25) * QQuaternion::fromAxisAndAngle(0, 0, 1, 70) << false;
    QTest::newRow("azimuthal, 30 degrees about y after the first paint")
        << Geometry::AzimuthalProjection::NAME << QQuaternion::fromAxisAndAngle(0, 1, 0, 30) << true;
}

void tst_GraphicTextureLayer::turnedItemLayerFollowsTheCentre()
{
    QFETCH(QString, map);
    QFETCH(QQuaternion, turn);
    QFETCH(bool, shownFirst);
    std::unique_ptr<Geometry::Projection> projection = makeMap(map);
    Geometry::setCurrentProjection(projection.get());
    const Geometry::GeoCoord place(30.0, 60.0);
    QGraphicsScene scene(0, 0, projection->getWidth(), projection->getHeight());
    auto* strategy = new HandStrategy;
    GraphicTextureLayer layer("Earth", strategy);
    layer.addToScene(&scene);
    // The picture is drawn from the projection as it stands, so this has to come before the turn;
    // the layer must then move the spot by itself.
    strategy->deliver(spotTexture(*projection, place));
    const QSize size(int(200 * projection->getWidth()), int(200 * projection->getHeight()));
    if (shownFirst)
        render(scene, size);
    // Multiplying from the left adds the turn on top of the starting orientation instead of
    // replacing it.
    projection->setOrientation(turn * projection->orientation());
    const QImage image = render(scene, size);
    Geometry::setCurrentProjection(nullptr);
    // The spot shows where the turned map puts its place, and the place's antipode shows the disc.
    const QPointF spot = projection->project(place) * 200;
    QCOMPARE(image.pixelColor(spot.toPoint()), QColor(Qt::red));
    // A fresh map still has the starting orientation and so tells where the spot was before the
    // turn.
    const QPointF before = makeMap(map)->project(place) * 200;
    // The old position must have lost its red only if the spot moved by more than 20 pixels. With
    // a radius of about 6, the two spots cannot overlap then.
    if (QLineF(spot, before).length() > 20)
        QVERIFY(image.pixelColor(before.toPoint()) != QColor(Qt::red));
}

// A decode left running past its layer would outlive the application at exit; the layer's end
// waits for it instead, so the load's warning about the missing file is out when delete returns.
namespace {
// Atomic because the warning may come from the thread that loads while the test reads the count.
// It sits at namespace scope because a message handler is a plain function and cannot capture
// state.
QAtomicInt unreadableWarnings;
void countUnreadable(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("Could not load the following texture")))
        unreadableWarnings.fetchAndAddOrdered(1);
}
} // namespace

void tst_GraphicTextureLayer::deletionWaitsForARunningLoad()
{
    const QtMessageHandler previous = qInstallMessageHandler(countUnreadable);
    int late = 0;
    // Whether the load or the deletion finishes first depends on thread timing, so one round could
    // pass by luck; twenty make a missing wait likely to show.
    for (int round = 0; round < 20; ++round) {
        unreadableWarnings = 0;
        auto* strategy = new HandStrategy;
        strategy->path = QStringLiteral("/nonexistent/day.png");
        auto* layer = new GraphicTextureLayer(QStringLiteral("Day"), strategy);
        strategy->startLoad();
        delete layer;
        // Read directly after delete: a count of 0 means that the load was still under way when
        // the destructor returned.
        if (unreadableWarnings.loadAcquire() != 1)
            ++late;
    }
    // Loads still running are drained while the counting handler is installed, so a late warning
    // cannot reach the restored one. The comparison comes last because a failure returns early and
    // would leave the handler in place.
    QThreadPool::globalInstance()->waitForDone();
    qInstallMessageHandler(previous);
    QCOMPARE(late, 0);
}

QTEST_MAIN(tst_GraphicTextureLayer)
#include "tst_GraphicTextureLayer.moc"
