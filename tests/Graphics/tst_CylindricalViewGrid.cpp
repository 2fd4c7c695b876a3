/*
 * Checks the latitude and longitude grid drawn over an equirectangular map, from the choice of
 * line spacing to the painted pixels. Most cases build a small view over a known part of the map,
 * ask the grid for its lines and compare labels, pixel positions and major flags with values
 * worked out by hand. The spacing rule is tested on its own first, since the line tests depend on
 * it: it turns degrees per pixel into a step and a coarser major step. The remaining cases cover
 * pens, a rendered picture and the widget argument of paint.
 */
#include "Graphics/CylindricalViewGrid.h"

#include "Geometry/EquirectangularProjection.h"
#include "RenderCheck.h"

#include <MyException.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Orbiscan;
using Graphics::CylindricalViewGrid;

namespace {

// A map view of fixed size showing the scene rectangle \a shown, stretched over the viewport.
struct GridView
{
    // Declared first so that it is destroyed last: the grid keeps working with this projection
    // until the scene deletes it.
    Geometry::EquirectangularProjection projection;
    QGraphicsScene scene;
    QGraphicsView view;
    // Owned by the scene once addItem has run, so it is not deleted here.
    CylindricalViewGrid* grid;

    GridView(const QSize& size, const QRectF& shown)
        : grid(new CylindricalViewGrid(&projection))
    {
        scene.setSceneRect(0, 0, projection.getWidth(), projection.getHeight());
        scene.setBackgroundBrush(Qt::black);
        scene.addItem(grid);
        view.setScene(&scene);
        // Without a frame and scroll bars the viewport is exactly as large as the view, which the
        // pixel positions expected below rely on.
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFixedSize(size);
        view.show();
        // Whatever the scene rectangle, the viewport maps exactly onto shown.
        view.setSceneRect(shown);
        // Pixels per scene unit on each axis. For 800 by 400 pixels showing 2 by 1 units this
        // gives 400 both ways, so 360 degrees take 800 pixels, or 0.45 degrees per pixel.
        view.setTransform(QTransform::fromScale(size.width() / shown.width(), size.height() / shown.height()));
    }

    QVector<CylindricalViewGrid::GridLine> meridians() const { return grid->meridians(&view, view.viewport()->size()); }
    QVector<CylindricalViewGrid::GridLine> parallels() const { return grid->parallels(&view, view.viewport()->size()); }
};

QStringList labelsOf(const QVector<CylindricalViewGrid::GridLine>& lines)
{
    QStringList labels;
    for (const auto& line : lines)
        labels << line.label;
    return labels;
}

} // namespace

class tst_CylindricalViewGrid : public QObject
{
    Q_OBJECT

private slots:
    void stepChoice_data();
    void stepChoice();
    void spacingAtMost150Pixels();
    void wholeMap();
    void zoomReadFromTheCornersBeforeClamping();
    void lowerVisibleBoundDrawsNoLine();
    void pens();
    void meridianIsOnePixelWide();
    void invalidParentWidget();
    void noWidgetNoViewPaintsNothing();
};

// The step is the largest one in the table whose lines lie at most 150 pixels apart, so the limit
// is 150 times degreesPerPixel. At 0.05 the limit is 7.5 degrees, which gives 5; at 0.005 it is
// 0.75, which gives 0.25. Beyond either end of the table the outermost step is kept.
void tst_CylindricalViewGrid::stepChoice_data()
{
    QTest::addColumn<double>("degreesPerPixel");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("major");
    QTest::newRow("zoomed far out: stays 30, never 90") << 5.0 << 30.0 << 90.0;
    QTest::newRow("30 degrees exactly 150 pixels") << 0.2 << 30.0 << 90.0;
    // The limit is now 29.85 degrees, just too small for 30, so the next finer step is taken.
    QTest::newRow("30 degrees just over 150 pixels") << 0.199 << 10.0 << 30.0;
    QTest::newRow("5 with majors every 10") << 0.05 << 5.0 << 10.0;
    QTest::newRow("0.25 with majors every 1") << 0.005 << 0.25 << 1.0;
    QTest::newRow("past the table: 0.0001 with 0.0005") << 1e-8 << 0.0001 << 0.0005;
    // A span of zero must still end in a valid step, the finest one.
    QTest::newRow("no span at all") << 0.0 << 0.0001 << 0.0005;
}

void tst_CylindricalViewGrid::stepChoice()
{
    QFETCH(double, degreesPerPixel);
    QFETCH(double, step);
    QFETCH(double, major);
    const CylindricalViewGrid::Step chosen = CylindricalViewGrid::chooseStep(degreesPerPixel);
    QCOMPARE(chosen.step, step);
    QCOMPARE(chosen.major, major);
}

void tst_CylindricalViewGrid::spacingAtMost150Pixels()
{
    // Shrinks by 7 percent a turn, so the zoom levels are spread evenly over seven powers of ten
    // and fall between the table's steps too.
    for (double d = 1.0; d > 1e-7; d *= 0.93) {
        const CylindricalViewGrid::Step chosen = CylindricalViewGrid::chooseStep(d);
        // The finest step is exempt because nothing finer can replace it: at 1e-7 degrees per
        // pixel its lines are 1000 pixels apart.
        if (chosen.step > 0.0001)
            QVERIFY2(chosen.step / d <= 150.0, qPrintable(QString::number(d)));
        // Never coarser than needed: the next step would already be finer than 150 pixels.
        if (chosen.step < 30.0)
            QVERIFY2(chosen.major / d > 150.0, qPrintable(QString::number(d)));
    }
}

void tst_CylindricalViewGrid::wholeMap()
{
    // At 0.45 degrees per pixel the limit is 67.5 degrees, so both axes get lines every 30
    // degrees.
    GridView map(QSize(800, 400), QRectF(0, 0, 2, 1));
    const auto meridians = map.meridians();
    // The lower bound (-180) draws nothing; 180 lies on the left edge and reads -180.
    QCOMPARE(labelsOf(meridians), QStringList({"-150°", "-120°", "-90°", "-60°", "-30°", "0°", "30°", "60°", "90°",
                                               "120°", "150°", "-180°"}));
    QCOMPARE(meridians.last().line, QLine(0, 0, 0, 400));
    // Meridian labels sit 4 pixels right of the line and 15 below the top edge; parallel labels
    // sit 4 pixels from the left edge and 4 above their line.
    QCOMPARE(meridians.last().labelAt, QPoint(4, 15));
    QCOMPARE(meridians[5].line, QLine(400, 0, 400, 400));
    QVector<bool> majors;
    for (const auto& line : meridians)
        majors << line.major;
    // Majors fall on multiples of 90: -90, 0, 90 and the folded 180 at the end.
    QCOMPARE(majors, QVector<bool>({false, false, true, false, false, true, false, false, true, false, false, true}));

    // Parallels are not folded and the lower bound (-90) draws nothing.
    const auto parallels = map.parallels();
    QCOMPARE(labelsOf(parallels), QStringList({"-60°", "-30°", "0°", "30°", "60°", "90°"}));
    QCOMPARE(parallels[2].line, QLine(0, 200, 800, 200));
    QCOMPARE(parallels[2].labelAt, QPoint(4, 196));
    QVERIFY(parallels[2].major);
    QVERIFY(!parallels[3].major);
}

void tst_CylindricalViewGrid::zoomReadFromTheCornersBeforeClamping()
{
    // 720 degrees over 2000 pixels: 30 degrees are 83 pixels, so the step stays 30; the map's
    // own 360 degrees alone would have given 10.
    GridView map(QSize(2000, 500), QRectF(-1, -0.25, 4, 1));
    const auto meridians = map.meridians();
    QCOMPARE(meridians.size(), 12);
    QCOMPARE(meridians.first().label, QStringLiteral("-150°"));
    // Lines span the whole viewport, beyond the map too.
    QCOMPARE(meridians.first().line.y1(), 0);
    QCOMPARE(meridians.first().line.y2(), 500);
}

void tst_CylindricalViewGrid::lowerVisibleBoundDrawsNoLine()
{
    // From longitude -90 to 90 over 1000 pixels: step 10, the line at -90 is not drawn.
    GridView map(QSize(1000, 500), QRectF(0.5, 0.25, 1, 0.5));
    const auto meridians = map.meridians();
    QCOMPARE(meridians.first().label, QStringLiteral("-80°"));
    QCOMPARE(meridians.last().label, QStringLiteral("90°"));
    QCOMPARE(meridians.size(), 18);
    // Latitude -45 to 45 over 500 pixels: step 10 again, from -40.
    const auto parallels = map.parallels();
    QCOMPARE(parallels.first().label, QStringLiteral("-40°"));
    QCOMPARE(parallels.last().label, QStringLiteral("40°"));
}

void tst_CylindricalViewGrid::pens()
{
    Geometry::EquirectangularProjection projection;
    CylindricalViewGrid grid(&projection);
    QCOMPARE(grid.zValue(), 104.0);
    QCOMPARE(grid.getMainPen().color(), QColor(255, 255, 255, 148));
    // The light pen has the main pen's colour at about 0.43 of its alpha: 148 gives 64, and 200
    // gives 86. One unit of rounding is allowed.
    QVERIFY(std::abs(grid.getLightPen().color().alpha() - 64) <= 1);
    // QColor::rgb leaves the alpha out, so this compares the colour channels alone.
    QCOMPARE(grid.getLightPen().color().rgb(), QColor(Qt::white).rgb());
    // A cosmetic pen keeps its width in pixels under the view's scale of several hundred; an
    // ordinary one would be scaled up with the map.
    QVERIFY(grid.getMainPen().isCosmetic());
    QVERIFY(grid.getLightPen().isCosmetic());
    QCOMPARE(grid.getMainPen().style(), Qt::SolidLine);

    grid.setColor(QColor(0, 255, 0, 200));
    QCOMPARE(grid.getMainPen().color(), QColor(0, 255, 0, 200));
    QVERIFY(std::abs(grid.getLightPen().color().alpha() - 86) <= 1);
}

void tst_CylindricalViewGrid::meridianIsOnePixelWide()
{
    GridView map(QSize(800, 400), QRectF(0, 0, 2, 1));
    // Opaque white is needed for an exact match, because the default alpha of 148 would blend with
    // the black background into grey.
    map.grid->setColor(Qt::white);
    const QImage image = map.view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Meridian 0 at x = 400; row 300 lies between the parallels -30 (y 267) and -60 (y 333).
    const int row = 300;
    QCOMPARE(QColor(image.pixel(400, row)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(399, row)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(401, row)), QColor(Qt::black));
    RENDER_CHECK(image, QStringLiteral("cylindrical-view-grid"), RenderCheck::Tolerance());
}

void tst_CylindricalViewGrid::invalidParentWidget()
{
    Geometry::EquirectangularProjection projection;
    CylindricalViewGrid grid(&projection);
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    QStyleOptionGraphicsItem option;
    // A widget without a parent. The grid cannot get from it to a view, and must throw instead of
    // painting.
    QWidget orphan;
    try {
        grid.paint(&painter, &option, &orphan);
        QFAIL("no exception");
    } catch (const MyException& e) {
        // The message holds the full signature of paint and is compared character by character.
        QCOMPARE(e.getText(), QStringLiteral("Invalid parent widget in virtual void "
                                             "Orbiscan::Graphics::CylindricalViewGrid::paint(QPainter*, const "
                                             "QStyleOptionGraphicsItem*, QWidget*)"));
    }
}

void tst_CylindricalViewGrid::noWidgetNoViewPaintsNothing()
{
    Geometry::EquirectangularProjection projection;
    CylindricalViewGrid grid(&projection);
    QImage image(10, 10, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before its content can prove anything.
    image.fill(Qt::black);
    QPainter painter(&image);
    QStyleOptionGraphicsItem option;
    // A null widget is not an error, unlike the orphan above. The grid is in no scene either, so
    // it has no view to take a size from.
    grid.paint(&painter, &option, nullptr);
    painter.end();
    QCOMPARE(image.pixel(0, 0), QColor(Qt::black).rgb());
}

QTEST_MAIN(tst_CylindricalViewGrid)
#include "tst_CylindricalViewGrid.moc"
