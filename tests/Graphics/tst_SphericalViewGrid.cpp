/*
 * Checks where the sky grid and the cardinal letters put their curves and labels, which labels are
 * drawn, how the items react to an unusable parent widget, and how the whole looks when rendered.
 * SkyView sets up a projection, a scene and a 400-pixel view. The tests ask the items for their
 * curves or labels and compare these with positions that pixelOf() gets independently from the
 * same projection. Each test that needs a view builds its own SkyView, so an aperture or clamping
 * set in one test does not reach another.
 */
#include "Graphics/SphericalViewGrid.h"

#include "Geometry/AzimuthalProjection.h"
#include "Graphics/CardinalPoints.h"
#include "RenderCheck.h"

#include <MyException.h>

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

#include <cmath>

using namespace Orbiscan;
using Graphics::CardinalPoints;
using Graphics::SphericalViewGrid;

namespace {

// Serves both as the view's size in pixels and as its scale, so the unit scene fills the view at
// any value.
const int side = 400;

// The sky disc over a square view of fixed size: scene (0, 0, 1, 1) on 400 x 400 pixels.
struct SkyView
{
    // Declared first because both items are built with its address; members are destroyed in
    // reverse order, so it outlives the scene and the items in it.
    Geometry::AzimuthalProjection projection;
    QGraphicsScene scene;
    QGraphicsView view;
    // Owned by the scene once added, as are the letters, so neither is deleted here.
    SphericalViewGrid* grid;
    CardinalPoints* letters;

    SkyView()
        : grid(new SphericalViewGrid(&projection))
        , letters(new CardinalPoints(&projection))
    {
        scene.setSceneRect(0, 0, 1, 1);
        scene.setBackgroundBrush(Qt::black);
        // The grid goes in before the letters: both have z value 104, and among equal values the
        // scene draws the later item on top.
        scene.addItem(grid);
        scene.addItem(letters);
        view.setScene(&scene);
        // Without frame and scroll bars the viewport is the full 400 pixels, so scene 0.5 falls on
        // pixel 200.
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFixedSize(side, side);
        view.show();
        view.setTransform(QTransform::fromScale(side, side));
    }

    // Takes the elevation first, then the azimuth, in degrees. mapFromScene() rounds to whole
    // pixels, so each coordinate can be off by half a pixel; the tolerances of one pixel in the
    // tests allow for this.
    QPointF pixelOf(double elevation, double azimuth) const
    {
        return view.mapFromScene(projection.project(QPointF(elevation, azimuth)));
    }
};

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Distance of p from the line through a and b.
double offLine(const QPointF& p, const QPointF& a, const QPointF& b)
{
    // The cross product of d and p - a, divided by the length of d. For a = (0, 0), b = (10, 0)
    // and p = (5, 2) this is |10 * 2 - 0 * 5| / 10 = 2. The points a and b must differ, or the
    // division is by zero.
    const QPointF d = b - a;
    return std::abs(d.x() * (p.y() - a.y()) - d.y() * (p.x() - a.x())) / std::hypot(d.x(), d.y());
}

// Paints into a small image with a widget that has no parent, and returns the text of the
// MyException thrown. An empty string means that paint() threw nothing; other exceptions pass
// through.
template <typename Item>
QString paintErrorOf(Item& item)
{
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    QStyleOptionGraphicsItem option;
    QWidget orphan;
    try {
        item.paint(&painter, &option, &orphan);
    } catch (const MyException& e) {
        return e.getText();
    }
    return QString();
}

} // namespace

class tst_SphericalViewGrid : public QObject
{
    Q_OBJECT

private slots:
    void curvesAndTheirPens();
    void elevationCirclesAreCircles_data();
    void elevationCirclesAreCircles();
    void azimuthCirclesRunThroughTheZenith();
    void labelColumnAndRow();
    void labelsPinnedToTheRimDrawnOnce_data();
    void labelsPinnedToTheRimDrawnOnce();
    void cardinalLetterOffsets();
    void invalidParentWidget();
    void rendering();
};

void tst_SphericalViewGrid::curvesAndTheirPens()
{
    SkyView sky;
    const auto curves = sky.grid->curves(&sky.view);
    // 36 azimuth curves come first, then 36 elevation curves, 10 degrees apart. Each third one in
    // a set is major: index 39 is 3 in its set, elevation 30, and major; index 40 is 4, elevation
    // 40, and is not.
    QCOMPARE(curves.size(), 72);
    for (int i = 0; i < curves.size(); ++i) {
        QCOMPARE(curves[i].major, (i % 36) % 3 == 0);
        QVERIFY(!curves[i].pieces.isEmpty());
    }
    QCOMPARE(sky.grid->zValue(), 104.0);
    QCOMPARE(sky.grid->getMainPen().color(), QColor(255, 255, 255, 148));
}

void tst_SphericalViewGrid::elevationCirclesAreCircles_data()
{
    QTest::addColumn<int>("elevation");
    QTest::addColumn<int>("index");
    // Curve 36 + k is the half circle of elevation 10 k; its other half is elevation 180 - 10 k.
    QTest::newRow("horizon") << 0 << 36;
    QTest::newRow("elevation 30") << 30 << 39;
    QTest::newRow("elevation 80") << 80 << 44;
    // Index 46 is k = 10, elevation 100, which is 180 - 100 = 80 on the far side of the zenith.
    QTest::newRow("elevation 80, far half") << 80 << 46;
    QTest::newRow("elevation 30, far half") << 30 << 51;
}

void tst_SphericalViewGrid::elevationCirclesAreCircles()
{
    QFETCH(int, elevation);
    QFETCH(int, index);
    SkyView sky;
    const QPointF zenith = sky.pixelOf(90, 0);
    // One point of the circle, at azimuth 0, gives the radius that all the curve's points must
    // have.
    const double radius = distance(sky.pixelOf(elevation, 0), zenith);
    const auto curve = sky.grid->curves(&sky.view)[index];
    int points = 0;
    for (const QPolygon& piece : curve.pieces) {
        for (const QPoint& p : piece) {
            // Whole pixels: half a pixel in each direction.
            QVERIFY2(std::abs(distance(p, zenith) - radius) < 1.0,
                     qPrintable(QStringLiteral("%1,%2 at %3 from the zenith, not %4")
                                    .arg(p.x())
                                    .arg(p.y())
                                    .arg(distance(p, zenith))
                                    .arg(radius)));
            ++points;
        }
    }
    // Without this count a curve with no points would pass, as the loops would check nothing.
    QVERIFY(points > 20);
}

void tst_SphericalViewGrid::azimuthCirclesRunThroughTheZenith()
{
    SkyView sky;
    const QPointF zenith = sky.pixelOf(90, 0);
    const auto curves = sky.grid->curves(&sky.view);
    // Curve k belongs to azimuth 10 k, so its points must lie on the straight line from the zenith
    // to the horizon at that azimuth.
    for (int k = 0; k < 36; ++k) {
        const QPointF onHorizon = sky.pixelOf(0, 10 * k);
        for (const QPolygon& piece : curves[k].pieces) {
            for (const QPoint& p : piece)
                QVERIFY2(offLine(p, zenith, onHorizon) < 1.0, qPrintable(QString::number(k)));
        }
        // The order of pieces and points matters here: the curve has to end at the zenith. last()
        // needs a list that is not empty.
        QVERIFY(distance(curves[k].pieces.last().last(), zenith) < 1.0);
    }
}

void tst_SphericalViewGrid::labelColumnAndRow()
{
    SkyView sky;
    // The view centre is the zenith, seen with azimuth 180: the column runs along azimuth 180
    // (and on past the zenith along 0), the row along elevation 30 (90 limited to 30).
    const Geometry::GeoCoord centre = sky.projection.unproject(sky.projection.getCentre());
    // In these coordinates x is the elevation and y the azimuth. lround() returns a long, and
    // QCOMPARE wants the same type on both sides, hence 180L.
    QCOMPARE(std::lround(centre.y()), 180L);

    // The labels are placed by the width of their text, so the test has to measure with the same
    // metrics it passes in.
    const QFontMetrics metrics(sky.view.font());
    const auto elevations = sky.grid->elevationLabels(&sky.view, metrics);
    QCOMPARE(elevations.size(), 36);
    const QPointF zenith = sky.pixelOf(90, 0);
    QStringList texts;
    for (const auto& label : elevations) {
        // Each label ends at its point, on the column through the zenith.
        const QPointF end(label.at.x() + metrics.boundingRect(label.text).width(), label.at.y());
        QVERIFY(std::abs(end.x() - zenith.x()) < 1.0);
        QCOMPARE(label.text, QString::number(std::lround(label.point.x())) + QChar(0x00B0));
        texts << label.text;
    }
    for (const char* expected : {"90°", "60°", "30°", "0°"})
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);

    const auto azimuths = sky.grid->azimuthLabels(&sky.view);
    QCOMPARE(azimuths.size(), 36);
    // Equal elevation means equal distance from the zenith, so the row is an arc of this radius,
    // not a horizontal line.
    const double rowRadius = distance(sky.pixelOf(30, 0), zenith);
    for (const auto& label : azimuths) {
        QVERIFY(std::abs(distance(label.at, zenith) - rowRadius) < 1.0);
        QVERIFY2(std::abs(label.point.x() - 30.0) < 1e-4, qPrintable(QString::number(label.point.x(), 'g', 12)));
    }
}

void tst_SphericalViewGrid::labelsPinnedToTheRimDrawnOnce_data()
{
    QTest::addColumn<double>("fieldOfView");
    QTest::addColumn<bool>("clamped");
    // The rim lies at elevation 90 - 180 x scale: 44.82 degrees for a field of 90, -0.18 for 180.
    QTest::newRow("field of 90, pinned to the rim") << 90.0 << true;
    QTest::newRow("field of 180, pinned to the rim") << 180.0 << true;
    QTest::newRow("field of 180, pushed off the disc") << 180.0 << false;
}

// Every label below the shown field is pinned to the same rim point as its neighbours when the
// projection clamps to the horizon: it is drawn there once, not once for each elevation it stands
// for (antialiased text drawn over itself grows bold and blurred), and no other label is lost.
void tst_SphericalViewGrid::labelsPinnedToTheRimDrawnOnce()
{
    QFETCH(double, fieldOfView);
    QFETCH(bool, clamped);
    SkyView sky;
    // The aperture is half the field: 90 gives 45. Both settings must be made before labels are
    // requested, as they decide where the labels land.
    sky.projection.setAperture(fieldOfView / 2.0);
    sky.projection.setClampToHorizon(clamped);
    const QFontMetrics metrics(sky.view.font());
    // Text and position together identify a label: different texts at one point, or one text at
    // two points, count as separate labels.
    auto key = [](const SphericalViewGrid::Label& label) {
        return QStringLiteral("%1 at %2,%3").arg(label.text).arg(label.at.x()).arg(label.at.y());
    };
    QStringList drawn;
    for (const auto& label : sky.grid->drawnLabels(&sky.view, metrics)) {
        QVERIFY2(!drawn.contains(key(label)), qPrintable(key(label) + QStringLiteral(" twice")));
        drawn << key(label);
    }
    // The expected list: elevation labels, then azimuth labels, each key kept at its first
    // occurrence.
    QStringList laidOut;
    for (const auto& labels : {sky.grid->elevationLabels(&sky.view, metrics), sky.grid->azimuthLabels(&sky.view)}) {
        QCOMPARE(labels.size(), 36);
        for (const auto& label : labels) {
            QVERIFY2(drawn.contains(key(label)), qPrintable(key(label) + QStringLiteral(" not drawn")));
            if (!laidOut.contains(key(label)))
                laidOut << key(label);
        }
    }
    // Comparing lists also fixes the drawing order and rules out labels that were never laid out.
    QCOMPARE(drawn, laidOut);
    // Pinned to the rim, the 45-degree circle stands for every elevation below it.
    if (fieldOfView == 90.0)
        QVERIFY(drawn.size() < 72);
}

void tst_SphericalViewGrid::cardinalLetterOffsets()
{
    SkyView sky;
    QCOMPARE(sky.letters->zValue(), 104.0);
    QCOMPARE(sky.letters->getColor(), QColor(Qt::white));
    QCOMPARE(sky.letters->getFont().pixelSize(), 16);

    const QFontMetrics metrics(sky.letters->getFont());
    const auto letters = sky.letters->letters(&sky.view);
    QCOMPARE(letters.size(), 4);
    struct Expected
    {
        const char* text;
        double azimuth;
        int dx;
        int dy;
    };
    // Measured in the letters' own font, since the offsets depend on the size of each letter.
    const QSize n = metrics.boundingRect(QStringLiteral("N")).size();
    const QSize e = metrics.boundingRect(QStringLiteral("E")).size();
    const QSize s = metrics.boundingRect(QStringLiteral("S")).size();
    const QSize w = metrics.boundingRect(QStringLiteral("W")).size();
    // Each letter keeps 10 pixels from its horizon point. An E 12 pixels wide starts at -10 - 12 =
    // -22 and ends at -10. Halves are cut toward zero: a width of 11 gives -11 / 2 = -5, and the
    // comparison is exact.
    const Expected expected[] = {{"N", 0, -n.width() / 2, 10 + n.height()},
                                 {"E", 90, -10 - e.width(), e.height() / 2},
                                 {"S", 180, -s.width() / 2, -10},
                                 {"W", 270, 10, w.height() / 2}};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(letters[i].text, QString::fromLatin1(expected[i].text));
        // Rounded to a whole pixel before the offset is added; adding first and rounding later
        // could differ by a pixel.
        const QPoint p = sky.view.mapFromScene(sky.projection.project(QPointF(0, expected[i].azimuth)));
        QCOMPARE(letters[i].at, p + QPoint(expected[i].dx, expected[i].dy));
    }
}

void tst_SphericalViewGrid::invalidParentWidget()
{
    Geometry::AzimuthalProjection projection;
    SphericalViewGrid grid(&projection);
    CardinalPoints letters(&projection);
    // The message contains the full signature of paint(), so renaming the class, its namespace or
    // the parameter types changes the expected text.
    QCOMPARE(paintErrorOf(grid), QStringLiteral("Invalid parent widget in virtual void "
                                                "Orbiscan::Graphics::SphericalViewGrid::paint(QPainter*, const "
                                                "QStyleOptionGraphicsItem*, QWidget*)"));
    QCOMPARE(paintErrorOf(letters), QStringLiteral("Invalid parent widget in virtual void "
                                                   "Orbiscan::Graphics::CardinalPoints::paint(QPainter*, const "
                                                   "QStyleOptionGraphicsItem*, QWidget*)"));
}

void tst_SphericalViewGrid::rendering()
{
    SkyView sky;
    // A fixed pixel format keeps the check independent of the format grab() happens to deliver.
    const QImage image = sky.view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    RENDER_CHECK(image, QStringLiteral("spherical-view-grid"), RenderCheck::Tolerance());
}

// The views and widgets need an application object, which QTEST_MAIN creates before the tests run.
QTEST_MAIN(tst_SphericalViewGrid)
#include "tst_SphericalViewGrid.moc"
