#include "Carto/Factory.h"

#include "Carto/Entities/Body.h"
#include "Carto/Project.h"

namespace Orbiscan {
namespace Carto {

Factory::Factory() = default;

Factory::~Factory() = default;

CommonProject* Factory::newProject()
{
    return new Project(this);
}

CommonBody* Factory::newBody(CommonProject* project)
{
    return new Body(project);
}

} // namespace Carto
} // namespace Orbiscan
