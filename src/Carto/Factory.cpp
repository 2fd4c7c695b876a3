#include "Carto/Factory.h"

#include "Carto/Entities/Body.h"
#include "Carto/Entities/Component.h"
#include "Carto/Entities/Frame.h"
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

CommonComponent* Factory::newComponent(CommonProject* project)
{
    return new Component(project);
}

CommonFrame* Factory::newFrame(CommonProject* project)
{
    return new Frame(project);
}

} // namespace Carto
} // namespace Orbiscan
