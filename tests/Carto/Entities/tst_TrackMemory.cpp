// What a track holds after a pass, whatever the window, the step and the cuts: its memory
// follows its samples. A track that the map cuts at every step (a satellite of the zenith view
// that rises and sets, one that hops across the seam) is made of as many pieces as samples, and
// each piece must hold its own points, not the room the first one reserved for all of them.

#include "Carto/Entities/Track.h"

#include "TrackFixture.h"

#include <QtTest>

#include <cmath>

using namespace Orbiscan;
using Carto::Track;
using TrackFixtures::minutesAfterEpoch;
using TrackFixtures::TrackMap;

namespace {

// On the equator, at longitude -170 on even minutes and 170 on odd ones, or (gaps) without a
// place on odd minutes: the track is cut or broken between every two samples.
class Hopper : public TrackFixtures::EquatorRunner
{
public:
    void updateGeometry(const MyTime& time) override
    {
        const double minutes = (time - TrackFixtures::epoch()).toSeconds() / 60.0;
        odd_ = std::llround(minutes) % 2 != 0;
        startLongitude = odd_ && !gaps ? 170.0 : -170.0;
        degreesPerMinute = 0.0;
        EquatorRunner::updateGeometry(time);
    }
    bool hasPlace() const override { return !(gaps && odd_); }

    bool gaps = false;

private:
    bool odd_ = false;
};

} // namespace

class TestTrackMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Track::setSamplingResolution(100); }
    void piecesHoldTheirOwnPoints_data();
    void piecesHoldTheirOwnPoints();
};

void TestTrackMemory::piecesHoldTheirOwnPoints_data()
{
    QTest::addColumn<bool>("gaps");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("pieces");
    QTest::newRow("cut at the seam at every step") << false << 600 << 601;
    QTest::newRow("a gap at every other step") << true << 600 << 301;
    QTest::newRow("cut at every step, past the sample cap") << false << 60000 << Track::maximumSamples;
}

void TestTrackMemory::piecesHoldTheirOwnPoints()
{
    QFETCH(bool, gaps);
    QFETCH(int, minutes);
    QFETCH(int, pieces);
    TrackMap map;
    Hopper hopper;
    hopper.gaps = gaps;
    hopper.setParentTransform(&map.root);
    hopper.setUpdatable(&hopper);
    Track track(&hopper, &map.style);
    track.init(&map.scene, &map.updater);
    track.setBounds(minutesAfterEpoch(0), minutesAfterEpoch(minutes));
    track.setWindow(MyDuration::_zero__, MyDuration(double(minutes), MyDuration::MINUTE));
    track.setVisible(true);
    Track::setSamplingResolution(60);
    track.updateGraphics(minutesAfterEpoch(0));

    const QList<Track::Piece>& drawn = track.getSampledPieces();
    qint64 points = 0;
    qint64 room = 0;
    for (const Track::Piece& piece : drawn) {
        points += piece.points.size();
        room += piece.points.capacity() + piece.instants.capacity();
        QCOMPARE(piece.instants.size(), piece.points.size());
    }
    // Past the cap the window is sampled at a wider step, which lands between minutes: fewer
    // pieces then, but never more than samples.
    QVERIFY2(drawn.size() <= pieces + 1 && drawn.size() >= pieces / 2,
             qPrintable(QStringLiteral("%1 pieces").arg(drawn.size())));
    // Growing vectors hold at most twice their points, and the first piece the room reserved
    // for the whole stretch (a few thousand points): nothing that grows with pieces x samples.
    const qint64 bound = 2 * (2 * points + 4 * drawn.size()) + 2 * 4100;
    QVERIFY2(room <= bound, qPrintable(QStringLiteral("room for %1 points and instants in %2 pieces of %3 points, "
                                                      "more than %4")
                                           .arg(room)
                                           .arg(drawn.size())
                                           .arg(points)
                                           .arg(bound)));
}

QTEST_MAIN(TestTrackMemory)
#include "tst_TrackMemory.moc"
