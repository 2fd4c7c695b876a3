/*
 * Draws the arc between two coordinates as a group of short dashed segments, with a label near the
 * middle of the drawn length. The build step samples the arc through PathGenerator, gathers the
 * points into separate pieces and turns each pair of neighbours into a line item. A projection
 * change moves every point, so an update throws all the items away and builds them again. Removal
 * has to come before building, which only appends to the segment list.
 */
#include "Graphics/OrthodromicLine.h"

#include "Carto/Updater.h"
#include "Geometry/PathGenerator.h"

#include <QFont>
#include <QGraphicsLineItem>
#include <QGraphicsTextItem>
#include <QLineF>
#include <QList>
#include <QPolygonF>
#include <QtMath>

#include <cmath>

namespace Orbiscan {
namespace Graphics {

namespace {

const QColor lineColor(255, 100, 100);
constexpr double lineZ = 116;
// Angular spacing of the samples along the arc, degrees.
constexpr double sampleStepDegrees = 2.0;

} // namespace

OrthodromicLine::OrthodromicLine(const QString& label, Geometry::GeoCoord start, Geometry::GeoCoord end,
                                 Carto::Updater* updater)
    : QObject(nullptr)
    , QGraphicsItemGroup(nullptr)
    , start_(start)
    , end_(end)
    , label_(label)
    , updater_(updater)
{
    // Width 0 makes the pen cosmetic: one pixel wide at any zoom.
    pen_ = QPen(lineColor, 0, Qt::DashLine);
    init(nullptr, nullptr);
    if (updater_)
        updater_->registerUpdatable(this);
}

OrthodromicLine::~OrthodromicLine()
{
    if (updater_)
        updater_->unregisterUpdatable(this);
    removeAll();
}

void OrthodromicLine::init(Graphics::Scene* /*scene*/, Carto::Updater* /*updater*/)
{
    build();
}

void OrthodromicLine::updateGraphics(const MyTime& /*time*/)
{
    removeAll();
    init(nullptr, nullptr);
}

Carto::UpdateTrigger OrthodromicLine::getUpdateTrigger(Carto::UpdatableMode /*mode*/) const
{
    return Carto::ProjectionChangeTrigger;
}

int OrthodromicLine::getUpdateFlags(Carto::UpdatableMode /*mode*/) const
{
    return 2;
}

void OrthodromicLine::build()
{
    QList<QPolygonF> polylines;
    QPolygonF current;
    // A piece that starts before the current one holds two points continues it: a lone point
    // is no line.
    Geometry::PathGenerator generator([&](const QPointF& point, bool newPiece) {
        if (newPiece && current.size() > 1) {
            polylines.append(current);
            current.clear();
        }
        current.append(point);
    });
    generator.generate(start_, end_, sampleStepDegrees);
    // No later piece follows to store the last one, so it is stored here.
    if (current.size() > 1)
        polylines.append(current);

    QVector<double> runningTotals;
    double total = 0.0;
    for (const QPolygonF& polyline : polylines) {
        for (int i = 1; i < polyline.size(); ++i) {
            auto* segment = new QGraphicsLineItem(QLineF(polyline[i - 1], polyline[i]));
            segment->setPen(pen_);
            segment->setZValue(lineZ);
            addToGroup(segment);
            segments_.append(segment);
            total += QLineF(polyline[i - 1], polyline[i]).length();
            // Appended in step with segments_, so one index serves both lists.
            runningTotals.append(total);
        }
    }
    if (segments_.isEmpty())
        return;

    // The label sits on the segment that holds the middle of the drawn length.
    int labelIndex = segments_.size() - 1;
    // Lengths 3, 4 and 5 give totals 3, 7 and 12: half is 6, so the second segment is taken. If
    // every length is zero, the last segment stays chosen.
    for (int i = 0; i < runningTotals.size(); ++i) {
        if (runningTotals[i] > total / 2.0) {
            labelIndex = i;
            break;
        }
    }
    const QLineF line = segments_[labelIndex]->line();
    double angle = qRadiansToDegrees(std::atan2(line.dy(), line.dx()));
    // Half a turn keeps the text upright along the same line: 135 becomes -45, and -120 becomes
    // 60.
    if (angle > 90.0)
        angle -= 180.0;
    if (angle < -90.0)
        angle += 180.0;

    labelItem_ = new QGraphicsTextItem(label_);
    labelItem_->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    addToGroup(labelItem_);
    QFont font = labelItem_->font();
    font.setPointSize(10);
    labelItem_->setFont(font);
    labelItem_->setDefaultTextColor(lineColor);
    labelItem_->setPos(line.center());
    // The label ignores inherited transformations, so the group's own rotation is added by hand.
    labelItem_->setRotation(rotation() + angle);
}

void OrthodromicLine::removeAll()
{
    for (QGraphicsLineItem* segment : qAsConst(segments_)) {
        removeFromGroup(segment);
        delete segment;
    }
    segments_.clear();
    // Null when the last build drew no segments.
    if (labelItem_) {
        removeFromGroup(labelItem_);
        delete labelItem_;
        labelItem_ = nullptr;
    }
}

} // namespace Graphics
} // namespace Orbiscan
