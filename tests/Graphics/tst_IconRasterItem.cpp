#include "App/WorldView.h"
#include "Geometry/EquirectangularProjection.h"
#include "GradientGround.h"
#include "Graphics/IconItem.h"
#include "Graphics/IconRasterItem.h"
#include "Graphics/RasterHold.h"
#include "Graphics/StackingOrder.h"
#include "Graphics/TextItem.h"
#include "Graphics/ViewPainting.h"
#include "Graphics/WorldScene.h"
#include "RenderCheck.h"

#include <QFrame>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QLinearGradient>
#include <QPicture>
#include <QtTest>

#include <cmath>
#include <random>
#include <vector>

using namespace Orbiscan;
using Graphics::IconItem;
using Graphics::IconRasterItem;
using Graphics::WorldScene;

namespace {

const QSize viewSize(512, 256);
// Pixels per scene unit: the scene (2 by 1) fills the view. A power of two, so that places on
// whole pixels, or on the engine's 64ths of one, are exact in the framework's arithmetic.
const double scale = 256.0;

// A satellite's image: an antialiased, partly translucent triangle of an odd size, so that
// anchors at its centre fall between pixels.
QImage iconImage(int index)
{
    const int size = 9 + 2 * (index % 3);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = QColor::fromHsv((index * 47) % 360, 200, 255);
    if (index % 4 == 1)
        colour.setAlphaF(0.6);
    painter.setBrush(colour);
    painter.setPen(QPen(Qt::black, 1.0));
    painter.drawPolygon(
        QPolygonF({QPointF(size / 2.0, 0.5), QPointF(size - 0.5, size - 0.5), QPointF(0.5, size - 0.5)}));
    return image;
}

/*
 * A map of labelled icons on a 2 by 1 scene: anchored at each of the nine points of their
 * image, some crowded together, some near the right edge (their labels go left), some turned
 * (a geographic satellite's icon), translucent or highlighted, one hidden, one without label.
 * With \a onPixels every anchor lies on a whole pixel of the view; otherwise between pixels, on
 * 64ths of one.
 */
struct IconMap
{
    Geometry::EquirectangularProjection projection;
    WorldScene scene{&projection};
    QGraphicsView view;
    std::vector<IconItem*> icons;

    IconMap(bool banded, bool onPixels)
    {
        TestSupport::addGradientGround(scene);
        std::mt19937 random(20260621);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < 60; ++i) {
            auto* icon = new IconItem(nullptr);
            icon->setImage(iconImage(i));
            icon->setPixmapAnchor(i % 9);
            QColor text = QColor::fromHsv((i * 29) % 360, 120, 255);
            if (i % 5 == 2)
                text.setAlphaF(0.5);
            icon->setText(QStringLiteral("W%1").arg(i, 4, 10, QLatin1Char('0')));
            icon->setTextColor(text);
            icon->labelItem()->setPointSize(8 + i % 3);
            // A quarter crowd about the centre, a few by the right edge, the rest spread.
            double x = i % 4 == 0 ? 0.9 + 0.2 * unit(random) : 0.05 + 1.8 * unit(random);
            double y = i % 4 == 0 ? 0.4 + 0.2 * unit(random) : 0.05 + 0.9 * unit(random);
            if (i % 11 == 10)
                x = 1.97;
            const double grid = onPixels ? scale : scale * 64.0;
            x = std::round(x * grid) / grid;
            y = std::round(y * grid) / grid;
            icon->setPos(x, y);
            icon->setZValue(Graphics::StackingOrder::satellites);
            if (i % 7 == 3)
                icon->imageItem()->setRotation(30.0 * (i % 12));
            if (i % 13 == 6)
                icon->setHighlighted(true);
            if (i % 17 == 8)
                icon->setOpacity(0.5);
            if (banded)
                scene.addSatelliteIcon(icon);
            else
                scene.addItem(icon);
            icons.push_back(icon);
        }
        icons[20]->setVisible(false);
        icons[21]->setTextVisible(false);
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        view.setFixedSize(viewSize);
        view.scale(scale, scale);
        view.centerOn(1.0, 0.5);
    }

    IconRasterItem* raster() { return scene.getSatelliteIcons(); }
    QImage grab() { return view.grab().toImage(); }
};

/*
 * The picture is blended onto what lies below at once, where each image and label of the items
 * blends on its own; premultiplied 8-bit blending rounds each blend, so the two differ by a
 * rounding where a translucent or antialiased pixel of an image or label lies, and a unit more
 * where a few of them overlap. Allowed: two units, and up to eight for one pixel in 2,000. An
 * icon missing, moved by a pixel, in another colour, opacity or turn, a label on the wrong side
 * or a row off, or an artefact along a band edge, exceeds both.
 */
using RenderCheck::blendDifferences;
using RenderCheck::exactDifferences;

// The columns that hold a pixel of \a a differing from \a b by more than \a perChannel.
std::vector<bool> differingColumns(const QImage& a, const QImage& b, int perChannel)
{
    std::vector<bool> columns(size_t(a.width()), false);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > perChannel || std::abs(qGreen(p) - qGreen(q)) > perChannel ||
                std::abs(qBlue(p) - qBlue(q)) > perChannel)
                columns[size_t(x)] = true;
        }
    }
    return columns;
}

} // namespace

class TestIconRasterItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsTheIconsOwnPaintOnWholePixels_data();
    void sameAsTheIconsOwnPaintOnWholePixels();
    void labelsBetweenPixelsGoToTheNearest();
    void sameWhateverTheBands();
    void bandEdgesKeepTheirRows_data();
    void bandEdgesKeepTheirRows();
    void keptUntilSomethingChanges_data();
    void keptUntilSomethingChanges();
    void renderIntoAnImage();
    void renderOnAnotherEngineOrScaled();
    void screenshotOfTheMapView();
    void iconsStayHitAndTheRasterIsNot();
    void iconsComeAndGo();
    void mostIconsGone();
    void rasterGoneHandsPaintingBack();
    void deviceTransformsEqualTheFrameworks_data();
    void deviceTransformsEqualTheFrameworks();
};

void TestIconRasterItem::sameAsTheIconsOwnPaintOnWholePixels_data()
{
    QTest::addColumn<int>("bands");
    QTest::newRow("one band") << 1;
    QTest::newRow("4 bands") << 4;
    QTest::newRow("37 bands") << 37;
}

void TestIconRasterItem::sameAsTheIconsOwnPaintOnWholePixels()
{
    // Anchored on whole pixels, a label's picture lands where its own paint draws the glyphs:
    // the two differ by the blend's rounding alone.
    QFETCH(int, bands);
    IconMap today(false, true);
    IconMap banded(true, true);
    QVERIFY(banded.raster());
    banded.raster()->setBandCount(bands);
    const QImage expected = today.grab();
    const QImage actual = banded.grab();
    QCOMPARE(banded.raster()->rasterisations(), 1);
    QCOMPARE(blendDifferences(actual, expected), QString());
    // The check sees a wrong picture: without the icons, or without their labels, much of the
    // map differs.
    for (IconItem* icon : banded.icons)
        icon->setVisible(false);
    QVERIFY(RenderCheck::countDifferences(banded.grab(), expected, 8) > 1000);
    for (IconItem* icon : banded.icons) {
        icon->setVisible(true);
        icon->setTextVisible(false);
    }
    QVERIFY(RenderCheck::countDifferences(banded.grab(), expected, 8) > 1000);
}

void TestIconRasterItem::labelsBetweenPixelsGoToTheNearest()
{
    // Between pixels, the images land where their own paint puts them (the engine rounds an
    // image's place), the labels' rows too; a label's columns go to the nearest whole pixel,
    // where its own paint places glyphs on quarters of one. So the pictures differ in the
    // labels' glyph edges only: against labels painted where the raster puts them, the
    // rounding of the blend alone.
    IconMap today(false, false);
    IconMap banded(true, false);
    IconMap moved(false, false);
    for (size_t i = 0; i < moved.icons.size(); ++i) {
        IconItem* icon = moved.icons[i];
        // The label's baseline lies a whole number of pixels from the anchor, so it goes to the
        // nearest pixel (on the engine's grid of 64ths) as the anchor does. The icon ignores the
        // view's scale: its label's place is in pixels.
        const QPointF anchor = moved.view.viewportTransform().map(icon->pos());
        const double shift = std::floor(std::round(anchor.x() * 64.0) / 64.0 + 0.5) - anchor.x();
        icon->labelItem()->setPos(shift, 0.0);
    }
    const QImage actual = banded.grab();
    QCOMPARE(blendDifferences(actual, moved.grab()), QString());
    // Against the icons' own paint, labels differ at their glyph edges, never beyond a label.
    const QImage expected = today.grab();
    QVERIFY(RenderCheck::countDifferences(actual, expected, 2) > 0);
    const std::vector<bool> columns = differingColumns(actual, expected, 2);
    const std::vector<bool> labelColumns = differingColumns(
        today.grab(),
        [&] {
            for (IconItem* icon : today.icons)
                icon->setTextVisible(false);
            QImage unlabelled = today.grab();
            for (IconItem* icon : today.icons)
                icon->setTextVisible(true);
            today.icons[21]->setTextVisible(false);
            return unlabelled;
        }(),
        0);
    // A glyph half a pixel over, with its antialiased rim: within two columns of the label's ink.
    for (size_t x = 0; x < columns.size(); ++x) {
        bool nearLabel = false;
        for (size_t k = x >= 2 ? x - 2 : 0; k <= std::min(x + 2, columns.size() - 1); ++k)
            nearLabel = nearLabel || labelColumns[k];
        if (columns[x])
            QVERIFY2(nearLabel, qPrintable(QStringLiteral("column %1 differs away from any label").arg(x)));
    }
}

void TestIconRasterItem::sameWhateverTheBands()
{
    // Every band paints through the whole image, clipped to its rows: turned images included,
    // the pictures are equal to the bit.
    IconMap banded(true, false);
    banded.raster()->setBandCount(1);
    const QImage one = banded.grab();
    for (int bands : {2, 5, 16, 64}) {
        banded.raster()->setBandCount(bands);
        QCOMPARE(exactDifferences(banded.grab(), one), QString());
    }
    QCOMPARE(banded.raster()->rasterisations(), 5);
}

void TestIconRasterItem::bandEdgesKeepTheirRows_data()
{
    QTest::addColumn<QString>("probe"); // what the probe icon shows: its "image" or its "label"
    QTest::addColumn<int>("bands");
    QTest::addColumn<double>("offset"); // of the icon's place from a whole pixel, down
    for (const char* probe : {"image", "label"}) {
        for (int bands : {2, 3, 5, 8}) {
            for (double offset : {0.0, 40.0 / 64.0})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 bands, %3 of a pixel down")
                                             .arg(QLatin1String(probe))
                                             .arg(bands)
                                             .arg(offset)))
                    << QString::fromLatin1(probe) << bands << offset;
        }
    }
}

void TestIconRasterItem::bandEdgesKeepTheirRows()
{
    // One icon, its image opaque to its first row or its label alone, moved down a row at a
    // time through a short view: the bands are cut by the work on each row, so at some rows
    // its top lies on a band's last row, at others on the next band's first. Every band that
    // any of its rows falls in draws them: the picture is the one band's, to the bit.
    QFETCH(QString, probe);
    QFETCH(int, bands);
    QFETCH(double, offset);
    Geometry::EquirectangularProjection projection;
    WorldScene scene(&projection);
    auto* ground = new QGraphicsRectItem(scene.sceneRect());
    ground->setBrush(QColor(10, 30, 80));
    ground->setPen(Qt::NoPen);
    ground->setZValue(Graphics::StackingOrder::tileMapsAndTextures);
    scene.addItem(ground);
    auto* icon = new IconItem(nullptr);
    QImage image(7, 5, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 200, 40));
    icon->setImage(image);
    icon->setText(QStringLiteral("W\u0126"));
    icon->setTextColor(Qt::white);
    icon->setZValue(Graphics::StackingOrder::satellites);
    if (probe == QLatin1String("image"))
        icon->setTextVisible(false);
    else
        icon->imageItem()->setVisible(false);
    scene.addSatelliteIcon(icon);
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const double pixels = 64.0; // per scene unit: the 2 by 1 scene fills the 128 by 64 view
    view.setFixedSize(128, 64);
    view.scale(pixels, pixels);
    view.centerOn(1.0, 0.5);
    IconRasterItem* raster = scene.getSatelliteIcons();
    QVERIFY(raster);
    raster->setBandCount(bands);
    QCOMPARE(raster->bandsFor(64), bands);
    icon->setVisible(false);
    const QImage empty = view.grab().toImage();
    icon->setVisible(true);
    QStringList lost;
    for (int row = -20; row < 64; ++row) {
        icon->setPos(0.25, (row + offset) / pixels);
        raster->setBandCount(1);
        const QImage one = view.grab().toImage();
        // Within the view, the probe draws.
        if (row >= 0 && row < 48)
            QVERIFY2(RenderCheck::countDifferences(one, empty, 0) > 0, qPrintable(QString::number(row)));
        raster->setBandCount(bands);
        const QString differences = exactDifferences(view.grab().toImage(), one);
        if (!differences.isEmpty())
            lost << QStringLiteral("top at row %1: %2").arg(row).arg(differences);
    }
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QStringLiteral("; "))));
}

void TestIconRasterItem::keptUntilSomethingChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("rasterises");
    QTest::newRow("nothing") << "nothing" << false;
    QTest::newRow("the same place set again") << "same place" << false;
    QTest::newRow("an icon moved") << "moved" << true;
    QTest::newRow("an icon turned") << "turned" << true;
    QTest::newRow("an icon hidden") << "hidden" << true;
    QTest::newRow("a label hidden") << "label hidden" << true;
    QTest::newRow("a label's text") << "text" << true;
    QTest::newRow("a label's colour") << "colour" << true;
    QTest::newRow("a label's font") << "font" << true;
    QTest::newRow("an icon highlighted") << "highlighted" << true;
    QTest::newRow("a new image") << "image" << true;
    QTest::newRow("an anchor") << "anchor" << true;
    QTest::newRow("the icon's opacity") << "opacity" << true;
    QTest::newRow("a label's margin") << "margin" << true;
    QTest::newRow("a label moved") << "label moved" << true;
    QTest::newRow("an image moved") << "image moved" << true;
    QTest::newRow("an icon out of the scene") << "removed" << true;
    QTest::newRow("the view scrolled") << "scrolled" << true;
    QTest::newRow("the view zoomed") << "zoomed" << true;
    QTest::newRow("the viewport resized") << "resized" << true;
}

void TestIconRasterItem::keptUntilSomethingChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, rasterises);
    // On whole pixels, zoomed in by a power of two so that they stay whole and the view can scroll.
    IconMap today(false, true);
    IconMap banded(true, true);
    for (IconMap* map : {&today, &banded}) {
        map->view.scale(2.0, 2.0);
        map->grab();
    }
    QCOMPARE(banded.raster()->rasterisations(), 1);
    // An icon well inside the view, with its label.
    size_t k = 0;
    const QRect inside = QRect(QPoint(0, 0), viewSize).adjusted(60, 30, -60, -30);
    while (k < banded.icons.size() &&
           (k == 20 || k == 21 || !inside.contains(banded.view.mapFromScene(banded.icons[k]->pos()))))
        ++k;
    QVERIFY(k < banded.icons.size());

    for (IconMap* map : {&today, &banded}) {
        IconItem* icon = map->icons[k];
        if (change == QLatin1String("same place")) {
            icon->setPos(icon->pos());
        } else if (change == QLatin1String("moved")) {
            icon->setPos(icon->pos() + QPointF(3.0, 1.0) / scale);
        } else if (change == QLatin1String("turned")) {
            icon->imageItem()->setRotation(45.0);
        } else if (change == QLatin1String("hidden")) {
            icon->setVisible(false);
        } else if (change == QLatin1String("label hidden")) {
            icon->setTextVisible(false);
        } else if (change == QLatin1String("text")) {
            icon->setText(QStringLiteral("Renamed"));
        } else if (change == QLatin1String("colour")) {
            icon->setTextColor(Qt::red);
        } else if (change == QLatin1String("font")) {
            icon->labelItem()->setPointSize(14);
        } else if (change == QLatin1String("highlighted")) {
            icon->setHighlighted(true);
        } else if (change == QLatin1String("image")) {
            icon->setImage(iconImage(7));
        } else if (change == QLatin1String("anchor")) {
            icon->setPixmapAnchor((k + 4) % 9 == k % 9 ? 0 : (k + 4) % 9);
        } else if (change == QLatin1String("opacity")) {
            icon->setOpacity(0.3);
        } else if (change == QLatin1String("margin")) {
            icon->labelItem()->setMargin(30);
        } else if (change == QLatin1String("label moved")) {
            icon->labelItem()->setPos(5.0, 3.0);
        } else if (change == QLatin1String("image moved")) {
            icon->imageItem()->setPos(-4.0, 2.0);
        } else if (change == QLatin1String("removed")) {
            map->scene.removeItem(icon);
            delete icon;
        } else if (change == QLatin1String("scrolled")) {
            map->view.centerOn(0.8, 0.5);
        } else if (change == QLatin1String("zoomed")) {
            map->view.scale(2.0, 2.0);
        } else if (change == QLatin1String("resized")) {
            map->view.setFixedSize(500, 320);
        }
    }
    const QImage actual = banded.grab();
    QCOMPARE(banded.raster()->rasterisations(), rasterises ? 2 : 1);
    QCOMPARE(blendDifferences(actual, today.grab()), QString());
}

void TestIconRasterItem::renderIntoAnImage()
{
    // A render without a widget (what a printer-like caller does with an image) rasterises
    // afresh, keeps nothing and draws where the icons' own paint would: a label once its view
    // is known, as a label's own paint does.
    IconMap today(false, true);
    IconMap banded(true, true);
    auto render = [](QGraphicsScene& scene) {
        QImage image(viewSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(viewSize)), QRectF(0, 0, 2, 1), Qt::IgnoreAspectRatio);
        return image;
    };
    // Before any view painted them, the labels are not drawn, in either scene.
    QCOMPARE(blendDifferences(render(banded.scene), render(today.scene)), QString());
    today.grab();
    banded.grab();
    const int made = banded.raster()->rasterisations();
    const QImage actual = render(banded.scene);
    QCOMPARE(blendDifferences(actual, render(today.scene)), QString());
    QCOMPARE(banded.raster()->rasterisations(), made + 1);
    QCOMPARE(banded.raster()->keptBytes(), qint64(viewSize.width() * viewSize.height() * 4));
}

void TestIconRasterItem::renderOnAnotherEngineOrScaled()
{
    // A picture (like a printer or a vector file), or an image of another pixel ratio, gets the
    // icons' own paint.
    IconMap today(false, true);
    IconMap banded(true, true);
    today.grab();
    banded.grab();
    const int made = banded.raster()->rasterisations();
    auto record = [](QGraphicsScene& scene) {
        QPicture picture;
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(viewSize)), QRectF(0, 0, 2, 1));
        painter.end();
        QImage image(viewSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter replay(&image);
        replay.drawPicture(0, 0, picture);
        return image;
    };
    QCOMPARE(exactDifferences(record(banded.scene), record(today.scene)), QString());
    auto renderScaled = [](QGraphicsScene& scene) {
        QImage image(viewSize * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2.0);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(viewSize)), QRectF(0, 0, 2, 1));
        return image;
    };
    QCOMPARE(exactDifferences(renderScaled(banded.scene), renderScaled(today.scene)), QString());
    QCOMPARE(banded.raster()->rasterisations(), made);
}

void TestIconRasterItem::screenshotOfTheMapView()
{
    // The main window's screenshot grabs the map view, its frame included: the viewport is
    // painted into the grab at the frame's offset, over the view's cached background.
    IconMap today(false, true);
    IconMap banded(true, true);
    App::WorldView todayView;
    App::WorldView bandedView;
    for (App::WorldView* view : {&todayView, &bandedView}) {
        view->setScene(view == &todayView ? &today.scene : &banded.scene);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(640, 360);
        // At the maps' own scale, once the view has fitted itself at its first paint, the
        // anchors stay on whole pixels.
        view->grab();
        view->setScale(scale, false);
    }
    QVERIFY(bandedView.frameWidth() > 0);
    const QImage expected = todayView.grab().toImage();
    const QImage actual = bandedView.grab().toImage();
    QCOMPARE(blendDifferences(actual, expected), QString());
    const int made = banded.raster()->rasterisations();
    QCOMPARE(exactDifferences(bandedView.grab().toImage(), actual), QString());
    QCOMPARE(banded.raster()->rasterisations(), made);
}

void TestIconRasterItem::iconsStayHitAndTheRasterIsNot()
{
    IconMap banded(true, true);
    banded.grab();
    IconItem* icon = banded.icons[5];
    QVERIFY(icon->imageItem()->flags() & QGraphicsItem::ItemHasNoContents);
    QVERIFY(icon->labelItem()->flags() & QGraphicsItem::ItemHasNoContents);
    // The image's centre in the view, taken back to the scene (the icon ignores the view's scale).
    const QTransform toView = banded.view.viewportTransform();
    const QPointF inView = toView.map(icon->pos()) + icon->imageItem()->boundingRect().center();
    const QPointF onImage = toView.inverted().map(inView);
    const QList<QGraphicsItem*> hit =
        banded.scene.items(onImage, Qt::IntersectsItemShape, Qt::DescendingOrder, banded.view.viewportTransform());
    QVERIFY(hit.contains(icon->imageItem()));
    QVERIFY(hit.contains(icon));
    QVERIFY(!hit.contains(banded.raster()));
    QVERIFY(!banded.scene.items(QRectF(0, 0, 2, 1)).contains(banded.raster()));
    QCOMPARE(banded.raster()->zValue(), Graphics::StackingOrder::satellites);
    {
        // In a view's paint the icon is shown nothing of, as the framework's paint finds it, and
        // holds its children; a query of the scene within it finds them where they are.
        const Graphics::ViewPainting painting(QPointF(-1000.0, -1000.0));
        QVERIFY(icon->flags() & QGraphicsItem::ItemContainsChildrenInShape);
        QVERIFY(!(icon->flags() & QGraphicsItem::ItemHasNoContents));
        const QRect onScreen =
            icon->deviceTransform(toView).mapRect(icon->boundingRect()).toAlignedRect().adjusted(-2, -2, 2, 2);
        QVERIFY(!onScreen.intersects(banded.view.viewport()->rect()));
        const Graphics::ViewPainting::Aside aside;
        QVERIFY(banded.scene.items(onImage, Qt::IntersectsItemShape, Qt::DescendingOrder, toView)
                    .contains(icon->imageItem()));
    }
}

void TestIconRasterItem::iconsComeAndGo()
{
    IconMap banded(true, true);
    IconRasterItem* raster = banded.raster();
    IconItem* leaving = banded.icons[1];
    IconItem* destroyed = banded.icons[2];
    QCOMPARE(raster->icons().size(), banded.icons.size());

    // Out of the scene: out of the raster, and it paints itself again.
    banded.scene.removeItem(leaving);
    QCOMPARE(leaving->raster(), nullptr);
    QVERIFY(!(leaving->imageItem()->flags() & QGraphicsItem::ItemHasNoContents));
    QVERIFY(!(leaving->labelItem()->flags() & QGraphicsItem::ItemHasNoContents));
    banded.scene.removeItem(destroyed);
    delete destroyed;
    QCOMPARE(raster->icons().size(), banded.icons.size() - 2);

    // Back in: drawn by the same raster, over the others; added again, nothing changes.
    banded.scene.addSatelliteIcon(leaving);
    banded.scene.addSatelliteIcon(leaving);
    QCOMPARE(banded.raster(), raster);
    QCOMPARE(raster->icons().back(), leaving);
    QCOMPARE(raster->icons().size(), banded.icons.size() - 1);
    banded.grab();
    delete leaving;
    QCOMPARE(raster->icons().size(), banded.icons.size() - 2);
    banded.grab();
}

void TestIconRasterItem::mostIconsGone()
{
    // Most icons gone at once, their images with them: the pictures after show those left as
    // they are, one of them renamed and given another image since.
    IconMap today(false, true);
    IconMap banded(true, true);
    for (IconMap* map : {&today, &banded}) {
        map->grab();
        for (size_t i = 0; i < map->icons.size(); ++i) {
            if (i % 6 != 0) {
                map->scene.removeItem(map->icons[i]);
                delete map->icons[i];
            }
        }
    }
    QCOMPARE(banded.raster()->icons().size(), size_t(10));
    QCOMPARE(blendDifferences(banded.grab(), today.grab()), QString());
    for (IconMap* map : {&today, &banded}) {
        map->icons[12]->setText(QStringLiteral("Renamed"));
        map->icons[18]->setImage(iconImage(5));
    }
    QCOMPARE(blendDifferences(banded.grab(), today.grab()), QString());
}

void TestIconRasterItem::rasterGoneHandsPaintingBack()
{
    IconMap today(false, false);
    IconMap banded(true, false);
    banded.grab();
    delete banded.raster();
    QCOMPARE(banded.scene.getSatelliteIcons(), nullptr);
    for (IconItem* icon : banded.icons)
        QCOMPARE(icon->raster(), nullptr);
    // The icons paint themselves, exactly as in the scene that never had a raster.
    QCOMPARE(exactDifferences(banded.grab(), today.grab()), QString());
    // The next icon makes a new raster.
    auto* icon = new IconItem(nullptr);
    banded.scene.addSatelliteIcon(icon);
    QVERIFY(banded.scene.getSatelliteIcons());
    QCOMPARE(icon->raster(), banded.scene.getSatelliteIcons());
}

void TestIconRasterItem::deviceTransformsEqualTheFrameworks_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QTransform>("view");
    const QTransform scaled = QTransform::fromScale(412.7, 412.7) * QTransform::fromTranslate(-137.25, 61.125);
    QTest::newRow("scaled and shifted") << "plain" << scaled;
    QTest::newRow("flipped, as a map's y") << "plain" << QTransform(301.3, 0, 0, -301.3, 960.5, 540.25);
    QTest::newRow("shifted only") << "plain" << QTransform::fromTranslate(-0.375, 1033.1);
    QTest::newRow("the identity") << "plain" << QTransform();
    QTest::newRow("at the scene's origin") << "origin" << scaled;
    QTest::newRow("a turned view") << "plain" << QTransform().rotate(17.0) * scaled;
    QTest::newRow("a turned icon") << "turned" << scaled;
    QTest::newRow("a scaled icon") << "scaled" << scaled;
    QTest::newRow("an icon with a transform of its own") << "transformed" << scaled;
    QTest::newRow("an icon in another item") << "child" << scaled;
    QTest::newRow("an icon in a hold") << "held" << scaled;
    QTest::newRow("an icon in a hold, flipped view") << "held" << QTransform(301.3, 0, 0, -301.3, 960.5, 540.25);
    QTest::newRow("an icon in a hold that was moved") << "held, moved hold" << scaled;
}

void TestIconRasterItem::deviceTransformsEqualTheFrameworks()
{
    // The icons' raster reads thousands of device transforms a frame: where it works one out
    // itself, it equals the framework's exactly.
    QFETCH(QString, icon);
    QFETCH(QTransform, view);
    QGraphicsScene scene;
    auto* parent = new QGraphicsRectItem(0, 0, 1, 1);
    parent->setPos(0.25, -0.5);
    scene.addItem(parent);
    auto* item = new QGraphicsRectItem(-3, -3, 6, 6);
    item->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    auto* hold = new Graphics::RasterHold(0.0, QRectF(-2.0, -2.0, 6.0, 4.0));
    scene.addItem(hold);
    if (icon == QLatin1String("held, moved hold"))
        hold->setPos(0.125, 0.0);
    if (icon == QLatin1String("child"))
        item->setParentItem(parent);
    else if (icon.startsWith(QLatin1String("held")))
        hold->hold(item);
    else
        scene.addItem(item);
    QCOMPARE(item->parentItem() == hold, icon.startsWith(QLatin1String("held")));
    if (icon == QLatin1String("turned"))
        item->setRotation(33.0);
    else if (icon == QLatin1String("scaled"))
        item->setScale(1.5);
    else if (icon == QLatin1String("transformed"))
        item->setTransform(QTransform::fromTranslate(2.0, 1.0));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(-2.0, 4.0);
    for (int k = 0; k < 200; ++k) {
        if (icon != QLatin1String("origin"))
            item->setPos(place(random), place(random) / 2.0);
        const QTransform expected = item->deviceTransform(view);
        const QTransform actual = Graphics::IconRasterItem::deviceTransformOf(item, view);
        const qreal e[] = {expected.m11(), expected.m12(), expected.m13(), expected.m21(), expected.m22(),
                           expected.m23(), expected.m31(), expected.m32(), expected.m33()};
        const qreal a[] = {actual.m11(), actual.m12(), actual.m13(), actual.m21(), actual.m22(),
                           actual.m23(), actual.m31(), actual.m32(), actual.m33()};
        for (int m = 0; m < 9; ++m)
            QVERIFY2(a[m] == e[m], qPrintable(QStringLiteral("element %1 at (%2, %3): %4 against %5")
                                                  .arg(m)
                                                  .arg(item->pos().x())
                                                  .arg(item->pos().y())
                                                  .arg(a[m], 0, 'g', 17)
                                                  .arg(e[m], 0, 'g', 17)));
        QCOMPARE(actual.type(), expected.type());
    }
}

QTEST_MAIN(TestIconRasterItem)
#include "tst_IconRasterItem.moc"
