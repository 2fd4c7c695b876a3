#include "CommonOrientation.h"

#include "CommonQuaternion.h"

CommonOrientation::CommonOrientation() = default;

CommonOrientation::~CommonOrientation() = default;

void CommonOrientation::setValues(CommonValue* first, CommonValue* second)
{
    if (first != first_.get())
        first_.reset(first);
    if (second != second_.get())
        second_.reset(second);
}

void CommonOrientation::setQuaternion(CommonQuaternion* quaternion)
{
    setValues(quaternion, nullptr);
    kind_ = QUATERNION;
}

void CommonOrientation::loadData(bool now)
{
    if (first_)
        first_->loadData(now);
    if (second_)
        second_->loadData(now);
}

QQuaternion CommonOrientation::getValueAt(const MyTime& time) const
{
    if (kind_ == QUATERNION)
        if (const auto* q = dynamic_cast<const CommonQuaternion*>(first_.get()))
            return q->getValueAt(time);
    return QQuaternion();
}
