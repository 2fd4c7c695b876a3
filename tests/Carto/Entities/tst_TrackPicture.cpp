// The tracks' picture as the map view paints it tick after tick, its steady middles kept and
// only the ends drawn anew, against the picture drawn from scratch: exactly the same.
//
// Three satellites on inclined orbits, each in a latitude band of its own, their windows short
// of a revolution, so that no track crosses another or itself, run over a 2 by 1 equirectangular map in a 600 by 300 view. At each tick the
// view's picture (kept middles, ends drawn over a copy of them) is compared with two pictures
// drawn from nothing: new tracks sampled at that time alone in another scene, and the same
// tracks' pieces as whole polylines, one curve each, as the map drew them before the middles
// were kept apart. Against the first, exactly: the same curves in the same order. Against the
// second: a thin solid pen draws a polyline cut in two at a point as it draws it whole but for
// the pixel of the join, which the engine blends from the two parts one after the other, a unit
// of a channel apart at most (translucent pens too); and tracks that do not cross (themselves or
// each other) stack alike in both orders. So every pixel is the same but within a pixel and a
// half of a join, where a channel may differ by two units.

#include "Carto/Entities/Track.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/ProjectableFrame.h"
#include "Geometry/RootTransform.h"
#include "Geometry/SphericalCoordSystem.h"
#include "GradientGround.h"
#include "Graphics/CurveItem.h"
#include "Graphics/CurveItemGroup.h"
#include "Graphics/CurveRasterItem.h"
#include "Graphics/StackingOrder.h"
#include "Graphics/WorldScene.h"
#include "MapView.h"
#include "RenderCheck.h"

#include <CommonLineStyle.h>
#include <MyDuration.h>
#include <MyTime.h>

#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QLinearGradient>
#include <QQuaternion>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Orbiscan;
using Carto::Track;

using Minutes = QVector<double>;

namespace {

MyTime epoch()
{
    return MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00"));
}

MyTime minutesAfterEpoch(double minutes)
{
    return epoch() + MyDuration(minutes * 60.0, MyDuration::SECOND);
}

// A satellite on an inclined circular orbit around a latitude band's centre: its longitude
// grows at a set rate, its latitude swings about the band's middle.
class OrbitRunner : public Carto::Updatable, public Geometry::ProjectableFrame
{
public:
    OrbitRunner(double bandLatitude, double phase)
        : bandLatitude_(bandLatitude)
        , phase_(phase)
    {
    }
    void init(Graphics::Scene*, Carto::Updater*) override {}
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode) const override { return Carto::TimeTrigger; }
    int getUpdateFlags(Carto::UpdatableMode) const override { return 1; }
    void updateGeometry(const MyTime& time) override
    {
        const double minutes = (time - epoch()).toSeconds() / 60.0;
        const double longitude = (-170.0 + 4.0 * minutes) * M_PI / 180.0;
        const double latitude = (bandLatitude_ + 12.0 * std::sin(phase_ + minutes / 15.0)) * M_PI / 180.0;
        setPosition(QVector3D(float(std::cos(latitude) * std::cos(longitude)),
                              float(std::cos(latitude) * std::sin(longitude)), float(std::sin(latitude))));
    }
    void setParentTransform(Geometry::Transform* parent) override { translation_.setParent(parent); }

private:
    double bandLatitude_;
    double phase_;
};

// A map scene over a gradient (the curves blend onto it), with the tracks of three runners.
struct TrackScene
{
    Geometry::SphericalCoordSystem coords{1.0, 0.0, false};
    Geometry::RootTransform root;
    Carto::Updater updater{Carto::SurfaceMode};
    Graphics::WorldScene scene;
    QGraphicsView view;
    std::vector<std::unique_ptr<OrbitRunner>> runners;
    std::vector<std::unique_ptr<CommonLineStyle>> styles;
    std::vector<std::unique_ptr<Track>> tracks;

    explicit TrackScene(Geometry::Projection* projection)
        : scene(projection)
    {
        TestSupport::addGradientGround(scene);
        root.setAsRoot();
        const double bands[] = {-50.0, 0.0, 50.0};
        const QColor colours[] = {QColor(255, 80, 80), QColor(80, 255, 120, 128), QColor(120, 160, 255)};
        for (int i = 0; i < 3; ++i) {
            runners.push_back(std::make_unique<OrbitRunner>(bands[i], 1.3 * i));
            runners.back()->setParentTransform(&root);
            runners.back()->setUpdatable(runners.back().get());
            styles.push_back(std::make_unique<CommonLineStyle>(nullptr));
            styles.back()->setColor(colours[i]);
            tracks.push_back(std::make_unique<Track>(runners.back().get(), styles.back().get()));
            Track& track = *tracks.back();
            track.init(&scene, &updater);
            track.setBounds(minutesAfterEpoch(0), minutesAfterEpoch(1440));
            track.setWindow(MyDuration(30.0, MyDuration::MINUTE), MyDuration(40.0, MyDuration::MINUTE));
            track.setVisible(true);
        }
        view.setScene(&scene);
        TestSupport::setUpMapView(&view, QSize(600, 300), 300, QPointF(1.0, 0.5));
    }
    ~TrackScene()
    {
        for (std::unique_ptr<Track>& track : tracks)
            track->stop(&updater);
    }
    TrackScene(const TrackScene&) = delete;
    TrackScene& operator=(const TrackScene&) = delete;

    void drawAt(const MyTime& time)
    {
        for (std::unique_ptr<Track>& track : tracks)
            track->updateGraphics(time);
    }
    QImage grab() { return view.grab().toImage(); }
};

/*!
 * The pixels of \a actual and \a expected that differ anywhere but within a pixel and a half of
 * where a track's steady middle meets its ends, or there by more than two units of a channel;
 * empty when there are none. The view maps scene units to 300 pixels from the scene's origin.
 */
QString differencesAwayFromJoins(const QImage& actual, const QImage& expected, const TrackScene& map)
{
    std::vector<QPointF> joins;
    for (const std::unique_ptr<Track>& track : map.tracks) {
        for (const Graphics::CurveItem* curve : track->getCurveGroup()->steadyCurves()) {
            for (const QPolygonF& points : curve->drawnPolylines()) {
                joins.push_back(points.first() * 300.0);
                joins.push_back(points.last() * 300.0);
            }
        }
    }
    int away = 0;
    int deep = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            if (a == e)
                continue;
            const QPointF centre(x + 0.5, y + 0.5);
            const bool nearJoin = std::any_of(joins.begin(), joins.end(), [&](const QPointF& join) {
                return std::hypot(join.x() - centre.x(), join.y() - centre.y()) <= 1.5;
            });
            const int most = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                       std::abs(qBlue(a) - qBlue(e)), std::abs(qAlpha(a) - qAlpha(e))});
            if (!nearJoin)
                ++away;
            else if (most > 2)
                ++deep;
        }
    }
    if (away == 0 && deep == 0)
        return QString();
    return QStringLiteral("%1 pixels differ away from the joins, %2 at them by more than two units")
        .arg(away)
        .arg(deep);
}

} // namespace

class TestTrackPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void keptMiddlesDrawTheFrameDrawnFromScratch_data();
    void keptMiddlesDrawTheFrameDrawnFromScratch();
};

void TestTrackPicture::init()
{
    Track::setSamplingResolution(60);
}

void TestTrackPicture::keptMiddlesDrawTheFrameDrawnFromScratch_data()
{
    QTest::addColumn<Minutes>("ticks");
    QTest::addColumn<double>("centreLongitude");
    // Six seconds a tick (a ratio of 60 at 10 Hz), across grid instants and the spans of kept
    // middles; the tracks reach the map's east edge and come back at its west edge.
    Minutes sixSeconds;
    for (double minute = 100.0; minute <= 106.0; minute += 0.1)
        sixSeconds << minute;
    QTest::newRow("six seconds a tick, the middles kept across spans") << sixSeconds << 0.0;
    Minutes back;
    for (double minute = 106.0; minute >= 100.0; minute -= 0.1)
        back << minute;
    QTest::newRow("time running back") << back << 0.0;
    QTest::newRow("larger jumps, the window's ends across the map's edge")
        << Minutes{60.0, 75.5, 90.2, 91.0, 110.7, 111.3} << 0.0;
    // The map turned half a revolution: the antimeridian runs down its middle, its edges are
    // the prime meridian.
    QTest::newRow("across the antimeridian, in the middle of the map") << sixSeconds << 180.0;
}

void TestTrackPicture::keptMiddlesDrawTheFrameDrawnFromScratch()
{
    QFETCH(Minutes, ticks);
    QFETCH(double, centreLongitude);
    Geometry::EquirectangularProjection projection;
    projection.setCanMoveCentre(true);
    projection.setOrientation(QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, float(centreLongitude)));
    Geometry::setCurrentProjection(&projection);
    TrackScene map(&projection);
    Geometry::setCurrentCoordSystem(&map.coords);
    map.drawAt(minutesAfterEpoch(ticks.first()));
    map.grab();

    bool middlesKept = false;
    for (int i = 1; i < ticks.size(); ++i) {
        const MyTime time = minutesAfterEpoch(ticks.at(i));
        const int steadyBefore = map.scene.getTrackCurves()->steadyRasterisations();
        map.drawAt(time);
        // Drawn ahead, as after a tick, and taken by the paint.
        map.scene.getTrackCurves()->drawAhead();
        const QImage kept = map.grab();
        middlesKept = middlesKept || map.scene.getTrackCurves()->steadyRasterisations() == steadyBefore;
        const QString at = QStringLiteral("minute %1").arg(ticks.at(i));

        // New tracks at that time alone, drawn once.
        TrackScene fresh(&projection);
        fresh.drawAt(time);
        const QString againstFresh = RenderCheck::exactDifferences(kept, fresh.grab());
        QVERIFY2(againstFresh.isEmpty(), qPrintable(at + QStringLiteral(": ") + againstFresh));

        // The same pieces as whole polylines, one curve each, nothing kept apart.
        TrackScene whole(&projection);
        for (size_t t = 0; t < map.tracks.size(); ++t) {
            Graphics::CurveItemGroup* group = whole.tracks[t]->getCurveGroup();
            whole.tracks[t]->setVisible(false);
            group->setVisible(true);
            group->clear();
            // The colour of each curve of the map's track, its pieces' in order.
            const QList<Track::Piece>& pieces = map.tracks[t]->getSampledPieces();
            const QColor colour = map.styles[t]->getColor();
            for (const Track::Piece& piece : pieces) {
                if (!piece.points.isEmpty())
                    group->addCurve(piece.points, colour);
            }
        }
        const QString againstWhole = differencesAwayFromJoins(kept, whole.grab(), map);
        QVERIFY2(againstWhole.isEmpty(), qPrintable(at + QStringLiteral(", whole pieces: ") + againstWhole));
    }
    // The frames drew the kept middles' picture again only where their span changed.
    QVERIFY(middlesKept);
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}

QTEST_MAIN(TestTrackPicture)
#include "tst_TrackPicture.moc"
