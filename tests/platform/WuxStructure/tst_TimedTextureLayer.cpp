/*
 * Checks how a layer picks its texture for a given time, first with fixed intervals and then with
 * intervals that repeat in a cycle, and how the path of a local tile map is made absolute. Each
 * row builds its own small layer on a fresh project, adds textures as half-open intervals and asks
 * for indices. An index equal to the number of textures means that there is none.
 */
#include "ThrowsAndTimes.h"
#include <CommonFactory.h>
#include <CommonProject.h>
#include <CyclicTimedTextureLayer.h>
#include <LocalTileMapLayer.h>
#include <MyDuration.h>
#include <TimedTextureLayer.h>

#include <QCoreApplication>
#include <QDir>
#include <QtTest>

#include <memory>

namespace {
} // namespace

class TestTimedTextureLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around every row, so no texture or layer passes from one
    // row to the next.
    void init();
    void cleanup();
    void lookUps_data();
    void lookUps();
    void texturesAreKeptSorted();
    void cycle_data();
    void cycle();
    void absoluteTileMapPath_data();
    void absoluteTileMapPath();

private:
    CommonFactory factory_;
    std::unique_ptr<CommonProject> project_;
};

void TestTimedTextureLayer::init()
{
    project_.reset(factory_.newProject());
}

void TestTimedTextureLayer::cleanup()
{
    // The layers are locals of the test slots and are gone by now, so none is left pointing at the
    // destroyed project.
    project_.reset();
}

void TestTimedTextureLayer::lookUps_data()
{
    QTest::addColumn<MyTime>("time");
    QTest::addColumn<uint>("index");
    QTest::addColumn<uint>("previous");
    QTest::addColumn<uint>("next");

    // Textures: 0 = [Jan 1, Jan 2), 1 = [Jan 2, Jan 3), gap, 2 = [Jan 5, Jan 6). 3 means none.
    QTest::newRow("before everything") << at("2025-12-31T12:00:00") << 3u << 3u << 0u;
    QTest::newRow("start of the first is inside") << at("2026-01-01T00:00:00") << 0u << 3u << 1u;
    // Intervals include their start and exclude their end, so at midnight on Jan 2 only texture 1
    // applies and exactly one index fits.
    QTest::newRow("end of the first is the second") << at("2026-01-02T00:00:00") << 1u << 0u << 2u;
    // In a gap there is no current texture, yet previous and next still give its neighbours, 1 and
    // 2.
    QTest::newRow("in the gap") << at("2026-01-04T00:00:00") << 3u << 1u << 2u;
    QTest::newRow("last texture") << at("2026-01-05T06:00:00") << 2u << 1u << 3u;
    QTest::newRow("end of the last is outside") << at("2026-01-06T00:00:00") << 3u << 2u << 3u;
    // An invalid time matches nothing, so all three look-ups answer with the count.
    QTest::newRow("invalid time") << MyTime() << 3u << 3u << 3u;
}

void TestTimedTextureLayer::lookUps()
{
    QFETCH(MyTime, time);
    QFETCH(uint, index);
    QFETCH(uint, previous);
    QFETCH(uint, next);

    Structure::Layers::TimedTextureLayer layer(project_.get(), "Seasons");
    layer.addTexture(at("2026-01-01"), at("2026-01-02"), "a.png");
    layer.addTexture(at("2026-01-02"), at("2026-01-03"), "b.png");
    layer.addTexture(at("2026-01-05"), at("2026-01-06"), "c.png");
    QCOMPARE(layer.getTextureCount(), 3u);
    QCOMPARE(layer.getTextureIndex(time), index);
    QCOMPARE(layer.getPreviousTextureIndex(time), previous);
    QCOMPARE(layer.getNextTextureIndex(time), next);
}

void TestTimedTextureLayer::texturesAreKeptSorted()
{
    Structure::Layers::TimedTextureLayer layer(project_.get(), "Seasons");
    // Added out of order on purpose: the indices must follow the start times, not the order of the
    // calls.
    layer.addTexture(at("2026-01-05"), at("2026-01-06"), "late.png");
    layer.addTexture(at("2026-01-01"), at("2026-01-02"), "early.png");
    // An interval with its end at or before its start covers no time, so it is dropped and takes
    // no index.
    layer.addTexture(at("2026-01-03"), at("2026-01-03"), "empty.png");    // ignored
    layer.addTexture(at("2026-01-04"), at("2026-01-03"), "reversed.png"); // ignored
    QCOMPARE(layer.getTextureCount(), 2u);
    QCOMPARE(layer.getTexturePath(0), QStringLiteral("early.png"));
    QCOMPARE(layer.getTexturePath(1), QStringLiteral("late.png"));
    // Index 2 is one past the end and gives an empty path, so the "none" index can be passed on
    // without a check.
    QCOMPARE(layer.getTexturePath(2), QString());
    QCOMPARE(layer.getLayerType(), 2);
}

void TestTimedTextureLayer::cycle_data()
{
    QTest::addColumn<MyTime>("time");
    QTest::addColumn<uint>("index");

    // One-day cycle from Jan 1: night [00:00, 06:00), day [06:00, 18:00), none after 18:00.
    QTest::newRow("first cycle, night") << at("2026-01-01T03:00:00") << 0u;
    // Jan 10 12:00 is 9.5 days after the start; without the nine whole cycles 0.5 day is left,
    // that is 12:00, in the day texture.
    QTest::newRow("tenth cycle, day") << at("2026-01-10T12:00:00") << 1u;
    QTest::newRow("exact cycle boundary") << at("2026-01-05T00:00:00") << 0u;
    // 20:00 lies after the last interval, so the index is the texture count, here 2.
    QTest::newRow("uncovered part of the cycle") << at("2026-01-03T20:00:00") << 2u;
    // Dec 31 07:00 is 17 h before the start. Folding has to add a cycle, -17 + 24 = 7 h, which
    // falls in the day texture; a plain remainder would stay negative and match nothing.
    QTest::newRow("before the start folds back") << at("2025-12-31T07:00:00") << 1u;
}

void TestTimedTextureLayer::cycle()
{
    QFETCH(MyTime, time);
    QFETCH(uint, index);

    Structure::Layers::CyclicTimedTextureLayer layer(project_.get(), "Daily", at("2026-01-01"),
                                                     MyDuration(1.0, MyDuration::DAY));
    // The textures are given with dates inside the first cycle, and the times asked for are folded
    // back into it.
    layer.addTexture(at("2026-01-01T00:00:00"), at("2026-01-01T06:00:00"), "night.png");
    layer.addTexture(at("2026-01-01T06:00:00"), at("2026-01-01T18:00:00"), "day.png");
    QCOMPARE(layer.getTextureIndex(time), index);
    QCOMPARE(layer.getLayerType(), 3);
}

void TestTimedTextureLayer::absoluteTileMapPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // Relative paths count from the directory above the program's own. With the program in
    // /opt/app/bin this is /opt/app, and a path starting with "../Viewer3D" then leads to
    // /opt/Viewer3D.
    const QString parent = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..");
    QTest::newRow("relative to the program's parent directory")
        << "../Viewer3D/bin/extras/BMNG/textures/hires/BMNG"
        << QDir::cleanPath(parent + "/../Viewer3D/bin/extras/BMNG/textures/hires/BMNG");
    QTest::newRow("plain relative") << "tiles/relief" << parent + "/tiles/relief";
    QTest::newRow("absolute kept") << "/data/tiles"
                                   << "/data/tiles";
}

void TestTimedTextureLayer::absoluteTileMapPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(Structure::Layers::LocalTileMapLayer::getAbsoluteTileMapPath(path), expected);
}

// Creates a QCoreApplication, which applicationDirPath() needs; no GUI is required since no
// picture is opened.
QTEST_GUILESS_MAIN(TestTimedTextureLayer)
#include "tst_TimedTextureLayer.moc"
