// The step at which tracks sample their entity from start-up, before anything sets it: 100 s.
// A test program of its own, so that no other test's fixture has set the process-wide step
// before it is read.

#include "Carto/Entities/Track.h"

#include "TrackFixture.h"

#include <QtTest>

using namespace Orbiscan;
using TrackFixtures::minutesAfterEpoch;
using TrackFixtures::TrackMap;

class TestTrackDefaultStep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawnEveryHundredSeconds();
};

// A track of twenty minutes around the current time, of an entity that moves a degree a minute
// along the equator, is drawn through a point every 100 s.
void TestTrackDefaultStep::drawnEveryHundredSeconds()
{
    TrackMap map;
    map.runner.degreesPerMinute = 1.0;
    Carto::Track track(&map.runner, &map.style);
    track.init(&map.scene, &map.updater);
    track.setBounds(minutesAfterEpoch(0), minutesAfterEpoch(24 * 60));
    track.setWindow(MyDuration(10.0, MyDuration::MINUTE), MyDuration(10.0, MyDuration::MINUTE));
    track.setVisible(true);
    const MyTime now = minutesAfterEpoch(60);
    map.updater.update(now);

    const QList<Carto::Track::Piece>& pieces = track.getSampledPieces();
    QCOMPARE(pieces.size(), 1);
    const QVector<MyTime>& instants = pieces.first().instants;
    QCOMPARE(instants.size(), 13);
    for (int i = 0; i < instants.size(); ++i)
        QVERIFY2(qAbs((instants.at(i) - now).toSeconds() - (100.0 * i - 600.0)) < 1e-6,
                 qPrintable(QStringLiteral("point %1 at %2 s").arg(i).arg((instants.at(i) - now).toSeconds())));
    // Each point where the entity was then: a degree a minute, 100 s apart.
    const QPolygonF& points = pieces.first().points;
    for (int i = 1; i < points.size(); ++i)
        QVERIFY(qAbs((points.at(i).x() - points.at(i - 1).x()) - TrackMap::sceneX(100.0 / 60.0) + TrackMap::sceneX(0)) <
                1e-6);
    track.stop(&map.updater);
}

QTEST_MAIN(TestTrackDefaultStep)
#include "tst_TrackDefaultStep.moc"
