#include "Carto/Factory.h"

#include "Carto/Entities/Body.h"
#include "Carto/Entities/Component.h"
#include "Carto/Entities/Frame.h"
#include "Carto/Entities/GroundStation.h"
#include "Carto/Entities/Link.h"
#include "Carto/Entities/MaskLine.h"
#include "Carto/Entities/MaskPoint.h"
#include "Carto/Entities/MaskSurface.h"
#include "Carto/Entities/POI.h"
#include "Carto/Entities/Satellite.h"
#include "Carto/Project.h"

#include <VisualizerType.h>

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

CommonGroundStation* Factory::newGroundStation(CommonProject* project)
{
    return new GroundStation(project);
}

CommonPOI* Factory::newPOI(CommonProject* project)
{
    return new POI(project);
}

CommonMaskPoint* Factory::newMaskPoint(CommonProject* project)
{
    return new MaskPoint(project);
}

CommonMaskLine* Factory::newMaskLine(CommonProject* project)
{
    return new MaskLine(project);
}

CommonMaskSurface* Factory::newMaskSurface(CommonProject* project)
{
    return new MaskSurface(project);
}

Structure::Visualizers::Visualizer* Factory::newVisualizer(const Structure::Visualizers::VisualizerType& type,
                                                           CommonProject* project)
{
    if (type.isLink()) {
        return new Link(project);
    }
    return CommonFactory::newVisualizer(type, project);
}

CommonSatellite* Factory::newSatellite(CommonProject* project)
{
    return new Satellite(project);
}

} // namespace Carto
} // namespace Orbiscan
