#pragma once

#include "WMTS/Description/IdentifiedObject.h"
#include "WMTS/Description/TileMatrix.h"

#include <QList>

namespace WMTS {
namespace Description {

//! \brief A WMTS tile matrix set: its CRS and its matrices in document order.
class TileMatrixSet : public IdentifiedObject
{
public:
    //! \brief The CRS name as the document writes it (for CoordinateReferenceSystem::readFullName).
    const QString& supportedCRS() const { return supportedCRS_; }
    //! \brief The usable matrices, in the document's order.
    const QList<TileMatrix>& tileMatrices() const { return tileMatrices_; }

    void setSupportedCRS(const QString& crs) { supportedCRS_ = crs; }
    void addTileMatrix(const TileMatrix& matrix) { tileMatrices_.append(matrix); }

private:
    QString supportedCRS_;
    QList<TileMatrix> tileMatrices_;
};

} // namespace Description
} // namespace WMTS
