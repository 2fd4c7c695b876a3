#include "Deadline.h"
#include "Graphics/BandedRasterItem.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMutex>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

using namespace Orbiscan;
using Graphics::BandedRasterItem;

namespace {

// Where each content of the item below was deleted, by its number.
struct Deletions
{
    QMutex mutex;
    std::vector<std::pair<int, QThread*>> done;

    void add(int number)
    {
        QMutexLocker lock(&mutex);
        done.emplace_back(number, QThread::currentThread());
    }
    std::vector<std::pair<int, QThread*>> taken()
    {
        QMutexLocker lock(&mutex);
        return done;
    }
};

/*
 * A raster whose content is a number, the same while the number stays: each paint collects a
 * new content of the number in force, and the item tells where every content is deleted.
 */
class NumberRaster : public BandedRasterItem
{
public:
    explicit NumberRaster(Deletions* deletions)
        : deletions_(deletions)
    {
        setArea(QRectF(0, 0, 64, 32));
    }
    ~NumberRaster() override { dropPicturesAhead(); }

    void setNumber(int number) { number_ = number; }
    int collected() const { return collected_; }

protected:
    struct Number : Content
    {
        int value = 0;
        Deletions* deletions = nullptr;
        ~Number() override { deletions->add(value); }
        bool sameAs(const Content& other) const override { return static_cast<const Number&>(other).value == value; }
    };

    std::unique_ptr<Content> collect(QPainter*, QWidget*) const override
    {
        ++collected_;
        auto content = std::make_unique<Number>();
        content->value = number_;
        content->deletions = deletions_;
        return content;
    }
    void rasterise(Picture* picture) const override
    {
        picture->image.fill(
            QColor::fromHsv((static_cast<const Number&>(*picture->content).value * 40) % 360, 255, 255));
    }
    void paintThemselves(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) const override {}

private:
    Deletions* deletions_;
    int number_ = 1;
    mutable int collected_ = 0;
};

struct RasterView
{
    Deletions deletions;
    QGraphicsScene scene{0, 0, 64, 32};
    NumberRaster* raster = new NumberRaster(&deletions);
    QGraphicsView view{&scene};

    RasterView()
    {
        scene.addItem(raster);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(64, 32);
        view.show();
    }
    // One paint of the view's own widget, where the item keeps its picture.
    void paint() { view.viewport()->repaint(); }
};

} // namespace

class TestBandedRasterItem : public QObject
{
    Q_OBJECT

private slots:
    void contentsLetGoOffThePaintingThread_data();
    void contentsLetGoOffThePaintingThread();
    void bandsFollowTheWork_data();
    void bandsFollowTheWork();
};

void TestBandedRasterItem::contentsLetGoOffThePaintingThread_data()
{
    // The numbers the item holds at its second paint and what that paint lets go: the content
    // the kept picture was made of when it changed, else the one collected to compare.
    QTest::addColumn<int>("second");
    QTest::newRow("the picture changed") << 2;
    QTest::newRow("the same picture") << 1;
}

void TestBandedRasterItem::contentsLetGoOffThePaintingThread()
{
    QFETCH(int, second);
    RasterView f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view, Deadline::generousMs));
    f.paint();
    const int afterFirst = f.raster->collected();
    QVERIFY(afterFirst >= 1);
    f.raster->setNumber(second);
    f.paint();
    QCOMPARE(f.raster->collected(), afterFirst + 1);
    // Every content collected but the one the kept picture is made of is deleted, and none
    // on the thread that paints.
    const int kept = 1;
    QTRY_COMPARE_WITH_TIMEOUT(int(f.deletions.taken().size()), f.raster->collected() - kept, Deadline::generousMs);
    for (const auto& deletion : f.deletions.taken())
        QVERIFY(deletion.second != QThread::currentThread());
    // What is let go is what the picture no longer shows, or a copy of what it shows.
    for (const auto& deletion : f.deletions.taken())
        QCOMPARE(deletion.first, 1);
}

void TestBandedRasterItem::bandsFollowTheWork_data()
{
    // A count set, the picture's rows, its work in bands' worth, and the bands expected (never
    // more than the rows and the threads allow: bandsFor of the height alone).
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("work");
    QTest::addColumn<int>("bands");
    const int all = std::numeric_limits<int>::max();
    const int fewest = BandedRasterItem::fewestBands;
    QTest::newRow("nothing to draw") << 0 << 1080 << 0.0 << fewest;
    QTest::newRow("half a band's work") << 0 << 1080 << 0.5 << fewest;
    QTest::newRow("a band's work more than the fewest, and a half") << 0 << 1080 << fewest + 0.5 << fewest + 1;
    QTest::newRow("a full redraw") << 0 << 1080 << 1000.0 << all;
    QTest::newRow("a full redraw of few rows") << 0 << 16 << 1000.0 << all;
    QTest::newRow("a count set holds for little work") << 3 << 1080 << 0.0 << 3;
}

void TestBandedRasterItem::bandsFollowTheWork()
{
    QFETCH(int, set);
    QFETCH(int, rows);
    QFETCH(double, work);
    QFETCH(int, bands);
    Deletions deletions;
    NumberRaster raster(&deletions);
    raster.setBandCount(set);
    QCOMPARE(raster.bandsFor(rows, work * BandedRasterItem::workPerBand), std::min(bands, raster.bandsFor(rows)));
}

QTEST_MAIN(TestBandedRasterItem)
#include "tst_BandedRasterItem.moc"
