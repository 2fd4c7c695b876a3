#pragma once

class QGraphicsScene;

namespace Orbiscan {
namespace Geometry {
class Projection;
}
namespace Graphics {

class StructuredTileMatrixSet;

//! Fills a structured tile matrix set (through addMatrix) once the scene is known.
class StructuredTileMatrixSetGenerator
{
public:
    virtual ~StructuredTileMatrixSetGenerator();

    virtual void generate(QGraphicsScene* scene, Geometry::Projection* projection, StructuredTileMatrixSet* set) = 0;
};

} // namespace Graphics
} // namespace Orbiscan
