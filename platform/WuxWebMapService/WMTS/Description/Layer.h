#pragma once

#include "WMTS/Description/IdentifiedObject.h"

#include <QStringList>

namespace WMTS {
namespace Description {

//! \brief A WMTS layer: its styles, image formats and the matrix sets it is tiled in.
class Layer : public IdentifiedObject
{
public:
    const QStringList& styles() const { return styles_; }
    const QStringList& formats() const { return formats_; }
    const QStringList& tileMatrixSetLinks() const { return tileMatrixSetLinks_; }

    void addStyle(const QString& style) { styles_ << style; }
    void addFormat(const QString& format) { formats_ << format; }
    void addTileMatrixSetLink(const QString& identifier) { tileMatrixSetLinks_ << identifier; }

private:
    QStringList styles_;
    QStringList formats_;
    QStringList tileMatrixSetLinks_;
};

} // namespace Description
} // namespace WMTS
