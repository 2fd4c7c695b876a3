/*
 * Checks how the cutting delegate splits a swath into sections: by age, by colour and at gaps,
 * with old sections expiring. Fixture::run turns each Step into a footprint, a gap or a clear, and
 * the tests then inspect the closed sections, the current section and the ribbon in its builder. A
 * ribbon that goes on after a cut starts with the last edge of the section before it, while a gap
 * breaks that link. The remaining tests cover painting, the bounding rectangle and the deletion of
 * sections whose builder has split.
 */
#include "Graphics/SensorTrace/SensorTraceCuttingAll.h"

#include "Graphics/SensorTrace/PolygonItem.h"
#include "Graphics/SensorTrace/SensorTracePolygonDelegate.h"
#include "Graphics/SensorTrace/SwathBuilder.h"

#include <MyDuration.h>
#include <MyTime.h>

#include <QGraphicsRectItem>
#include <QImage>
#include <QPainter>
#include <QVector2D>
#include <QtTest>

#include <memory>

using Orbiscan::Graphics::PolygonItem;
using Orbiscan::Graphics::SensorTraceCuttingAll;
using Orbiscan::Graphics::SensorTracePolygonDelegate;

namespace {

// Missing sends an empty polygon, which makes a gap. Clear sends no footprint, so the minutes and
// colour of its step are ignored.
enum Kind { Footprint, Missing, Clear };

struct Step
{
    double minutes;
    QColor colour = Qt::red;
    Kind kind = Footprint;
};

using Steps = QVector<Step>;

const MyTime start = MyTime::fromJD1950(27000.0);

MyTime at(double minutes)
{
    return start + MyDuration(minutes, MyDuration::MINUTE);
}

// A trace moving right along the middle of a 2 x 1 map, 0.01 per footprint.
struct Fixture
{
    QGraphicsRectItem trace;
    QGraphicsRectItem footprints;
    // Ninety minutes give a maximum section span of 10 minutes, on which the times in the rows
    // below rest. Declared after the trace item, the delegate is destroyed before it.
    SensorTraceCuttingAll delegate{&trace, 50, MyDuration(90.0, MyDuration::MINUTE)};
    // Left side of the next footprint. A gap does not move it, so the footprint after a gap lies
    // right beside the one before it and only the missing link separates the two ribbons.
    double x = 0.5;

    void add(const QPolygonF& polygon, const QColor& colour, double minutes, const QVector2D& direction)
    {
        // The item lives on the stack and dies when add returns, so the delegate must not keep it.
        // The check that addFootprint returns true guards exactly that.
        PolygonItem item(polygon, &footprints);
        item.setColor(colour);
        QVERIFY(delegate.addFootprint(&item, at(minutes), direction));
    }

    void run(const Step& step)
    {
        switch (step.kind) {
        case Footprint:
            // Each footprint is 0.02 wide and moves on by 0.01, so neighbours overlap by half.
            add(QPolygonF(QRectF(x, 0.4, 0.02, 0.2)), step.colour, step.minutes, QVector2D(1, 0));
            x += 0.01;
            break;
        case Missing:
            add(QPolygonF(), step.colour, step.minutes, QVector2D(1, 0));
            break;
        case Clear:
            delegate.slotClearTrace();
            break;
        }
    }
};

// Compares with a tolerance, because ribbon corners are computed values.
bool hasPoint(const QPolygonF& polygon, const QPointF& p)
{
    for (const QPointF& v : polygon) {
        if (QLineF(v, p).length() < 1e-9)
            return true;
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Steps)

class tst_SensorTraceCuttingAll : public QObject
{
    Q_OBJECT

private slots:
    void maximumSpanIsANinth();
    void sections_data();
    void sections();
    void boundingRectCoversEverySection();
    void zeroDirectionPaintsNothing();
    void sectionRightAfterASplitIsDeletedCleanly();
};

void tst_SensorTraceCuttingAll::maximumSpanIsANinth()
{
    QGraphicsRectItem trace;
    SensorTraceCuttingAll delegate(&trace, 50, MyDuration(90.0, MyDuration::MINUTE));
    QCOMPARE(delegate.getMaximumSectionSpan(), MyDuration(10.0, MyDuration::MINUTE));
    QVERIFY(delegate.getClosedSections().isEmpty());
    // The current section exists from the start, but has no start time until a footprint arrives.
    QVERIFY(!delegate.getCurrentSection()->getStartTime().isValid());
}

void tst_SensorTraceCuttingAll::sections_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("closed");
    QTest::addColumn<double>("currentStart"); // minutes; negative: not started
    QTest::addColumn<QColor>("currentColour");
    QTest::addColumn<bool>("connected"); // the current ribbon starts with the last closed one's last edge

    const double second = 1.0 / 60.0;
    // The span is inclusive: a footprint exactly 10 minutes after the start still belongs to the
    // section.
    QTest::newRow("10 minutes after the start: same section")
        << Steps{{0}, {5}, {10}} << 0 << 0.0 << QColor(Qt::red) << false;
    QTest::newRow("10 minutes and 1 second: cut, the ribbon goes on")
        << Steps{{0}, {5}, {10}, {10 + second}} << 1 << 10 + second << QColor(Qt::red) << true;
    // The first cut comes at 10.5, which becomes the new start. Minute 16 is 5.5 minutes later and
    // stays, minute 21 is 10.5 minutes later and cuts again.
    QTest::newRow("twenty minutes: two cuts")
        << Steps{{0}, {6}, {10.5}, {16}, {21}} << 2 << 21.0 << QColor(Qt::red) << true;
    QTest::newRow("colour change: cut at once, the ribbon goes on in the new colour")
        << Steps{{0}, {1}, {2, Qt::blue}} << 1 << 2.0 << QColor(Qt::blue) << true;
    QTest::newRow("missing footprint: the next starts an unconnected section")
        << Steps{{0}, {1}, {2, Qt::red, Missing}, {3}} << 1 << 3.0 << QColor(Qt::red) << false;
    QTest::newRow("invalid colour: a gap too")
        << Steps{{0}, {1}, {2, QColor(), Footprint}, {3}} << 1 << 3.0 << QColor(Qt::red) << false;
    // The red section ends at the cut in minute 2, not at its only footprint in minute 0, so at
    // 91.5 it ended 89.5 minutes ago and stays. The blue section is closed by the span in the same
    // step, which makes two.
    QTest::newRow("closed section kept while it ended within the duration")
        << Steps{{0}, {2, Qt::blue}, {3, Qt::blue}, {91.5, Qt::blue}} << 2 << 91.5 << QColor(Qt::blue) << true;
    // At 92.5 the red section ended 90.5 minutes ago and is dropped, leaving the blue one that was
    // just closed.
    QTest::newRow("closed section gone once it ended more than the duration ago")
        << Steps{{0}, {2, Qt::blue}, {3, Qt::blue}, {92.5, Qt::blue}} << 1 << 92.5 << QColor(Qt::blue) << true;
    QTest::newRow("clear: one empty section")
        << Steps{{0}, {1}, {2, Qt::blue}, {0, Qt::red, Clear}} << 0 << -1.0 << QColor() << false;
    QTest::newRow("clear, then a footprint starts it with its colour and time")
        << Steps{{0}, {1}, {2, Qt::blue}, {0, Qt::red, Clear}, {3, Qt::green}} << 0 << 3.0 << QColor(Qt::green)
        << false;
}

void tst_SensorTraceCuttingAll::sections()
{
    QFETCH(Steps, steps);
    QFETCH(int, closed);
    QFETCH(double, currentStart);
    QFETCH(QColor, currentColour);
    QFETCH(bool, connected);
    Fixture f;
    for (const Step& step : steps)
        f.run(step);

    QCOMPARE(f.delegate.getClosedSections().size(), closed);
    const SensorTracePolygonDelegate* current = f.delegate.getCurrentSection();
    if (currentStart < 0) {
        QVERIFY(!current->getStartTime().isValid());
        QVERIFY(current->getCurrentBuilder()->polygon().isEmpty());
    } else {
        QCOMPARE(current->getStartTime(), at(currentStart));
    }
    QCOMPARE(current->getColor(), currentColour);
    if (closed > 0) {
        // Closed sections are listed oldest first, so the last one borders on the current section.
        const QLineF lastEdge = f.delegate.getClosedSections().last()->getCurrentBuilder()->lastEdge();
        const QPolygonF ribbon = current->getCurrentBuilder()->polygon();
        // Both ends of the edge must be in the ribbon; a gap must leave at least one of them out.
        QCOMPARE(hasPoint(ribbon, lastEdge.p1()) && hasPoint(ribbon, lastEdge.p2()), connected);
        for (const SensorTracePolygonDelegate* section : f.delegate.getClosedSections())
            QVERIFY(section->getEndTime().isValid());
    }
}

void tst_SensorTraceCuttingAll::boundingRectCoversEverySection()
{
    Fixture f;
    // The colour change closes the red section, so the rectangle has to unite a closed section
    // with the current one. The lefts run from 0.5 to 0.53, and 0.53 + 0.02 gives the right side
    // 0.55.
    for (const Step& step : Steps{{0}, {1}, {2, Qt::blue}, {3, Qt::blue}})
        f.run(step);
    // From the first footprint's left side to the last one's right side.
    QCOMPARE(f.delegate.boundingRect(), QRectF(0.5, 0.4, 0.05, 0.2));
}

// Polar and azimuthal maps give the null direction: the swath encloses nothing, only the newest
// footprint (the trace's own item) shows.
void tst_SensorTraceCuttingAll::zeroDirectionPaintsNothing()
{
    Fixture f;
    // Minutes 0 to 9 stay within one span, so there is a single section.
    for (int i = 0; i < 10; ++i)
        f.add(QPolygonF(QRectF(0.5 + 0.01 * i, 0.4, 0.1, 0.2)), Qt::red, i, QVector2D());
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 2 x 1 scene onto the 200 x 100 image, so pixel (60, 50) is the point (0.6, 0.5).
    painter.scale(100, 100);
    f.delegate.paint(&painter, nullptr, nullptr);
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);

    // The same footprints moving right do paint.
    Fixture moving;
    for (int i = 0; i < 10; ++i)
        moving.add(QPolygonF(QRectF(0.5 + 0.01 * i, 0.4, 0.1, 0.2)), Qt::red, i, QVector2D(1, 0));
    // The image can be reused because the loop above found every pixel transparent.
    QPainter again(&image);
    again.scale(100, 100);
    moving.delegate.paint(&again, nullptr, nullptr);
    again.end();
    QVERIFY(qAlpha(image.pixel(60, 50)) > 0);
}

// After a split that neither side could take, the two ribbons point at each other until the next
// footprint: the section, the clear and the delegate free each once (run under AddressSanitizer).
void tst_SensorTraceCuttingAll::sectionRightAfterASplitIsDeletedCleanly()
{
    const QVector2D right = QVector2D(0.1f, 1.0f).normalized();
    const QVector2D left = QVector2D(-0.1f, 1.0f).normalized();
    // The three points lie on one line, so these footprints have width across the track but no
    // area.
    auto across = [](const QPointF& a, const QPointF& b) { return QPolygonF(QVector<QPointF>{a, (a + b) / 2, b}); };

    auto section = std::make_unique<SensorTracePolygonDelegate>(QLineF());
    section->addFootprint(across({1.8, 0.45}, {1.98, 0.47}), MyTime(), right);
    section->addFootprint(across({1.9, 0.5}, {2.1, 0.52}), MyTime(), right);
    section->addFootprint(across({1.92, 0.5}, {2.08, 0.52}), MyTime(), left);
    QVERIFY(section->getCurrentBuilder()->isSplit());
    // The two ribbons refer to each other here, so deletion that simply followed continuation()
    // would never end or would free one twice.
    QCOMPARE(section->getCurrentBuilder()->continuation()->continuation(), section->getCurrentBuilder());
    section.reset();

    // The first pass clears before destroying the delegate, the second destroys it with the split
    // still in place.
    for (int ending = 0; ending < 2; ++ending) {
        auto f = std::make_unique<Fixture>();
        f->add(across({1.8, 0.45}, {1.98, 0.47}), Qt::red, 0, right);
        f->add(across({1.9, 0.5}, {2.1, 0.52}), Qt::red, 0.1, right);
        f->add(across({1.92, 0.5}, {2.08, 0.52}), Qt::red, 0.2, left);
        QVERIFY(f->delegate.getCurrentSection()->getCurrentBuilder()->isSplit());
        if (ending == 0)
            f->delegate.slotClearTrace();
        f.reset();
    }
}

QTEST_MAIN(tst_SensorTraceCuttingAll)
#include "tst_SensorTraceCuttingAll.moc"
