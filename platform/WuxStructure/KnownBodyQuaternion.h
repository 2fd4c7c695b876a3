#pragma once

#include "CommonQuaternion.h"
#include "KnownBodyCatalog.h"
#include "KnownBodyEphemeris.h"

/*!
 * \brief The catalogue attitude of a known body: the rotation of its body-fixed frame into
 * EME2000 axes, computed at each read.
 */
class KnownBodyQuaternion : public CommonQuaternion
{
public:
    KnownBodyQuaternion(CommonProject* project, KnownBodyCatalog::Body_t body);

    QQuaternion getValueAt(const MyTime& time) const override;
    //! \brief The rotation as a matrix (body-fixed to EME2000), in double precision.
    void matrixAt(const MyTime& time, double r[3][3]) const;

    KnownBodyCatalog::Body_t getBody() const { return body_; }

private:
    KnownBodyCatalog::Body_t body_;
    mutable KnownBodyEphemeris ephemeris_; //!< holds a cache only
};
