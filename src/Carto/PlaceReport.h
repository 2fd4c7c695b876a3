#pragma once

#include <QCoreApplication>
#include <QString>

class MyTime;

namespace Orbiscan {
namespace Carto {

/*!
 * Tells, once per entity, that the entity's data give it no place on the map: its frame refused
 * a position or an orientation that is not finite or too large for the tree (an orbit file of
 * values past single precision, for instance; see Geometry::isPlaceable). The frame keeps its last values and the entity is not drawn until it
 * has a place again; the warning comes at the first refusal only, however often the data fail.
 */
class PlaceReport
{
    Q_DECLARE_TR_FUNCTIONS(PlaceReport)

public:
    /*!
     * Logs the warning naming \a fullName and \a time, the first time only. Called when a frame
     * refused a value; the caller makes the name then, not at every pass.
     */
    void noPlace(const QString& fullName, const MyTime& time);

private:
    bool said_ = false;
};

} // namespace Carto
} // namespace Orbiscan
