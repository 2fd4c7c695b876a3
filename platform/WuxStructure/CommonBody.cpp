/*
 * Stores a body's parts and contents as children in the project tree rather than as member
 * pointers. Single parts, such as the geometry or the track, sit under their own role number, so
 * setting one replaces its predecessor. Satellites, stations and regions are instead found again
 * by their type, with 0 passed as the role. The catalogue methods look the body up by its short
 * name and return new objects without attaching them, while getValuesList gathers the data values
 * that the attached geometry refers to.
 */
#include "CommonBody.h"

#include "CommonCluster.h"
#include "CommonGeometry.h"
#include "CommonGroundStation.h"
#include "CommonLineStyle.h"
#include "CommonOrientation.h"
#include "CommonPOI.h"
#include "CommonPosition.h"
#include "CommonProp2d.h"
#include "CommonQuaternion.h"
#include "CommonROI.h"
#include "CommonSatellite.h"
#include "CommonVisibilityCircle.h"
#include "KnownBodyCatalog.h"
#include "LayerManager.h"

namespace {
// Appends the position, then the orientation's first and second values, skipping whichever is
// null, so the list can hold from zero to three entries and never a null pointer.
void addValues(const CommonGeometry* geometry, QList<CommonValue*>* values)
{
    if (!geometry)
        return;
    if (CommonPosition* position = geometry->getPosition())
        values->append(position);
    if (const CommonOrientation* orientation = geometry->getOrientation()) {
        if (CommonValue* first = orientation->getFirst())
            values->append(first);
        if (CommonValue* second = orientation->getSecond())
            values->append(second);
    }
}
} // namespace

CommonBody::CommonBody(CommonProject* project)
    : CommonEntity(project)
{
    // Nothing else in this class creates the layer manager, so getLayerManager depends on this
    // line to find one.
    adoptChild(new Structure::Layers::LayerManager(project), eRoleLayers);
}

CommonNamedObject::WuxObjectTypeEnum_t CommonBody::getType() const
{
    return bodyType_;
}

void CommonBody::setBodyType(WuxObjectTypeEnum_t type)
{
    // Folding other values into eBody means getType can only ever return one of these two.
    bodyType_ = type == eBodyWithoutGeometry ? eBodyWithoutGeometry : eBody;
}

CommonGeometry* CommonBody::getGeometry() const
{
    return childInRole<CommonGeometry>(eRoleGeometry);
}

void CommonBody::setGeometry(CommonGeometry* geometry)
{
    replaceChildInRole(geometry, eRoleGeometry);
}

Structure::Layers::LayerManager* CommonBody::getLayerManager() const
{
    return childInRole<Structure::Layers::LayerManager>(eRoleLayers);
}

CommonProp2d* CommonBody::getProp2d() const
{
    return childInRole<CommonProp2d>(eRoleProp2d);
}

void CommonBody::setProp2d(CommonProp2d* prop)
{
    replaceChildInRole(prop, eRoleProp2d);
}

CommonLineStyle* CommonBody::getTrack() const
{
    return childInRole<CommonLineStyle>(eRoleTrack);
}

void CommonBody::setTrack(CommonLineStyle* style)
{
    replaceChildInRole(style, eRoleTrack);
}

CommonVisibilityCircle* CommonBody::getVisibilityCircle() const
{
    return childInRole<CommonVisibilityCircle>(eRoleVisibility);
}

void CommonBody::setVisibilityCircle(CommonVisibilityCircle* circle)
{
    replaceChildInRole(circle, eRoleVisibility);
}

void CommonBody::addChildEntity(CommonEntity* entity)
{
    // A null pointer fails all three casts and is ignored, as is an entity of another kind, which
    // is not adopted and so stays with the caller.
    if (dynamic_cast<CommonSatellite*>(entity) || dynamic_cast<CommonCluster*>(entity) ||
        dynamic_cast<CommonBody*>(entity))
        adoptChild(entity);
}

QList<CommonEntity*> CommonBody::getChildEntities() const
{
    QList<CommonEntity*> result;
    // Keep this type test in step with addChildEntity: a kind accepted there but missing here
    // would be attached yet never listed.
    for (CommonEntity* entity : childrenOfType<CommonEntity>(0)) {
        if (dynamic_cast<CommonSatellite*>(entity) || dynamic_cast<CommonCluster*>(entity) ||
            dynamic_cast<CommonBody*>(entity))
            result.append(entity);
    }
    return result;
}

QList<CommonSatellite*> CommonBody::getSatellites() const
{
    return childrenOfType<CommonSatellite>(0);
}

QList<CommonCluster*> CommonBody::getClusters() const
{
    return childrenOfType<CommonCluster>(0);
}

QList<CommonBody*> CommonBody::getChildBodies() const
{
    return childrenOfType<CommonBody>(0);
}

void CommonBody::addGroundStation(CommonGroundStation* station)
{
    adoptChild(station);
}

QList<CommonGroundStation*> CommonBody::getGroundStations() const
{
    return childrenOfType<CommonGroundStation>(0);
}

void CommonBody::addPOI(CommonPOI* poi)
{
    adoptChild(poi);
}

QList<CommonPOI*> CommonBody::getPOIs() const
{
    return childrenOfType<CommonPOI>(0);
}

void CommonBody::addROI(CommonROI* roi, int index)
{
    if (!roi)
        return;
    const QList<CommonROI*> rois = getROIs();
    // The index counts regions only, not all children, so it is translated into the region to
    // insert before. With three regions, index 1 inserts before the second, while 3 or -1 gives
    // null and the new one goes last.
    CommonProjectPart* before = index >= 0 && index < rois.size() ? rois.at(index) : nullptr;
    adoptChildBefore(roi, before);
}

QList<CommonROI*> CommonBody::getROIs() const
{
    return childrenOfType<CommonROI>(0);
}

const KnownBodyCatalog& CommonBody::getKBC() const
{
    return KnownBodyCatalog::instance();
}

CommonPosition* CommonBody::newCatalogPosition() const
{
    // Relative to the parent in the project's body tree; the Sun (under the sky) is the origin.
    const auto* parent = dynamic_cast<const CommonBody*>(getParentPart());
    const KnownBodyCatalog& kbc = getKBC();
    // Both bodies are identified by short name alone. The cast gives null when the parent is
    // absent or not a body, and the Sun then serves as the centre.
    return kbc.newCatalogPosition(project(), kbc.bodyOf(getShortName()),
                                  parent ? kbc.bodyOf(parent->getShortName()) : KnownBodyCatalog::eSun);
}

CommonQuaternion* CommonBody::newCatalogQuaternion() const
{
    // An attitude depends on this body alone, so no parent is looked up here.
    return getKBC().newCatalogQuaternion(project(), getKBC().bodyOf(getShortName()));
}

QList<CommonValue*> CommonBody::getValuesList() const
{
    QList<CommonValue*> values;
    addValues(getGeometry(), &values);
    return values;
}
