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

    //! \brief The normalised attitude at \a time; identity when there is none. Never throws.
    virtual QQuaternion getValueAt(const MyTime& time) const;

    int getStreamDimension() const override { return 4; }
    //! \brief Attitude files (AEM).
    CommonFileCcsds::Kind_t getFileKind() const override { return CommonFileCcsds::AEM; }
    //! \brief The same as getValueAt.
    QQuaternion getRotationAt(const MyTime& time) const override { return getValueAt(time); }

protected:
    //! Refuses a quaternion of zero norm.
    void checkStreamSample(const std::vector<double>& values) const override;
};
