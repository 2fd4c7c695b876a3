#pragma once

#include "CommonValue.h"

#include <QQuaternion>
#include <QVariant>

/*!
 * \brief An attitude over time as a quaternion: a constant, an attitude file (AEM) or
 * streamed data ("w x y z").
 *
 * The quaternion is the rotation that takes the frame's coordinates into its parent's. File and
 * streamed attitudes interpolate by spherical linear interpolation between the two samples
 * around the time; outside the data the nearest end holds.
 */
class CommonQuaternion : public CommonValue
{
public:
    explicit CommonQuaternion(CommonProject* project);
    ~CommonQuaternion() override;

    //! \brief The constant value (data kind 0), a QVariant holding a QQuaternion.
    QVariant getConstantValue() const { return constant_; }
    void setConstantValue(const QVariant& value) { constant_ = value; }

    //! \brief The normalised attitude at \a time; identity when there is none. Never throws.
    virtual QQuaternion getValueAt(const MyTime& time) const;

    int getStreamDimension() const override { return 4; }

protected:
    //! Refuses a quaternion of zero norm.
    void checkStreamSample(const std::vector<double>& values) const override;

private:
    QVariant constant_;
};
