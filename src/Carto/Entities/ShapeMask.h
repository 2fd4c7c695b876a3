#pragma once

#include "Carto/Entities/MaskBase.h"
#include "Geometry/GeoCoord.h"

#include <QList>
#include <QPolygonF>
#include <QString>
#include <QVector>

namespace Orbiscan {
namespace Graphics {
class ShapeItem;
}
namespace Carto {

/*!
 * The masks drawn as shapes (surfaces and lines): pieces of (a, b) values read from the data
 * file, split at the break lines, one item per piece. Values a hair beyond the ranges are
 * clamped; anything further is a fault of the file.
 */
class ShapeMask : public MaskBase
{
public:
    ~ShapeMask() override;

    /*!
     * The pieces of \a file: break lines (both values at least 179.99999999) start a new piece;
     * a within 90.0001 of +/-90 and b within 180.0001 of +/-180 (single precision) are clamped.
     * \param classWord the class named by the fault without a file
     * \throws MyException "Invalid coordinates files in <class> "<name>"" without a file, the
     * library's fault for a file it cannot read, and "<file>, data line <n>: Invalid
     * latitude/longitude coordinates (a,b)" for a value out of range (n from 1)
     */
    static QVector<QVector<Geometry::GeoCoord>> readPieces(CommonMaskObject* mask, const char* classWord,
                                                           QString* comment);

protected:
    ShapeMask(CommonMaskObject* mask, const char* classWord);

    //! A new item styled from the mask's colours and widths.
    virtual Graphics::ShapeItem* newItem() const = 0;
    //! One piece in the scene.
    virtual QList<QPolygonF> projectPiece(const QVector<Geometry::GeoCoord>& piece) const = 0;

    void loadFile() override;
    void createGraphics(Graphics::Scene* scene) override;
    void refreshGraphics() override;
    void showItems(bool shown) override;
    void showLabels(bool shown) override;

    QString comment_;
    QVector<QVector<Geometry::GeoCoord>> pieces_;
    QVector<Graphics::ShapeItem*> items_;

private:
    const char* classWord_;
};

} // namespace Carto
} // namespace Orbiscan
