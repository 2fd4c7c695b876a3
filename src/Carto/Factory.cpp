#include "Carto/Factory.h"

#include "Carto/Project.h"

namespace Orbiscan {
namespace Carto {

Factory::Factory() = default;

Factory::~Factory() = default;

CommonProject* Factory::newProject()
{
    return new Project(this);
}

} // namespace Carto
} // namespace Orbiscan
