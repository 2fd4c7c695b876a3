/*
 * Checks the geometry of two kinds of tile matrix set, one that halves its tiles from level to
 * level and one filled by a generator, against values worked out by hand. The geometry tests pass
 * a small scene to initialize(), which fills a map from resolution to level, and then query the
 * set for tile counts, origins, rectangles and indices. The ordering test needs neither scene nor
 * generator: it adds matrices directly and reads the level names back. Most expected numbers are
 * in scene units on a scene 2 wide and 1 high.
 */
#include "Graphics/Tiles/RegularTileMatrixSet.h"
#include "Graphics/Tiles/StructuredTileMatrix.h"
#include "Graphics/Tiles/StructuredTileMatrixSet.h"
#include "Graphics/Tiles/StructuredTileMatrixSetGenerator.h"

#include <QGraphicsScene>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace Orbiscan::Graphics;

namespace {

// Adds the matrices it was given, as a WMTS service description would.
class ListGenerator : public StructuredTileMatrixSetGenerator
{
public:
    // topLeft and span are in scene units and resolution is in scene units per pixel. The test
    // data keep span equal to resolution times tileSize, as in 1.0 / 256 * 256 = 1.0.
    struct Matrix
    {
        QString id;
        QPointF topLeft;
        uint width, height;
        double resolution;
        uint tileSize;
        double span;
    };
    explicit ListGenerator(QList<Matrix> matrices)
        : matrices_(std::move(matrices))
    {
    }
    void generate(QGraphicsScene*, Orbiscan::Geometry::Projection*, StructuredTileMatrixSet* set) override
    {
        ++calls;
        for (const Matrix& m : matrices_)
            set->addMatrix(m.id, m.topLeft, m.width, m.height, m.resolution, m.tileSize, m.span);
    }
    // Lets a test see that one initialize() runs generate() exactly once; a second run would add
    // each matrix again.
    int calls = 0;

private:
    QList<Matrix> matrices_;
};

} // namespace

class tst_TileMatrixSet : public QObject
{
    Q_OBJECT

private slots:
    void regularMatrixSize_data();
    void regularMatrixSize();
    void regularOriginAndIndex_data();
    void regularOriginAndIndex();
    void regularResolutionKeys();
    void regularTileRect();
    void structuredOrder_data();
    void structuredOrder();
    void structuredGeometry();
};

void tst_TileMatrixSet::regularMatrixSize_data()
{
    QTest::addColumn<QRectF>("sceneRect");
    QTest::addColumn<uint>("level");
    QTest::addColumn<uint>("columns");
    QTest::addColumn<uint>("rows");
    QTest::newRow("2x1 scene, level 0: 2 x 1") << QRectF(0, 0, 2, 1) << 0u << 2u << 1u;
    QTest::newRow("2x1 scene, level 2: 8 x 4") << QRectF(0, 0, 2, 1) << 2u << 8u << 4u;
    QTest::newRow("2x1 scene, level 19: 2^20 x 2^19") << QRectF(0, 0, 2, 1) << 19u << (1u << 20) << (1u << 19);
    QTest::newRow("square scene, level 3: 8 x 8") << QRectF(0, 0, 1, 1) << 3u << 8u << 8u;
    // Tiles are square, and at level 0 their side is the scene's height. A width of 1.5 therefore
    // needs 2 columns, and the last one reaches past the scene's right edge.
    QTest::newRow("1.5 x 1 scene, level 0 rounds columns up") << QRectF(0, 0, 1.5, 1) << 0u << 2u << 1u;
}

void tst_TileMatrixSet::regularMatrixSize()
{
    QFETCH(QRectF, sceneRect);
    QFETCH(uint, level);
    QGraphicsScene scene(sceneRect);
    RegularTileMatrixSet set(256, 20);
    QMap<float, uint> map;
    set.initialize(&scene, nullptr, map);
    const QPair<uint, uint> size = set.getMatrixSize(level);
    QTEST(size.first, "columns");
    QTEST(size.second, "rows");
    QCOMPARE(set.getTileSize(level), 256u);
    QCOMPARE(set.getLevelName(level), QString::number(level));
}

void tst_TileMatrixSet::regularOriginAndIndex_data()
{
    QTest::addColumn<uint>("column");
    QTest::addColumn<uint>("row");
    QTest::addColumn<uint>("level");
    QTest::addColumn<double>("xOffset");
    QTest::addColumn<QPointF>("origin");
    QTest::newRow("level 1 tile (1, 1)") << 1u << 1u << 1u << 0.0 << QPointF(0.5, 0.5);
    QTest::newRow("level 2 tile (3, 2)") << 3u << 2u << 2u << 0.0 << QPointF(0.75, 0.5);
    // Column 3 of level 1 starts at 3 * 0.5 + 0.75 = 2.25. That is past the width of 2, so one
    // width is taken off and 0.25 is left.
    QTest::newRow("offset past the right edge wraps to the left") << 3u << 0u << 1u << 0.75 << QPointF(0.25, 0.0);
    // The left side does not wrap: this tile runs from -0.25 to 0.25, so it still covers the
    // scene's left edge.
    QTest::newRow("negative offset keeps a negative origin") << 0u << 0u << 1u << -0.25 << QPointF(-0.25, 0.0);
}

void tst_TileMatrixSet::regularOriginAndIndex()
{
    QFETCH(uint, column);
    QFETCH(uint, row);
    QFETCH(uint, level);
    QFETCH(double, xOffset);
    QFETCH(QPointF, origin);
    QGraphicsScene scene(0, 0, 2, 1);
    RegularTileMatrixSet set(256, 20);
    QMap<float, uint> map;
    set.initialize(&scene, nullptr, map);
    const QPointF actual = set.getTileOrigin(qMakePair(column, row), level, xOffset);
    QVERIFY2(std::abs(actual.x() - origin.x()) < 1e-12 && std::abs(actual.y() - origin.y()) < 1e-12,
             qPrintable(QStringLiteral("(%1, %2)").arg(actual.x()).arg(actual.y())));
    // getTileIndex() takes no offset, so the way back from point to tile is checked only in rows
    // without one. The centre is used because a corner lies on the border between tiles, where
    // rounding could pick a neighbour.
    if (xOffset == 0.0) {
        // The tile's own centre is found again in it.
        const double span = set.getTileSpan(level);
        const QPair<int, int> index = set.getTileIndex(actual + QPointF(span / 2, span / 2), level);
        QCOMPARE(index, qMakePair(int(column), int(row)));
    }
}

void tst_TileMatrixSet::regularResolutionKeys()
{
    QGraphicsScene scene(0, 0, 2, 1);
    RegularTileMatrixSet set(256, 20);
    QSignalSpy initialized(&set, SIGNAL(sigInitialized()));
    QMap<float, uint> map;
    set.initialize(&scene, nullptr, map);
    QCOMPARE(initialized.count(), 1);
    QCOMPARE(map.size(), 20);
    // A level 0 tile is 1 unit wide over 256 pixels. Halving a power of two is exact in float, so
    // these keys can be found by equality. The default of 99 makes a missing key fail at level 0
    // too, where a default of 0 would pass.
    float key = 1.0f / 256.0f;
    for (uint level = 0; level < 20; ++level, key *= 0.5f)
        QCOMPARE(map.value(key, 99u), level);
    // Level 2 tiles are 0.25 wide: x from 0.1 to 0.9 touches columns 0 to 3, and y from 0.1 to 0.4
    // touches rows 0 and 1.
    QCOMPARE(set.getTileCount(QPointF(0.1, 0.1), QPointF(0.9, 0.4), 2), qMakePair(4, 2));
}

void tst_TileMatrixSet::regularTileRect()
{
    QGraphicsScene scene(0, 0, 2, 1);
    RegularTileMatrixSet set(512, 20);
    QMap<float, uint> map;
    set.initialize(&scene, nullptr, map);
    const QPair<QPointF, QPointF> rect = set.getTileRect(qMakePair(3u, 1u), 2);
    QCOMPARE(rect.first, QPointF(0.75, 0.25));
    QCOMPARE(rect.second, QPointF(1.0, 0.5));
    // Past the scene's right edge the origin wraps to its left part, as the tile origins do.
    QCOMPARE(set.getTileRect(qMakePair(9u, 1u), 2), qMakePair(QPointF(0.25, 0.25), QPointF(0.5, 0.5)));
    // The same rule over a copy of the scene's size, as the WMS requester takes it.
    QCOMPARE(RegularTileMatrixSet::tileRectIn(qMakePair(3u, 1u), 2, 2.0, 1.0), rect);
    // The far corner is not wrapped: x = 1.0 equals this scene's width and stays 1.0 instead of
    // becoming 0.
    QCOMPARE(RegularTileMatrixSet::tileRectIn(qMakePair(1u, 0u), 1, 1.0, 1.0),
             qMakePair(QPointF(0.5, 0.0), QPointF(1.0, 0.5)));
}

void tst_TileMatrixSet::structuredOrder_data()
{
    QTest::addColumn<QList<double>>("added");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("4, 1, 2 gives 4, 2, 1") << QList<double>{4, 1, 2} << QStringList{"r4", "r2", "r1"};
    QTest::newRow("a second 2 goes before the first")
        << QList<double>{4, 2, 1, 2} << QStringList{"r4", "r2#2", "r2", "r1"};
    QTest::newRow("finest first, then coarser") << QList<double>{1, 8} << QStringList{"r8", "r1"};
}

void tst_TileMatrixSet::structuredOrder()
{
    QFETCH(QList<double>, added);
    StructuredTileMatrixSet set(nullptr);
    QHash<double, int> seen;
    for (double r : added) {
        // operator[] starts an unseen resolution at 0, so the first 2 is named r2 and the next
        // r2#2, which tells them apart in the result.
        const int n = ++seen[r];
        const QString id = QStringLiteral("r%1").arg(r) + (n > 1 ? QStringLiteral("#%1").arg(n) : QString());
        set.addMatrix(id, QPointF(), 1, 1, r, 256, r * 256);
    }
    QStringList order;
    for (uint l = 0; l < set.getLevelCount(); ++l)
        order << set.getLevelName(l);
    QTEST(order, "order");
}

void tst_TileMatrixSet::structuredGeometry()
{
    QGraphicsScene scene(0, 0, 2, 1);
    // The finer matrix is given first, so the level numbers below hold only if the set sorts by
    // resolution.
    ListGenerator generator({{"fine", QPointF(-0.5, 0.0), 16, 8, 0.25 / 256, 256, 0.25},
                             {"coarse", QPointF(-0.5, 0.0), 4, 2, 1.0 / 256, 256, 1.0}});
    StructuredTileMatrixSet set(&generator);
    QSignalSpy initialized(&set, SIGNAL(sigInitialized()));
    QMap<float, uint> map;
    set.initialize(&scene, nullptr, map);
    QCOMPARE(generator.calls, 1);
    QCOMPARE(initialized.count(), 1);
    QCOMPARE(set.getLevelCount(), 2u);
    QCOMPARE(set.getLevelName(0), QStringLiteral("coarse"));
    QCOMPARE(map.value(float(1.0 / 256)), 0u);
    QCOMPARE(map.value(float(0.25 / 256)), 1u);
    QCOMPARE(set.getMatrixSize(1), qMakePair(16u, 8u));
    QCOMPARE(set.getTileSpan(1), 0.25);
    // Origins carry the matrix's top-left corner and wrap at the scene width.
    QCOMPARE(set.getTileOrigin(qMakePair(1u, 1u), 0, 0.0), QPointF(0.5, 1.0));
    QCOMPARE(set.getTileOrigin(qMakePair(3u, 0u), 0, 0.0), QPointF(0.5, 0.0));
    // The set has levels 0 and 1 only; asking for a level beyond them gives (-1, -1).
    QCOMPARE(set.getTileOrigin(qMakePair(0u, 0u), 2, 0.0), QPointF(-1.0, -1.0));
    // Indices count from the matrix's corner, not the scene's: (0.0 + 0.5) / 0.25 = 2, and 0.3 /
    // 0.25 = 1.2 gives row 1.
    QCOMPARE(set.getTileIndex(QPointF(0.0, 0.3), 1), qMakePair(2, 1));
    // Columns 2 to 4, since (0.6 + 0.5) / 0.25 = 4.4, and rows 0 and 1.
    QCOMPARE(set.getTileCount(QPointF(0.0, 0.0), QPointF(0.6, 0.3), 1), qMakePair(3, 2));
}

QTEST_MAIN(tst_TileMatrixSet)
#include "tst_TileMatrixSet.moc"
