/*
 * Turns an entity's refused position or orientation into one logged warning. The flag in noPlace
 * lets the first call through; with pass warnings set, that call hands the entity over for
 * grouping, and otherwise the line is written at once.
 */
#include "Carto/PlaceReport.h"

#include "Carto/PassWarnings.h"
#include "Carto/Updatable.h"

#include <CommonNamedObject.h>
#include <MyTime.h>

#include <QDebug>

namespace Orbiscan {
namespace Carto {

namespace {

QString ownText(const QString& fullName, const MyTime& time)
{
    return PlaceReport::tr("Warning: %1 has no place on the map at %2: its position or orientation is not a "
                           "finite number within range. It is not drawn while so.")
        .arg(fullName, time.toString());
}

} // namespace

// The entities that first have no place at one instant (the topic) of a pass.
class PlaceReport::Warning : public PassWarnings::Kind
{
public:
    // One shared object, because PassWarnings groups by the kind's address and separate objects
    // would split the group.
    static const Warning& instance()
    {
        static const Warning kind;
        return kind;
    }
    QString nameOf(const Updatable* entity) const override
    {
        // The cast crosses from Updatable to the named base, so an entity without one still gets a
        // line.
        const auto* named = dynamic_cast<const CommonNamedObject*>(entity);
        return named ? named->getFullName() : tr("(unnamed)");
    }
    QString ownLine(const Updatable* entity, const QString&, const MyTime& time) const override
    {
        return ownText(nameOf(entity), time);
    }
    QString groupLine(const std::vector<Updatable*>& entities, const QString&, const MyTime& time,
                      const QString& names) const override
    {
        return tr("Warning: %1 entities have no place on the map at %2 (%3): their positions or orientations are "
                  "not finite numbers within range. They are not drawn while so.")
            .arg(QString::number(entities.size()), time.toString(), names);
    }
};

void PlaceReport::setPassWarnings(PassWarnings* warnings, Updatable* entity)
{
    warnings_ = warnings;
    entity_ = entity;
}

void PlaceReport::noPlace(const QString& fullName, const MyTime& time)
{
    if (said_) {
        return;
    }
    said_ = true;
    if (warnings_ && entity_) {
        // The time text is the topic, so entities that first fail at the same written instant
        // share a group. The name is then read from the entity rather than from fullName.
        warnings_->add(Warning::instance(), time.toString(), entity_, time);
    } else {
        qWarning().noquote() << ownText(fullName, time);
    }
}

} // namespace Carto
} // namespace Orbiscan
