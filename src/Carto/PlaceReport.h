#pragma once

#include <QCoreApplication>
#include <QString>

class MyTime;

namespace Orbiscan {
namespace Carto {

class PassWarnings;
class Updatable;

/*!
 * Tells, once per entity, that the entity's data give it no place on the map: its frame refused
 * a position or an orientation that is not finite or too large for the tree (an orbit file of
 * values past single precision, for instance; see Geometry::isPlaceable). The frame keeps its last values and the entity is not drawn until it
 * has a place again; the warning comes at the first refusal only, however often the data fail.
 * Given the updater's pass warnings, the entities that first fail at one instant of a pass say
 * it on one line when they are more than a handful (PassWarnings).
 */
class PlaceReport
{
    Q_DECLARE_TR_FUNCTIONS(PlaceReport)

public:
    /*!
     * Where the warning of \a entity (a named part of the project) goes: \a warnings, the
     * updater's, from the entity's init. Without, it is said at once.
     */
    void setPassWarnings(PassWarnings* warnings, Updatable* entity);
    /*!
     * Logs the warning naming \a fullName and \a time, the first time only. Called when a frame
     * refused a value; the caller makes the name then, not at every pass.
     */
    void noPlace(const QString& fullName, const MyTime& time);

private:
    class Warning;

    bool said_ = false;
    PassWarnings* warnings_ = nullptr;
    Updatable* entity_ = nullptr;
};

} // namespace Carto
} // namespace Orbiscan
