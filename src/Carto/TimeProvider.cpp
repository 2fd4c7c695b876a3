/*
 * Defines the construction and destruction of the time-requesting base class.
 */
#include "Carto/TimeProvider.h"

namespace Orbiscan {
namespace Carto {

TimeProvider::TimeProvider(QObject* parent)
    : QObject(parent)
{
}

TimeProvider::~TimeProvider() = default;

} // namespace Carto
} // namespace Orbiscan
