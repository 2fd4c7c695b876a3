/*
 * Passes one visibility switch on to each terminator added; the list holds bare pointers, so a
 * deleted circle must not be reached through it again.
 */
#include "Carto/Entities/VisibilityCircleContainer.h"

#include "Carto/Entities/Terminator.h"

namespace Orbiscan {
namespace Carto {

VisibilityCircleContainer::~VisibilityCircleContainer() = default;

void VisibilityCircleContainer::setCirclesVisible(bool visible)
{
    for (Terminator* circle : circles_) {
        circle->setVisible(visible);
    }
}

void VisibilityCircleContainer::addCircle(Terminator* circle)
{
    if (circle) {
        circles_.append(circle);
    }
}

} // namespace Carto
} // namespace Orbiscan
