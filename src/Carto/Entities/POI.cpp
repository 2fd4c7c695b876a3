/*
 * Draws the named places of a body as icons that disappear behind its horizon. Loading turns each
 * row into a body-fixed position once, and later refreshes only project that position and test it
 * against the horizon. Two routes lead to a refresh: the updater's graphics pass, and a switch
 * change that finds one pending. Each point remembers its last horizon result, which is combined
 * with the POI's own switches and the body's whenever its item is shown or hidden.
 */
#include "Carto/Entities/POI.h"

#include "Carto/Entities/Body.h"
#include "Carto/Entities/NamedPoints.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/CoordSystem.h"
#include "Geometry/GeometricalPath.h"
#include "Geometry/ProjectableFrame.h"
#include "Graphics/IconItem.h"

#include <CommonIcon.h>
#include <MyException.h>
#include <ShapeIconLayer.h>

#include <QCoreApplication>

namespace Orbiscan {
namespace Carto {

namespace {

QString trPOI(const char* text)
{
    return QCoreApplication::translate("Orbiscan::Carto::POI", text);
}

} // namespace

POI::POI(CommonProject* project)
    : MessageHandler(QString())
    , CommonPOI(project)
{
}

POI::~POI() = default;

Body* POI::body() const
{
    // Null when there is no body, and also when the body is not a Carto Body, so callers must test
    // the result.
    return dynamic_cast<Body*>(getBody());
}

void POI::init(Graphics::Scene* scene, Updater* updater)
{
    Body* owner = body();
    if (!owner) {
        throw MyException(trPOI("POI is not attached to any body."));
    }
    const UpdatableMode mode = updater->getMode();
    // Returns before loading and registering, so no update reaches this POI in that view.
    if (mode == ZenithMode && owner->hasReferenceStation()) {
        return;
    }
    if (mode > ZenithMode) {
        throw MyException(QStringLiteral("Invalid UpdatableMode for POI"));
    }
    try {
        // Only a MyException disables the POI; other exceptions leave init. Registration comes
        // after this step, so a POI whose file failed is never handed to the updater here.
        loadFile();
    } catch (const MyException& e) {
        handleMessage(trPOI("Error: Cannot load points of interest from file (%1)").arg(e.getText()), QString());
        points_.clear();
        disabled_ = true;
        return;
    }
    createGraphics(scene);
    updater->registerUpdatable(this);
}

void POI::loadFile()
{
    CommonFileCcsds* file = getDataFile();
    if (!file) {
        // Thrown so that a missing file takes the same path in init as an unreadable one: a
        // message, then the disabled state.
        throw MyException(trPOI("no data file"));
    }
    const Geometry::CoordSystem* coords = body()->getCoordSystem();
    for (const NamedPoints::Row& row : NamedPoints::read(file)) {
        Point point;
        point.latitude = row.first;
        point.longitude = row.second;
        // Without a coordinate system the position keeps its default, the origin of the body's
        // frame. Height is taken as 0, on the reference surface.
        if (coords) {
            point.position = coords->toCartesian(Geometry::GeoPosition(row.first, row.second, 0.0));
        }
        point.name = row.name;
        points_.append(point);
    }
}

void POI::createGraphics(Graphics::Scene* scene)
{
    QVector<NamedPoints::Row> rows;
    rows.reserve(points_.size());
    for (const Point& point : points_) {
        rows.append({point.latitude, point.longitude, point.name});
    }
    items_ = NamedPoints::createItems(scene, getIcon(), getShortName(), rows,
                                      QStringLiteral("<pre><center><b><font color=\"blue\">%1</font></b></center>"
                                                     "Latitude  : <b>%2°</b><br>Longitude : <b>%3°</b></pre>"),
                                      false);
    // createItems returns one item per row in row order, so the index alone pairs each point with
    // its item. The scene owns the items; these pointers only refer to them.
    for (int i = 0; i < points_.size(); ++i) {
        points_[i].item = items_.at(i);
    }
}

void POI::setParentTransform(Geometry::Transform* parent)
{
    if (!disabled_) {
        parentTransform_ = parent;
    }
}

UpdateTrigger POI::getUpdateTrigger(UpdatableMode mode) const
{
    // Tested before the body, so a disabled POI does not throw here even when it has no body.
    if (disabled_) {
        return ProjectionChangeTrigger;
    }
    const Body* owner = body();
    if (!owner) {
        throw MyException(trPOI("POI is not attached to any body."));
    }
    // On the root body in the surface view a new projection is the only trigger; in all other
    // cases the places are refreshed with time.
    if (mode == SurfaceMode && owner->isRoot()) {
        return ProjectionChangeTrigger;
    }
    return TimeTrigger;
}

int POI::getUpdateFlags(UpdatableMode) const
{
    return disabled_ ? NoPass : GraphicsPass;
}

Geometry::GeometricalPath* POI::createVisibilityPath()
{
    Body* owner = body();
    // Both ends of the path are needed. Until the observer is given there is no path to return.
    if (!owner || !observer_) {
        return nullptr;
    }
    return new Geometry::GeometricalPath(owner->getRotation(), observer_->getRotation());
}

void POI::updateGraphics(const MyTime&)
{
    if (disabled_) {
        return;
    }
    const Body* owner = body();
    // While either icon switch is off, the projection and the horizon test are skipped and only
    // marked as owed. setVisibility then catches up as soon as both switches are on, without
    // waiting for the next pass.
    if (iconsSwitch_ && owner && owner->switches().pois) {
        refreshPositions();
        refreshVisibility();
        refreshPending_ = false;
    } else {
        refreshPending_ = true;
    }
}

void POI::refreshPositions()
{
    for (Point& point : points_) {
        if (point.item) {
            point.item->setPos(projectPoint(point.position));
        }
    }
}

void POI::refreshVisibility()
{
    const Body* owner = body();
    const bool allIcons = owner && owner->switches().pois;
    const bool allLabels = owner && owner->switches().poiLabels;
    for (Point& point : points_) {
        const bool visible = isVisible(point.position);
        // Items are touched only when the horizon result changes; switch changes are applied by
        // setVisibility. A point starts as visible with a hidden item, so a place in front at the
        // first refresh is skipped here and owes its icon to the switch call.
        if (visible == point.visible || !point.item) {
            continue;
        }
        point.visible = visible;
        point.item->setVisible(iconsSwitch_ && allIcons && visible);
        point.item->setTextVisible(labelsSwitch_ && allLabels && visible);
    }
}

// Each item is shown only if the POI's switch, the body's switch and the last horizon result all
// agree. The own switch is stored even when the body's is off: kind 0 with enabled true and
// bodyEnabled false hides the icons but sets iconsSwitch_, so a later kind 2 call with bodyEnabled
// true brings them back.
void POI::setVisibility(int kind, bool enabled, bool bodyEnabled)
{
    if (disabled_) {
        return;
    }
    for (Point& point : points_) {
        if (!point.item) {
            continue;
        }
        switch (kind) {
        case 1:
            point.item->setTextVisible(enabled && bodyEnabled && point.visible);
            break;
        case 2:
            // The body's switch leaves the POI's own choice alone, so enabled is ignored for this
            // kind and iconsSwitch_ is used instead.
            point.item->setVisible(iconsSwitch_ && bodyEnabled && point.visible);
            break;
        case 3:
            point.item->setTextVisible(enabled && bodyEnabled && point.visible);
            break;
        default:
            point.item->setVisible(enabled && bodyEnabled && point.visible);
            break;
        }
    }
    if (kind == 1 || kind == 3) {
        labelsSwitch_ = enabled;
    } else if (kind != 2) {
        iconsSwitch_ = enabled;
    }
    const Body* owner = body();
    // This reads the switch stored in the body, not bodyEnabled. The body must therefore hold its
    // new value before the call for the pending refresh to happen here; otherwise it stays
    // pending.
    if (iconsSwitch_ && owner && owner->switches().pois && refreshPending_) {
        refreshPositions();
        refreshVisibility();
        refreshPending_ = false;
    }
}

void POI::setIconColor(const QColor& colour)
{
    if (disabled_) {
        return;
    }
    CommonIcon* icon = getIcon();
    if (!icon) {
        return;
    }
    for (IconLayer* layer : icon->getLayers()) {
        // Layers of other types keep their colours.
        if (auto* shape = dynamic_cast<ShapeIconLayer*>(layer)) {
            shape->setColor(colour);
        }
    }
    // The order matters: the layers are recoloured, the icon is invalidated, and only then are the
    // picture and label colour taken, once for all items.
    icon->invalidate();
    const QImage image = icon->getImage(QSize(-1, -1));
    const QColor labelColour = icon->getNiceColor();
    for (Graphics::IconItem* item : items_) {
        item->setImage(image);
        item->setTextColor(labelColour);
    }
}

} // namespace Carto
} // namespace Orbiscan
