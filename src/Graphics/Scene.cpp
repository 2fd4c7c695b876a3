#include "Graphics/Scene.h"

namespace Orbiscan {
namespace Graphics {

Scene::Scene()
    : QGraphicsScene(nullptr)
{
}

Scene::~Scene() = default;

} // namespace Graphics
} // namespace Orbiscan
