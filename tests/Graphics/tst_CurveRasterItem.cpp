#include "App/WorldView.h"
#include "Deadline.h"
#include "Geometry/EquirectangularProjection.h"
#include "GradientGround.h"
#include "Graphics/CurveItem.h"
#include "Graphics/CurveItemGroup.h"
#include "Graphics/CurveRasterItem.h"
#include "Graphics/StackingOrder.h"
#include "Graphics/ViewPainting.h"
#include "Graphics/WorldScene.h"
#include "HeldAheadThread.h"
#include "MapView.h"
#include "MessageLog.h"
#include "RenderCheck.h"

#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QLinearGradient>
#include <QPicture>
#include <QtTest>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace Orbiscan;
using Graphics::CurveItemGroup;
using Graphics::CurveRasterItem;
using Graphics::WorldScene;

// The pens of one picture: every track drawn in it has one of them.
struct PenSet
{
    QVector<int> widths;
    Qt::PenStyle style;
};
Q_DECLARE_METATYPE(PenSet)

namespace {

/*
 * The content of a busy map on a 2 by 1 scene: ground tracks that wind across the map with
 * several revolutions (so that they cross themselves and each other), cut at the seam, half of
 * them translucent, some of a single segment (the end of a window near the seam), one track
 * hidden and one emptied. The same seed gives the same tracks in every scene.
 */
void addTracks(std::vector<CurveItemGroup*>* groups, const PenSet& pens, int count = 60)
{
    std::mt19937 random(20260621);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int t = 0; t < count; ++t) {
        auto* group = new CurveItemGroup;
        group->setPen(pens.widths[t % pens.widths.size()], pens.style);
        QColor colour = QColor::fromHsv((t * 37) % 360, 220, 255);
        if (t % 2)
            colour.setAlphaF(0.5);
        const double phase = 6.28 * unit(random);
        const double inclination = 0.15 + 0.3 * unit(random);
        double x = 2.0 * unit(random);
        QPolygonF piece;
        for (int k = 0; k < 300; ++k) {
            const double y = 0.5 + inclination * std::sin(phase + 0.045 * k);
            if (x >= 2.0) {
                // The seam: the piece ends on the edge and the next one starts on the other.
                piece << QPointF(2.0, y);
                group->addCurve(piece, colour);
                piece = QPolygonF();
                x -= 2.0;
                piece << QPointF(0.0, y);
            }
            piece << QPointF(x, y);
            x += 0.012;
        }
        group->addCurve(piece, colour);
        if (t % 7 == 3) {
            // One segment, tall enough to cross the edges of thin bands.
            const double top = unit(random) * 0.5;
            group->addCurve(QPolygonF(QVector<QPointF>{QPointF(x, top), QPointF(x + 0.05, top + 0.4)}), colour);
        }
        groups->push_back(group);
    }
    (*groups)[5]->setVisible(false);
    (*groups)[8]->clear();
}

// A map scene and its view, 300 pixels per scene unit, over a gradient the curves blend onto.
struct MapView
{
    Geometry::EquirectangularProjection projection;
    WorldScene scene{&projection};
    QGraphicsView view;
    std::vector<CurveItemGroup*> groups;

    explicit MapView(bool banded, const PenSet& pens = PenSet{{1}, Qt::SolidLine})
    {
        TestSupport::addGradientGround(scene);
        addTracks(&groups, pens);
        for (CurveItemGroup* group : groups) {
            if (banded)
                scene.addTrackCurves(group);
            else
                scene.addItem(group);
            group->setZValue(Graphics::StackingOrder::tracesLinksAndTracks);
        }
        view.setScene(&scene);
        TestSupport::setUpMapView(&view, QSize(600, 300), 300, QPointF(1.0, 0.5));
    }

    CurveRasterItem* raster() { return scene.getTrackCurves(); }
    QImage grab() { return view.grab().toImage(); }
};

/*
 * The picture is blended onto what lies below at once, where each curve of the items blends on
 * its own; premultiplied 8-bit blending rounds each blend, so the two differ by a rounding per
 * translucent or antialiased stroke that overlaps at a pixel. Measured on these maps: 83 % of
 * pixels equal, 17 % one unit off in a channel, 0.3 % two units, a few pixels (where four or
 * more translucent tracks cross) three or four. Allowed: two units, and up to eight for one
 * pixel in 2,000. A curve missing, moved by a pixel, in another colour or opacity, or an
 * artefact along a band edge (a row of pixels) exceeds both.
 */
using RenderCheck::blendDifferences;
using RenderCheck::exactDifferences;

} // namespace

class TestCurveRasterItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsTheCurvesOwnPaint_data();
    void sameAsTheCurvesOwnPaint();
    void sameWhateverTheBands_data();
    void sameWhateverTheBands();
    void bandsKeepTwoPointLinesWhole_data();
    void bandsKeepTwoPointLinesWhole();
    void renderIntoAnImage_data();
    void renderIntoAnImage();
    void renderOnAnotherEngine();
    void keptUntilSomethingChanges_data();
    void keptUntilSomethingChanges();
    void endsMovedWhereTheRasterReadThem_data();
    void endsMovedWhereTheRasterReadThem();
    void severalViews();
    void drawnAhead_data();
    void drawnAhead();
    void drawnAheadThenGone();
    void pieceEmptiedWhileDrawnAhead();
    void steadyCurvesShownOverTheKeptPicture();
    void drawnAheadWhileTheLoopSpins();
    void screenshotOfTheMapView();
    void curvesStayHitAndTheRasterIsNot();
    void passedByInAViewsPaintHitOtherwise();
    void groupsComeAndGo();
    void rasterGoneHandsPaintingBack();
};

void TestCurveRasterItem::sameAsTheCurvesOwnPaint_data()
{
    QTest::addColumn<PenSet>("pens");
    QTest::addColumn<int>("bands");
    QTest::newRow("one pixel, one band") << PenSet{{1}, Qt::SolidLine} << 1;
    QTest::newRow("one pixel, 4 bands") << PenSet{{1}, Qt::SolidLine} << 4;
    QTest::newRow("one pixel, 37 bands") << PenSet{{1}, Qt::SolidLine} << 37;
    QTest::newRow("width 0, 9 bands") << PenSet{{0}, Qt::SolidLine} << 9;
    QTest::newRow("dashed, 9 bands") << PenSet{{1}, Qt::DashLine} << 9;
    QTest::newRow("widths 1 to 3, 9 bands") << PenSet{{1, 2, 3}, Qt::SolidLine} << 9;
    QTest::newRow("dashed widths 2 and 3, 9 bands") << PenSet{{2, 3}, Qt::DashDotLine} << 9;
}

void TestCurveRasterItem::sameAsTheCurvesOwnPaint()
{
    QFETCH(PenSet, pens);
    QFETCH(int, bands);
    MapView today(false, pens);
    MapView banded(true, pens);
    QVERIFY(banded.raster());
    banded.raster()->setBandCount(bands);
    const QImage expected = today.grab();
    const QImage actual = banded.grab();
    QCOMPARE(banded.raster()->rasterisations(), 1);
    QCOMPARE(blendDifferences(actual, expected), QString());
    // The check sees a wrong picture: without the tracks, most of the map differs.
    for (CurveItemGroup* group : banded.groups)
        group->setVisible(false);
    QVERIFY(RenderCheck::countDifferences(banded.grab(), expected, 8) > 1000);
}

void TestCurveRasterItem::sameWhateverTheBands_data()
{
    QTest::addColumn<PenSet>("pens");
    QTest::newRow("one pixel") << PenSet{{1}, Qt::SolidLine};
    QTest::newRow("dashed") << PenSet{{0, 1}, Qt::DashLine};
    QTest::newRow("widths 1 to 3") << PenSet{{1, 2, 3}, Qt::SolidLine};
}

void TestCurveRasterItem::sameWhateverTheBands()
{
    // Every band strokes through the whole image, clipped to its rows, so the rows it owns
    // get the pixels one painter would draw there: the pictures are equal to the bit.
    QFETCH(PenSet, pens);
    MapView banded(true, pens);
    banded.raster()->setBandCount(1);
    const QImage one = banded.grab();
    for (int bands : {2, 5, 16, 64}) {
        banded.raster()->setBandCount(bands);
        QCOMPARE(exactDifferences(banded.grab(), one), QString());
    }
    QCOMPARE(banded.raster()->rasterisations(), 5);
}

void TestCurveRasterItem::bandsKeepTwoPointLinesWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("bands");
    QTest::newRow("width 3, 3 bands") << 3 << int(Qt::SolidLine) << 3;
    QTest::newRow("width 3, 10 bands") << 3 << int(Qt::SolidLine) << 10;
    QTest::newRow("width 2 dashed, 64 bands") << 2 << int(Qt::DashLine) << 64;
}

void TestCurveRasterItem::bandsKeepTwoPointLinesWhole()
{
    // The engine draws a line of two points in a wide pen with a rasteriser that clips the
    // line itself: cut by a band edge, its pixels would change along the cut.
    QFETCH(int, width);
    QFETCH(int, style);
    QFETCH(int, bands);
    MapView banded(true);
    for (CurveItemGroup* group : banded.groups)
        group->setVisible(false);
    CurveItemGroup* line = banded.groups.front();
    line->setVisible(true);
    line->setPen(width, Qt::PenStyle(style));
    line->clear();
    for (int k = 0; k < 6; ++k) {
        const QPointF start(0.3 + 0.25 * k, 0.05 + 0.02 * k);
        line->addCurve(QPolygonF(QVector<QPointF>{start, start + QPointF(0.17, 0.85)}), QColor(255, 60 * k, 0, 170));
    }
    banded.raster()->setBandCount(1);
    const QImage one = banded.grab();
    banded.raster()->setBandCount(bands);
    QCOMPARE(exactDifferences(banded.grab(), one), QString());
}

void TestCurveRasterItem::renderIntoAnImage_data()
{
    QTest::addColumn<qreal>("pixelRatio");
    QTest::newRow("ratio 1") << 1.0;
    QTest::newRow("ratio 2") << 2.0;
}

void TestCurveRasterItem::renderIntoAnImage()
{
    // A render without a widget (what a printer-like caller does with an image) rasterises
    // afresh, keeps nothing and draws where the curves' own paint would.
    QFETCH(qreal, pixelRatio);
    MapView today(false);
    MapView banded(true);
    banded.raster()->setBandCount(6);
    auto render = [pixelRatio](QGraphicsScene& scene) {
        QImage image(QSize(500, 250) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pixelRatio);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(0, 0, 500, 250), QRectF(0.1, 0.05, 1.8, 0.9), Qt::IgnoreAspectRatio);
        return image;
    };
    const QImage expected = render(today.scene);
    const QImage actual = render(banded.scene);
    QCOMPARE(blendDifferences(actual, expected), QString());
    QCOMPARE(banded.raster()->rasterisations(), 1);
    QCOMPARE(banded.raster()->keptBytes(), qint64(0));
}

void TestCurveRasterItem::renderOnAnotherEngine()
{
    // A picture (like a printer or a vector file) gets the strokes themselves, not an image.
    MapView today(false, PenSet{{1, 2}, Qt::SolidLine});
    MapView banded(true, PenSet{{1, 2}, Qt::SolidLine});
    auto record = [](QGraphicsScene& scene) {
        QPicture picture;
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(0, 0, 400, 200), scene.sceneRect());
        painter.end();
        QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter replay(&image);
        replay.drawPicture(0, 0, picture);
        return image;
    };
    QCOMPARE(exactDifferences(record(banded.scene), record(today.scene)), QString());
    QCOMPARE(banded.raster()->rasterisations(), 0);
}

namespace {

// Moves the first point of the group's first curve and the last of its last by \a by, as a
// track's window's ends move: through moveEnds where a raster draws the group, else by the
// redraw that moving them stands for.
void moveTrackEnds(CurveItemGroup* track, const QPointF& by)
{
    QVector<QPolygonF> lines;
    for (const Graphics::CurveItem* curve : track->curves()) {
        const QPolygonF line = curve->drawnPolylines().value(0);
        if (!line.isEmpty())
            lines.append(line);
    }
    QVERIFY(!lines.isEmpty());
    lines.first()[0] += by;
    lines.last()[lines.last().size() - 1] += by;
    const QColor colour = track->curves().first()->pen().color();
    const bool moved = track->moveEnds(lines.first().first(), lines.last().last(), colour);
    QCOMPARE(moved, track->raster() != nullptr);
    if (!moved) {
        track->startRedraw();
        for (const QPolygonF& line : lines)
            track->addCurve(line, colour);
        track->finishRedraw();
    }
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(track->curves().at(i)->drawnPolylines().value(0), lines.at(i));
}

} // namespace

void TestCurveRasterItem::keptUntilSomethingChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("rasterises");
    QTest::newRow("nothing") << "nothing" << false;
    QTest::newRow("the same piece set again") << "same piece" << false;
    QTest::newRow("a piece moved") << "piece moved" << true;
    QTest::newRow("the track's two ends moved alone") << "ends moved" << true;
    QTest::newRow("the track's two ends moved to where they were") << "ends in place" << false;
    QTest::newRow("a colour") << "colour" << true;
    QTest::newRow("a curve's opacity only") << "curve opacity" << true;
    QTest::newRow("a track's opacity only") << "track opacity" << true;
    QTest::newRow("a track hidden") << "hidden" << true;
    QTest::newRow("a track out of the scene") << "removed" << true;
    QTest::newRow("the view scrolled") << "scrolled" << true;
    QTest::newRow("the view zoomed") << "zoomed" << true;
    QTest::newRow("the viewport resized") << "resized" << true;
}

void TestCurveRasterItem::keptUntilSomethingChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, rasterises);
    MapView today(false);
    MapView banded(true);
    // Zoomed in, so that the view can scroll.
    for (MapView* map : {&today, &banded}) {
        map->view.scale(1.5, 1.5);
        map->grab();
    }
    QCOMPARE(banded.raster()->rasterisations(), 1);

    for (MapView* map : {&today, &banded}) {
        CurveItemGroup* track = map->groups[2];
        const QPolygonF first = track->curves().first()->drawnPolylines().value(0);
        if (change == QLatin1String("same piece")) {
            QVector<QPair<QPolygonF, QColor>> pieces;
            for (const Graphics::CurveItem* curve : track->curves())
                pieces.append({curve->drawnPolylines().value(0), curve->pen().color()});
            track->clear();
            for (const auto& piece : pieces)
                track->addCurve(piece.first, piece.second);
        } else if (change == QLatin1String("piece moved")) {
            track->clear();
            track->addCurve(first.translated(0.1, 0.05), Qt::white);
        } else if (change.startsWith(QLatin1String("ends"))) {
            // The first curve's first point and the last's last moved, as a track's window's ends
            // move; the curves that paint themselves take the redraw that moving them stands for.
            QVERIFY(track->curves().size() >= 2);
            moveTrackEnds(track, change == QLatin1String("ends moved") ? QPointF(0.02, 0.01) : QPointF());
        } else if (change == QLatin1String("colour")) {
            track->clear();
            track->addCurve(first, Qt::green);
        } else if (change == QLatin1String("curve opacity")) {
            track->curves().first()->setOpacity(0.3);
        } else if (change == QLatin1String("track opacity")) {
            track->setOpacity(0.4);
        } else if (change == QLatin1String("hidden")) {
            track->setVisible(false);
        } else if (change == QLatin1String("removed")) {
            map->scene.removeItem(track);
            delete track;
        } else if (change == QLatin1String("scrolled")) {
            map->view.centerOn(0.8, 0.5);
        } else if (change == QLatin1String("zoomed")) {
            map->view.scale(1.2, 1.2);
        } else if (change == QLatin1String("resized")) {
            map->view.setFixedSize(500, 320);
        }
    }
    const QImage actual = banded.grab();
    QCOMPARE(banded.raster()->rasterisations(), rasterises ? 2 : 1);
    QCOMPARE(blendDifferences(actual, today.grab()), QString());
}

void TestCurveRasterItem::endsMovedWhereTheRasterReadThem_data()
{
    // Where the raster read all of a track's two end curves, what it read moves with them and
    // the curves wait for no reading; elsewhere they are read as after any other change. The
    // frame is the same either way.
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("moves");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("once") << "nothing" << 1 << true;
    QTest::newRow("three times between two frames") << "nothing" << 3 << true;
    QTest::newRow("a curve's opacity changed unread") << "opacity" << 1 << false;
    QTest::newRow("a point moved unread") << "point" << 1 << false;
    QTest::newRow("one curve holds both ends") << "one curve" << 1 << true;
    QTest::newRow("a group before it left the raster") << "earlier left" << 2 << true;
}

void TestCurveRasterItem::endsMovedWhereTheRasterReadThem()
{
    QFETCH(QString, before);
    QFETCH(int, moves);
    QFETCH(bool, inPlace);
    MapView today(false);
    MapView banded(true);
    for (MapView* map : {&today, &banded}) {
        CurveItemGroup* track = map->groups[2];
        if (before == QLatin1String("one curve")) {
            const QPolygonF line = track->curves().first()->drawnPolylines().value(0);
            track->clear();
            track->addCurve(line, Qt::white);
        }
        map->grab();
        if (before == QLatin1String("opacity")) {
            track->curves().last()->setOpacity(0.4);
        } else if (before == QLatin1String("point")) {
            QPolygonF line = track->curves().first()->drawnPolylines().value(0);
            line[1] += QPointF(0.0, 0.03);
            track->startRedraw();
            track->addCurve(line, track->curves().first()->pen().color());
            for (int i = 1; i < track->curves().size(); ++i) {
                const QPolygonF other = track->curves().at(i)->drawnPolylines().value(0);
                if (!other.isEmpty())
                    track->addCurve(other, track->curves().at(i)->pen().color());
            }
            track->finishRedraw();
        } else if (before == QLatin1String("earlier left")) {
            CurveItemGroup* earlier = map->groups[0];
            map->scene.removeItem(earlier);
            delete earlier;
            map->grab();
        }
        for (int k = 0; k < moves; ++k)
            moveTrackEnds(track, QPointF(0.02, 0.01 * (k + 1)));
        if (map == &banded) {
            QCOMPARE(!track->curves().first()->isChangeNoted(), inPlace);
            QCOMPARE(!track->curves().last()->isChangeNoted(), inPlace);
        }
    }
    QCOMPARE(blendDifferences(banded.grab(), today.grab()), QString());
    // The track once more, after the frame read whatever waited.
    for (MapView* map : {&today, &banded})
        moveTrackEnds(map->groups[2], QPointF(-0.01, 0.02));
    QCOMPARE(blendDifferences(banded.grab(), today.grab()), QString());
}

void TestCurveRasterItem::severalViews()
{
    MapView today(false);
    MapView banded(true);
    QGraphicsView todayZoomed(&today.scene);
    QGraphicsView bandedZoomed(&banded.scene);
    for (QGraphicsView* view : {&todayZoomed, &bandedZoomed})
        TestSupport::setUpMapView(view, QSize(320, 240), 700, QPointF(1.4, 0.3));
    QCOMPARE(blendDifferences(banded.grab(), today.grab()), QString());
    QCOMPARE(blendDifferences(bandedZoomed.grab().toImage(), todayZoomed.grab().toImage()), QString());
    QCOMPARE(banded.raster()->rasterisations(), 2);
    // Each view keeps its own picture: painting them in turn makes no new one.
    banded.grab();
    bandedZoomed.grab();
    banded.grab();
    QCOMPARE(banded.raster()->rasterisations(), 2);
    // Four bytes a device pixel for each view.
    const qreal ratio = banded.view.viewport()->devicePixelRatioF();
    QCOMPARE(banded.raster()->keptBytes(), qint64(std::lround((600 * 300 + 320 * 240) * 4 * ratio * ratio)));
}

namespace {

// A change of what the maps show, made alike to each (see drawnAhead).
void changeMap(MapView* map, const QString& change)
{
    CurveItemGroup* track = map->groups[2];
    const QPolygonF first = track->curves().first()->drawnPolylines().value(0);
    if (change == QLatin1String("piece moved")) {
        track->startRedraw();
        track->addCurve(first.translated(0.1, 0.05), Qt::white);
        track->finishRedraw();
    } else if (change == QLatin1String("colour")) {
        map->groups[3]->clear();
        map->groups[3]->addCurve(first, Qt::green);
    } else if (change == QLatin1String("colour only")) {
        // The same polyline again in another colour: only the pen changes.
        CurveItemGroup* other = map->groups[3];
        const QPolygonF same = other->curves().first()->drawnPolylines().value(0);
        other->startRedraw();
        other->addCurve(same, Qt::green);
        for (int i = 1; i < other->curves().size(); ++i) {
            const QPolygonF rest = other->curves()[i]->drawnPolylines().value(0);
            if (!rest.isEmpty())
                other->addCurve(rest, other->curves()[i]->pen().color());
        }
        other->finishRedraw();
    } else if (change == QLatin1String("curve hidden")) {
        map->groups[4]->curves().first()->setVisible(false);
    } else if (change == QLatin1String("track hidden")) {
        map->groups[6]->setVisible(false);
    } else if (change == QLatin1String("zoomed")) {
        map->view.scale(1.2, 1.2);
    } else if (change == QLatin1String("piece emptied")) {
        // A command empties a track's piece (the track's stretch gone from its window).
        map->groups[9]->curves().first()->clearPolyline();
    } else if (change == QLatin1String("curve added")) {
        // One piece more than the pool holds: a new curve, which the scene polishes later.
        map->groups[7]->addCurve(first.translated(0.0, 0.1), Qt::cyan);
    }
}

} // namespace

void TestCurveRasterItem::drawnAhead_data()
{
    // What changes before the picture is drawn ahead, and between that and the paint; whether
    // a picture is started, how many are made for the paint (the one drawn ahead counts) and
    // how many times the curves are collected for both (the paint does not where nothing changed).
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("made");
    QTest::addColumn<int>("collected");
    const QString none;
    auto row = [](const char* name, const QString& before, const QString& after, bool started, int made,
                  int collected) { QTest::newRow(name) << before << after << started << made << collected; };
    row("a piece moved", QStringLiteral("piece moved"), none, true, 1, 1);
    row("a curve added, polished before the paint", QStringLiteral("curve added"), QStringLiteral("polish"), true, 1,
        1);
    row("nothing", none, none, false, 0, 2);
    row("a piece moved, then a colour", QStringLiteral("piece moved"), QStringLiteral("colour"), true, 2, 2);
    row("a piece moved, then a curve hidden", QStringLiteral("piece moved"), QStringLiteral("curve hidden"), true, 2,
        2);
    row("a piece moved, then a curve's colour alone", QStringLiteral("piece moved"), QStringLiteral("colour only"),
        true, 2, 2);
    row("a piece moved, then a track hidden", QStringLiteral("piece moved"), QStringLiteral("track hidden"), true, 2,
        2);
    row("a piece moved, then the view zoomed", QStringLiteral("piece moved"), QStringLiteral("zoomed"), true, 2, 2);
}

void TestCurveRasterItem::drawnAhead()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, started);
    QFETCH(int, made);
    QFETCH(int, collected);
    MapView today(false);
    MapView banded(true);
    today.grab();
    banded.grab();
    CurveRasterItem* raster = banded.raster();
    QCOMPARE(raster->rasterisations(), 1);
    const int collections = raster->collections();
    for (MapView* map : {&today, &banded})
        changeMap(map, before);

    int drawn = 0;
    QCOMPARE(raster->drawAhead([&](bool ready) { drawn += ready ? 1 : 100; }), started);
    QCOMPARE(raster->hasPictureAhead(), started);
    if (after == QLatin1String("polish"))
        QCoreApplication::processEvents();
    for (MapView* map : {&today, &banded})
        changeMap(map, after);
    // Told once the picture is drawn, from the event loop; never when none was started.
    if (started)
        QTRY_COMPARE_WITH_TIMEOUT(drawn, 1, Deadline::generousMs);
    QCoreApplication::processEvents();
    QCOMPARE(drawn, started ? 1 : 0);

    // The paint shows what the curves show now, whatever changed after the picture was started.
    const QImage actual = banded.grab();
    QCOMPARE(raster->rasterisations(), 1 + made);
    QCOMPARE(raster->collections(), collections + collected);
    QVERIFY(!raster->hasPictureAhead());
    QCOMPARE(blendDifferences(actual, today.grab()), QString());
    banded.grab();
    QCOMPARE(raster->rasterisations(), 1 + made);
}

void TestCurveRasterItem::pieceEmptiedWhileDrawnAhead()
{
    // A piece emptied while the frame's picture is being drawn ahead is not in the frame.
    MapView today(false);
    MapView banded(true);
    today.grab();
    banded.grab();
    for (MapView* map : {&today, &banded})
        changeMap(map, QStringLiteral("piece moved"));
    HeldAheadThread held;
    QVERIFY(banded.raster()->drawAhead());
    for (MapView* map : {&today, &banded})
        changeMap(map, QStringLiteral("piece emptied"));
    const QImage frame = banded.grab();
    held.release();
    QCOMPARE(blendDifferences(frame, today.grab()), QString());
}

void TestCurveRasterItem::steadyCurvesShownOverTheKeptPicture()
{
    // Two tracks' middles that cross: the first group's is shown while the second keeps its
    // own. It is drawn over the kept picture, so that at the crossing it lies over the second's;
    // once the middles are drawn anew (the second's changes), they lie in the groups' order,
    // the second's over the first's.
    // On the centres of the view's pixels (300 a scene unit), so that each covers the crossing's.
    const double half = 0.5 / 300.0;
    const QPolygonF across(QVector<QPointF>{QPointF(0.2, 0.5 + half), QPointF(1.8, 0.5 + half)});
    const QPolygonF down(QVector<QPointF>{QPointF(1.0 + half, 0.1), QPointF(1.0 + half, 0.9)});
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    struct Map
    {
        Geometry::EquirectangularProjection projection;
        WorldScene scene{&projection};
        QGraphicsView view;
        CurveItemGroup* first = new CurveItemGroup;
        CurveItemGroup* second = new CurveItemGroup;
        Map()
        {
            // The second group draws after the first.
            scene.addTrackCurves(first);
            scene.addTrackCurves(second);
            view.setScene(&scene);
            TestSupport::setUpMapView(&view, QSize(600, 300), 300, QPointF(1.0, 0.5));
        }
        QImage frame()
        {
            bool ready = false;
            if (scene.getTrackCurves()->drawAhead([&](bool) { ready = true; }) &&
                !QTest::qWaitFor([&] { return ready; }, Deadline::generousMs))
                return QImage();
            return view.grab().toImage();
        }
    };
    // The pixel where the two cross.
    auto crossing = [](const QImage& image) { return image.pixelColor(300, 150); };
    Map map;
    // The second's middle, then a frame drawn ahead for its end, which keeps the middles' picture.
    const QPolygonF end(QVector<QPointF>{QPointF(1.0 + half, 0.9), QPointF(1.1, 0.95)});
    map.second->addSteadyCurve(down, red);
    map.second->addCurve(end, red);
    map.frame();
    map.second->startRedraw();
    map.second->keepSteadyCurves();
    map.second->addCurve(end.translated(0.01, 0.0), red);
    map.second->finishRedraw();
    map.frame();
    const int drawn = map.scene.getTrackCurves()->steadyRasterisations();
    map.first->addSteadyCurve(across, blue);
    // The second gains a piece meanwhile: its middle is read again, and is the same.
    map.second->startRedraw();
    map.second->keepSteadyCurves();
    map.second->addCurve(end.translated(0.01, 0.0), red);
    map.second->addCurve(QPolygonF(QVector<QPointF>{QPointF(0.3, 0.2), QPointF(0.4, 0.2)}), red);
    map.second->finishRedraw();
    const QImage shown = map.frame();
    QCOMPARE(map.scene.getTrackCurves()->steadyRasterisations(), drawn + 1);
    QCOMPARE(crossing(shown), blue);
    // Away from the crossing, the picture of both drawn at once.
    Map whole;
    whole.second->addSteadyCurve(down, red);
    whole.second->addCurve(end.translated(0.01, 0.0), red);
    whole.second->addCurve(QPolygonF(QVector<QPointF>{QPointF(0.3, 0.2), QPointF(0.4, 0.2)}), red);
    whole.first->addSteadyCurve(across, blue);
    QImage expected = whole.frame();
    QImage actual = shown;
    for (QImage* image : {&actual, &expected}) {
        QPainter painter(image);
        painter.fillRect(QRect(290, 140, 20, 20), Qt::black);
    }
    QCOMPARE(RenderCheck::countDifferences(actual, expected, 0), qint64(0));
    // The second's middle drawn anew: both in the groups' order again.
    map.second->startRedraw();
    map.second->addSteadyCurve(down.translated(0.0, 0.02), red);
    map.second->addCurve(end.translated(0.01, 0.0), red);
    map.second->finishRedraw();
    QCOMPARE(crossing(map.frame()), red);
    // The first emptied: the second alone, as drawn alone.
    map.first->clear();
    Map alone;
    alone.second->addSteadyCurve(down.translated(0.0, 0.02), red);
    alone.second->addCurve(end.translated(0.01, 0.0), red);
    QCOMPARE(RenderCheck::countDifferences(map.frame(), alone.frame(), 0), qint64(0));
}

void TestCurveRasterItem::drawnAheadThenGone()
{
    // The raster goes with its scene while a picture is drawn ahead: it waits for the bands,
    // and whoever waits for the picture is told at once that none comes.
    int drawn = 0;
    {
        MapView banded(true);
        banded.grab();
        changeMap(&banded, QStringLiteral("piece moved"));
        QVERIFY(banded.raster()->drawAhead([&](bool made) { drawn += made ? 10 : 1; }));
    }
    QCOMPARE(drawn, 1);
    QCoreApplication::processEvents();
    QCOMPARE(drawn, 1);
}

void TestCurveRasterItem::drawnAheadWhileTheLoopSpins()
{
    // A loop that handles events as fast as it can (a paint waited for) gets the job's call
    // before the job's own end is recorded: the call still comes, every time.
    MapView banded(true);
    banded.grab();
    CurveRasterItem* raster = banded.raster();
    for (int i = 0; i < 20; ++i) {
        CurveItemGroup* track = banded.groups[2];
        const QPolygonF first = track->curves().first()->drawnPolylines().value(0);
        track->startRedraw();
        track->addCurve(first.translated(i % 2 ? 0.01 : -0.01, 0.0), Qt::white);
        track->finishRedraw();
        bool drawn = false;
        QVERIFY(raster->drawAhead([&](bool made) { drawn = made; }));
        QElapsedTimer waited;
        waited.start();
        while (!drawn && waited.elapsed() < Deadline::generousMs)
            QCoreApplication::processEvents();
        QVERIFY2(drawn, qPrintable(QStringLiteral("round %1").arg(i)));
        banded.grab();
    }
}

void TestCurveRasterItem::screenshotOfTheMapView()
{
    // The main window's screenshot grabs the map view, its frame included: the viewport is
    // painted into the grab at the frame's offset, over the view's cached background.
    MapView today(false);
    MapView banded(true);
    App::WorldView todayView;
    App::WorldView bandedView;
    for (App::WorldView* view : {&todayView, &bandedView}) {
        view->setScene(view == &todayView ? &today.scene : &banded.scene);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(640, 360);
    }
    QVERIFY(bandedView.frameWidth() > 0);
    const QImage expected = todayView.grab().toImage();
    QCOMPARE(blendDifferences(bandedView.grab().toImage(), expected), QString());
    const int made = banded.raster()->rasterisations();
    QCOMPARE(blendDifferences(bandedView.grab().toImage(), expected), QString());
    QCOMPARE(banded.raster()->rasterisations(), made);
}

void TestCurveRasterItem::curvesStayHitAndTheRasterIsNot()
{
    MapView banded(true);
    banded.grab();
    Graphics::CurveItem* curve = banded.groups[3]->curves().first();
    const QPolygonF line = curve->drawnPolylines().value(0);
    QVERIFY(line.size() > 2);
    const QPointF onCurve = line[line.size() / 2];
    const QList<QGraphicsItem*> hit =
        banded.scene.items(onCurve, Qt::IntersectsItemShape, Qt::DescendingOrder, banded.view.viewportTransform());
    QVERIFY(hit.contains(curve));
    QVERIFY(!hit.contains(banded.raster()));
    QVERIFY(!banded.scene.items(QRectF(0, 0, 2, 1)).contains(banded.raster()));
    QCOMPARE(banded.raster()->zValue(), Graphics::StackingOrder::tracesLinksAndTracks);
}

void TestCurveRasterItem::passedByInAViewsPaintHitOtherwise()
{
    MapView banded(true);
    MapView today(false);
    banded.grab();
    CurveItemGroup* group = banded.groups[3];
    Graphics::CurveItem* curve = group->curves().first();
    const QPolygonF line = curve->drawnPolylines().value(0);
    QVERIFY(line.size() > 2);
    const QPointF onCurve = line[line.size() / 2];
    const QTransform toView = banded.view.viewportTransform();
    auto hitAt = [&](const QPointF& point) {
        return banded.scene.items(point, Qt::IntersectsItemShape, Qt::DescendingOrder, toView);
    };
    // Shown or not as the framework's paint finds it: its rectangle on screen, widened.
    auto exposed = [&](const QGraphicsItem* item) {
        const QRect onScreen = toView.mapRect(item->sceneBoundingRect()).toAlignedRect().adjusted(-2, -2, 2, 2);
        return onScreen.intersects(banded.view.viewport()->rect());
    };
    {
        const Graphics::ViewPainting painting(banded.view.mapToScene(QPoint(-64, -64)));
        QVERIFY(!exposed(group));
        QVERIFY(group->flags() & QGraphicsItem::ItemContainsChildrenInShape);
        // A group whose curves paint themselves is left as it was.
        QVERIFY(today.groups[3]->flags() & QGraphicsItem::ItemHasNoContents);
        QVERIFY(!(today.groups[3]->flags() & QGraphicsItem::ItemContainsChildrenInShape));
        {
            // A query of the scene within the paint finds the curves where they are.
            const Graphics::ViewPainting::Aside aside;
            QVERIFY(exposed(group));
            QVERIFY(hitAt(onCurve).contains(curve));
        }
        QVERIFY(!exposed(group));
    }
    // Outside a paint: the curves' bounds, and hit where a curve is, under it.
    QVERIFY(group->boundingRect().contains(curve->boundingRect()));
    const QList<QGraphicsItem*> hit = hitAt(onCurve);
    QVERIFY(hit.contains(curve));
    QVERIFY(hit.contains(group));
    QVERIFY(hit.indexOf(curve) < hit.indexOf(group));
    // Within its bounds but off its curves, it is not hit.
    const QRectF bounds = group->boundingRect();
    const QList<QGraphicsItem*> curves = group->childItems();
    QPointF offCurves;
    bool found = false;
    for (int i = 1; i < 20 && !found; ++i) {
        for (int k = 1; k < 20 && !found; ++k) {
            const QPointF p(bounds.left() + bounds.width() * i / 20.0, bounds.top() + bounds.height() * k / 20.0);
            found = std::none_of(curves.begin(), curves.end(), [&](const QGraphicsItem* c) {
                return c->isVisible() && c->contains(c->mapFromScene(p));
            });
            offCurves = p;
        }
    }
    QVERIFY(found);
    QVERIFY(!hitAt(offCurves).contains(group));
    // Out of the raster, the group is as a group whose curves paint themselves.
    banded.scene.removeItem(group);
    QVERIFY(group->flags() & QGraphicsItem::ItemHasNoContents);
    QVERIFY(!(group->flags() & QGraphicsItem::ItemContainsChildrenInShape));
    delete group;
}

void TestCurveRasterItem::groupsComeAndGo()
{
    MapView banded(true);
    CurveRasterItem* raster = banded.raster();
    CurveItemGroup* leaving = banded.groups[1];
    CurveItemGroup* destroyed = banded.groups[2];
    QCOMPARE(raster->groups().size(), banded.groups.size());

    // Out of the scene: out of the raster, and its curves paint themselves again.
    banded.scene.removeItem(leaving);
    QCOMPARE(leaving->raster(), nullptr);
    QVERIFY(!(leaving->curves().first()->flags() & QGraphicsItem::ItemHasNoContents));
    banded.scene.removeItem(destroyed);
    delete destroyed;
    QCOMPARE(raster->groups().size(), banded.groups.size() - 2);

    // Back in: drawn by the same raster, after the others; curves added later paint nothing.
    banded.scene.addTrackCurves(leaving);
    QCOMPARE(banded.raster(), raster);
    QCOMPARE(raster->groups().back(), leaving);
    // Added again: nothing changes, and the framework has nothing to warn about.
    {
        MessageLog log;
        banded.scene.addTrackCurves(leaving);
        QCOMPARE(log.warnings(), QStringList());
    }
    QCOMPARE(std::count(raster->groups().begin(), raster->groups().end(), leaving), 1L);
    leaving->addCurve(QPolygonF(QVector<QPointF>{QPointF(0.2, 0.2), QPointF(0.4, 0.3), QPointF(0.5, 0.1)}), Qt::red);
    for (Graphics::CurveItem* curve : leaving->curves())
        QVERIFY(curve->flags() & QGraphicsItem::ItemHasNoContents);
    banded.scene.removeItem(leaving);
    delete leaving;
    banded.grab();
}

void TestCurveRasterItem::rasterGoneHandsPaintingBack()
{
    MapView today(false);
    MapView banded(true);
    banded.grab();
    delete banded.raster();
    QCOMPARE(banded.scene.getTrackCurves(), nullptr);
    for (CurveItemGroup* group : banded.groups)
        QCOMPARE(group->raster(), nullptr);
    // The curves paint themselves, exactly as in the scene that never had a raster.
    QCOMPARE(exactDifferences(banded.grab(), today.grab()), QString());
    // The next track makes a new raster.
    auto* track = new CurveItemGroup;
    banded.scene.addTrackCurves(track);
    QVERIFY(banded.scene.getTrackCurves());
    QCOMPARE(track->raster(), banded.scene.getTrackCurves());
}

QTEST_MAIN(TestCurveRasterItem)
#include "tst_CurveRasterItem.moc"
