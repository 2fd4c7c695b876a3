/*
 * Gives the passes empty defaults, so that an updatable overrides only those it needs.
 */
#include "Carto/Updatable.h"

#include <MyTime.h>

namespace Orbiscan {
namespace Carto {

Updatable::~Updatable() = default;

void Updatable::updateGeometry(const MyTime&)
{
}

void Updatable::updateGraphics(const MyTime&)
{
}

void Updatable::updateStreamData()
{
}

} // namespace Carto
} // namespace Orbiscan
