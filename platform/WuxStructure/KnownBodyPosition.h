#pragma once

#include "CommonPosition.h"
#include "KnownBodyCatalog.h"
#include "KnownBodyEphemeris.h"

/*!
 * \brief The catalogue position of a known body relative to its parent body: km, EME2000
 * axes, computed at each read (nothing to load).
 */
class KnownBodyPosition : public CommonPosition
{
public:
    /*!
     * \param body the body
     * \param parent the body the position is relative to; eUnknown for the Sun's centre
     */
    KnownBodyPosition(CommonProject* project, KnownBodyCatalog::Body_t body, KnownBodyCatalog::Body_t parent);

    QVector3D getValueAt(const MyTime& time) const override;
    //! \brief The same position in double precision.
    void positionAt(const MyTime& time, double out[3]) const;

    KnownBodyCatalog::Body_t getBody() const { return body_; }
    KnownBodyCatalog::Body_t getParentBody() const { return parent_; }

private:
    KnownBodyCatalog::Body_t body_;
    KnownBodyCatalog::Body_t parent_;
    KnownBodyEphemeris ephemeris_; //!< its caches are mutable
};
