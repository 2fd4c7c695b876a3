#pragma once

#include "Carto/Updatable.h"
#include "Geometry/PartiallyVisible.h"
#include "Geometry/ProjectableSet.h"

#include <CommonROI.h>

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QVector3D>
#include <QVector>

namespace Orbiscan {
namespace Graphics {
class Scene;
class ShapeItem;
} // namespace Graphics
namespace Carto {

class Body;
class Updater;

/*!
 * A region of interest on a body: named contours (rings) given as latitudes and longitudes,
 * each drawn as one shape item at z 105. A closed region is a filled surface whose rings are
 * cut at the observer's horizon and closed along it; an open region is a line, not cut.
 *
 * Life: made by the factory while the project is read (its rings then come from its
 * coordinates file at init) or by the project at run time (initFromPoints). It ends in one of
 * three states: loaded (rings, items in the scene, registered), invalid (a message was reported
 * and every later call is ignored) or left out (zenith view on the observing station's own
 * body: no items, not registered). A part of an item is shown only where the region's own
 * switch and the body's switch for all its regions are both on; a hidden region is not
 * projected at each tick but when it is shown again. The scene owns the items.
 */
class ROI : public CommonROI, public Updatable, public Geometry::ProjectableSet, public Geometry::PartiallyVisible
{
public:
    //! The element kinds of setElementVisible: even kinds are the region's own switches, odd
    //! kinds apply the body's switch of the element before them.
    enum ElementKind {
        Region = 0,
        AllRegions = 1,
        Label = 2,
        AllLabels = 3,
        Contour = 4,
        AllContours = 5,
        Fill = 6,
        AllFills = 7
    };

    ROI(CommonProject* project, bool closed);
    ~ROI() override;

    /*!
     * Reads the coordinates file, adds the items and registers the region. A file that cannot
     * be read is reported through the message handler, and the region becomes invalid.
     * \throws MyException "Invalid UpdatableMode for ROI" for a mode above the zenith view
     */
    void init(Graphics::Scene* scene, Updater* updater) override;
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    int getUpdateFlags(UpdatableMode mode) const override;
    //! Projects the rings when the region is shown, else leaves them for when it is.
    void updateGraphics(const MyTime& time) override;
    void setParentTransform(Geometry::Transform* parent) override;

    /*!
     * The rings from points (x latitude, y longitude, degrees; the 180, 180 marker starts a new
     * ring), then the items and the registration. A refused point is reported and leaves the
     * region invalid, without items.
     */
    void initFromPoints(Graphics::Scene* scene, Updater* updater, const QVector<QPointF>& points);

    //! One switch of the region (ElementKind; above 7 as 0), with the body's matching switch.
    void setElementVisible(int kind, bool enabled, bool bodySwitch);
    void setContourColor(const QColor& color);
    void setFillOpacity(int percent);
    //! Kept within 0 to 100 pixels (a negative pen width is undefined).
    void setContourWidth(float width) override;

    /*!
     * Appends a point to the last ring, or starts a new ring for the marker (both values at
     * least 179.99999999). Values a hair beyond the range are brought to its bound.
     * \throws MyException "Invalid latitude/longitude coordinates (%1,%2)" for a point out of
     * range or not a number; "Invalid body in ROI \"%1\"" without body
     */
    void addPoint(double latitude, double longitude, Body* body);
    /*!
     * The scene polygons of a closed ring, cut at the observer's horizon and closed along it.
     * Every segment is examined, the one from the last point back to the first included.
     */
    QList<QPolygonF> cutRingAtHorizon(const QVector<QVector3D>& ring, bool split, int poleSide) const;
    /*!
     * The visible pieces of a ring in the body frame, before projection: what cutRingAtHorizon
     * projects.
     */
    QList<QVector<QVector3D>> visiblePieces(const QVector<QVector3D>& ring) const;

    //! \throws MyException "Invalid body in ROI \"%1\"" when the region belongs to no program body
    Body* getBodyOrThrow() const;

    bool isInvalid() const { return invalid_; }
    bool needsProjection() const { return needsProjection_; }
    bool isRegionVisible() const { return visible_; }
    bool isTextVisible() const { return textVisible_; }
    bool isContourVisible() const { return contourVisible_; }
    bool isFillVisible() const { return fillVisible_; }
    const QString& getComment() const { return comment_; }
    const QList<QVector<QVector3D>>& getRings() const { return rings_; }
    const QList<Graphics::ShapeItem*>& getItems() const { return items_; }
    //! The items' tooltip: the name and the file's comment, both escaped.
    QString toolTip() const;

protected:
    Geometry::GeometricalPath* createVisibilityPath() override;

    //! Reads the rings from the coordinates file. \throws MyException for a missing file or point
    void loadCoordinates();
    void addToScene(Graphics::Scene* scene);
    void projectRings();

private:
    bool needsProjection_ = true;
    bool visible_ = false;
    bool textVisible_ = false;
    bool contourVisible_ = false;
    bool fillVisible_ = false;
    bool invalid_ = false;
    QString comment_;
    QList<QVector<QVector3D>> rings_;
    QList<Graphics::ShapeItem*> items_;
};

} // namespace Carto
} // namespace Orbiscan
