#include "Carto/PlaceReport.h"

#include <MyTime.h>

#include <QDebug>

namespace Orbiscan {
namespace Carto {

void PlaceReport::noPlace(const QString& fullName, const MyTime& time)
{
    if (said_) {
        return;
    }
    said_ = true;
    qWarning().noquote() << tr("Warning: %1 has no place on the map at %2: its position or orientation is not a "
                               "finite number within range. It is not drawn while so.")
                                .arg(fullName, time.toString());
}

} // namespace Carto
} // namespace Orbiscan
