#pragma once

#include "CommonProjectPart.h"
#include <MyTime.h>

#include <QQuaternion>

class CommonQuaternion;
class CommonValue;

/*!
 * \brief The attitude of a frame: a kind code and one or two values.
 *
 * Kinds: 1 quaternion, 2 Euler angles, 4 axis and angle (two values), 8 direction, 16
 * altitude-azimuth coordinate. The orientation owns its values (child parts).
 */
class CommonOrientation : public CommonProjectPart
{
public:
    enum Kind_t { QUATERNION = 1, EULER_ANGLE = 2, AXIS_ANGLE = 4, DIRECTION = 8, ALT_AZ = 16 };

    explicit CommonOrientation(CommonProject* project);
    ~CommonOrientation() override;

    int getKind() const { return kind_; }
    void setKind(int kind) { kind_ = kind; }
    //! \brief The value of kinds 1, 2, 8 and 16, the axis of kind 4.
    CommonValue* getFirst() const;
    //! \brief The angle of kind 4; null otherwise.
    CommonValue* getSecond() const;
    //! \brief Sets the values; the orientation owns them and deletes the previous ones.
    void setValues(CommonValue* first, CommonValue* second = nullptr);
    //! \brief Makes \a quaternion the only value, of kind 1.
    void setQuaternion(CommonQuaternion* quaternion);

    //! \brief Loads the values' files (see CommonValue::loadData).
    void loadData(bool now);
    /*!
     * \brief The rotation of the frame into its parent's at \a time; identity without a value
     * or for an unknown kind. Never throws.
     */
    virtual QQuaternion getValueAt(const MyTime& time) const;

private:
    mutable RoleCache<CommonValue> firstCache_;
    enum Role_t { eRoleFirst = 101, eRoleSecond = 102 };
    int kind_ = QUATERNION;
};
