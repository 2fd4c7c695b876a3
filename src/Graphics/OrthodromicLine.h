#pragma once

#include "Carto/Updatable.h"
#include "Geometry/GeoCoord.h"

#include <QGraphicsItemGroup>
#include <QObject>
#include <QPen>
#include <QString>
#include <QVector>

class QGraphicsLineItem;
class QGraphicsTextItem;

namespace Orbiscan {
namespace Graphics {

/*
 * A distance measure: the great-circle path between two geographic points, drawn as dashed line
 * segments cut at the map's seams, with a label at the middle of the drawn length, turned along
 * the path so that it never reads upside down.
 *
 * Life: built complete for the current projection and registered with the updater, which runs
 * its graphics pass at every projection change (the pass rebuilds segments and label). The owner
 * adds it to the scene and deletes it; the destructor unregisters it, so the updater must outlive
 * the line.
 */
class OrthodromicLine : public QObject, public QGraphicsItemGroup, public Carto::Updatable
{
    Q_OBJECT

public:
    //! \throws MyException when there is no current projection or coordinate system
    OrthodromicLine(const QString& label, Geometry::GeoCoord start, Geometry::GeoCoord end, Carto::Updater* updater);
    ~OrthodromicLine() override;

    //! Builds the segments and the label; the scene and the updater are not used.
    void init(Graphics::Scene* scene, Carto::Updater* updater) override;
    //! Rebuilds the segments and the label for the current projection.
    void updateGraphics(const MyTime& time) override;
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode mode) const override;
    int getUpdateFlags(Carto::UpdatableMode mode) const override;

    //! The drawn pieces, in drawing order.
    const QVector<QGraphicsLineItem*>& getSegments() const { return segments_; }
    //! The drawn label; null when there is no segment.
    QGraphicsTextItem* getLabelItem() const { return labelItem_; }

private:
    void build();
    void removeAll();

    Geometry::GeoCoord start_;
    Geometry::GeoCoord end_;
    QString label_;
    QPen pen_;
    QVector<QGraphicsLineItem*> segments_;
    QGraphicsTextItem* labelItem_ = nullptr;
    Carto::Updater* updater_;
};

} // namespace Graphics
} // namespace Orbiscan
