/*
 * Gives a frame's attitude at a given time from one or two child values and a kind code that says
 * how to read them. The values sit in two role slots of the part tree, so replacing one deletes
 * its predecessor, and evaluation looks them up on every call. The setter for a value pair leaves
 * the kind as it was, so a caller that switches to another kind must set both.
 */
#include "CommonOrientation.h"

#include "CommonAngle.h"
#include "CommonAxis.h"
#include "CommonQuaternion.h"
#include "CommonValue.h"

CommonOrientation::CommonOrientation(CommonProject* project)
    : CommonProjectPart(project)
{
}

CommonOrientation::~CommonOrientation() = default;

CommonValue* CommonOrientation::getFirst() const
{
    return childInRole(eRoleFirst, firstCache_);
}

CommonValue* CommonOrientation::getSecond() const
{
    return childInRole<CommonValue>(eRoleSecond);
}

void CommonOrientation::setValues(CommonValue* first, CommonValue* second)
{
    replaceChildInRole(first, eRoleFirst);
    replaceChildInRole(second, eRoleSecond);
}

void CommonOrientation::setQuaternion(CommonQuaternion* quaternion)
{
    // The null second value deletes an angle left over from an axis and angle pair.
    setValues(quaternion, nullptr);
    kind_ = QUATERNION;
}

void CommonOrientation::loadData(bool now)
{
    if (CommonValue* v = getFirst())
        v->loadData(now);
    if (CommonValue* v = getSecond())
        v->loadData(now);
}

QQuaternion CommonOrientation::getValueAt(const MyTime& time) const
{
    const CommonValue* first = getFirst();
    if (!first)
        return QQuaternion();
    // The four single-value kinds share one path because the value itself turns its data into a
    // rotation; only the axis and angle pair is combined here.
    switch (kind_) {
    case QUATERNION:
    case EULER_ANGLE:
    case DIRECTION:
    case ALT_AZ:
        return first->getRotationAt(time);
    case AXIS_ANGLE: {
        const auto* axis = dynamic_cast<const CommonAxis*>(first);
        const auto* angle = dynamic_cast<const CommonAngle*>(getSecond());
        if (!axis || !angle)
            return first->getRotationAt(time); // an axis and angle in one value
        const QVector3D a = axis->getAxisAt(time);
        // A zero axis gives no direction to turn about, hence the identity. Qt normalises the axis
        // and takes degrees, so axis (0, 0, 2) with angle 90 is a quarter turn about Z.
        return a.isNull() ? QQuaternion() : QQuaternion::fromAxisAndAngle(a, float(angle->getAngleAt(time)));
    }
    default:
        return QQuaternion();
    }
}
