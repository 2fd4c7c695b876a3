/*
 * Places a component in the geometrical tree and, for the two local orbital types, keeps turning
 * it with the orbit of the frame's centre. linkGeometryOf picks the transform the component hangs
 * from: one of the centre's own, or this frame's rotation for the local orbital types. For those,
 * init registers the frame, and updateGeometry then rewrites the rotation from two positions of
 * the centre. Linking without init would leave the component with a rotation that no pass updates.
 */
#include "Carto/Entities/Frame.h"

#include "Carto/Entities/Component.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/FiniteValues.h"
#include "Geometry/ProjectableCOG.h"

#include <CommonBody.h>
#include <CommonComponent.h>
#include <CommonGeometry.h>
#include <CommonPosition.h>
#include <MyDuration.h>
#include <MyException.h>

#include <QQuaternion>
#include <QVector3D>

#include <cmath>

namespace Orbiscan {
namespace Carto {

namespace {

using Geometry::isFinite;

bool isLocalOrbital(int type)
{
    return type == CommonFrame::eLocalOrbital || type == CommonFrame::eQsw;
}

// The position value of the centre: a component's or, for a frame left centred on a body, the
// body's, read the same way.
CommonPosition* positionOf(CommonNamedObject* centre)
{
    CommonGeometry* geometry = nullptr;
    if (auto* component = dynamic_cast<CommonComponent*>(centre)) {
        geometry = component->getGeometry();
    } else if (auto* body = dynamic_cast<CommonBody*>(centre)) {
        geometry = body->getGeometry();
    }
    return geometry ? geometry->getPosition() : nullptr;
}

} // namespace

Frame::Frame(CommonProject* project)
    : MessageHandler(QString())
    , CommonFrame(project)
{
}

Frame::~Frame() = default;

void Frame::init(Graphics::Scene*, Updater* updater)
{
    if (isLocalOrbital(getFrameType())) {
        updater->registerUpdatable(this);
    }
}

UpdateTrigger Frame::getUpdateTrigger(UpdatableMode) const
{
    return TimeTrigger;
}

int Frame::getUpdateFlags(UpdatableMode) const
{
    return GeometryPass;
}

void Frame::setParentTransform(Geometry::Transform*)
{
}

void Frame::linkGeometryOf(Component* component)
{
    auto* centre = dynamic_cast<Geometry::ProjectableCOG*>(getCenter());
    // The centre is checked before the type, so a bad centre throws even for a type that the
    // switch leaves unplaced.
    if (!centre) {
        throw MyException(QStringLiteral("Invalid frame center in %1").arg(QStringLiteral("linkGeometryOf")));
    }
    switch (getFrameType()) {
    case eCenterTranslation:
        component->setParentTransform(centre->getTransform());
        break;
    case eCenterBodyFixed:
        component->setParentTransform(centre->getInnermostTranslation());
        break;
    case eLocalOrbital:
    case eQsw:
        setUpdatable(this);
        // With a zero offset the frame sits exactly on its centre and adds nothing but its
        // rotation.
        translation_.setParent(centre->getTransform());
        setPosition(QVector3D(0.0f, 0.0f, 0.0f));
        component->setParentTransform(getRotation());
        break;
    default:
        break;
    }
}

void Frame::updateGeometry(const MyTime& time)
{
    const int type = getFrameType();
    if (!isLocalOrbital(type)) {
        return;
    }
    CommonPosition* position = positionOf(getCenter());
    if (!position) {
        return;
    }
    const QVector3D p0 = position->getValueAt(time);
    // The direction of motion is the chord to the position 10 s later, so no velocity data are
    // needed.
    const QVector3D p1 = position->getValueAt(time + MyDuration(0, 10.0));
    if (!isFinite(p0) || !isFinite(p1)) {
        return;
    }
    const QVector3D r = p0.normalized();
    const QVector3D v = (p1 - p0).normalized();
    const QVector3D normal = QVector3D::crossProduct(r, v);
    // No motion within 10 s, a position at the centre or a radial motion give no orbit plane:
    // the frame keeps its last orientation (identity at first).
    if (r.isNull() || v.isNull() || normal.length() < 1e-6f) {
        return;
    }
    // With r = (1,0,0) and v = (0,1,0) the normal z is (0,0,1). The eQsw type gives x = (1,0,0), y
    // = (0,1,0); the other gives x = (0,1,0), y = (-1,0,0), towards the centre. Taking y from z
    // and x keeps the axes orthogonal even where r and v are not.
    const QVector3D x = type == eQsw ? r : v;
    const QVector3D z = normal.normalized();
    const QVector3D y = QVector3D::crossProduct(z, x);
    setOrientation(QQuaternion::fromAxes(x, y, z));
}

} // namespace Carto
} // namespace Orbiscan
