#include "Graphics/Scene.h"

#include "Graphics/CurveItemGroup.h"

namespace Orbiscan {
namespace Graphics {

Scene::Scene()
    : QGraphicsScene(nullptr)
{
}

Scene::~Scene() = default;

void Scene::addTrackCurves(CurveItemGroup* group)
{
    if (group)
        addItem(group);
}

} // namespace Graphics
} // namespace Orbiscan
