#include "CommonOrientation.h"

#include "CommonQuaternion.h"
#include "CommonValue.h"

CommonOrientation::CommonOrientation(CommonProject* project)
    : CommonProjectPart(project)
{
}

CommonOrientation::~CommonOrientation() = default;

CommonValue* CommonOrientation::getFirst() const
{
    return childInRole<CommonValue>(eRoleFirst);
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
    if (kind_ == QUATERNION)
        if (const auto* q = dynamic_cast<const CommonQuaternion*>(getFirst()))
            return q->getValueAt(time);
    return QQuaternion();
}
