#pragma once

#include "Layer.h"

#include <QString>

namespace Structure {
namespace Layers {

//! \brief A tile pyramid on disk (type 4).
class LocalTileMapLayer : public Layer
{
public:
    LocalTileMapLayer(CommonProject* project, const QString& name, const QString& path,
                      const QString& projectionName = QString());

    int getLayerType() const override;
    //! \brief The tile pyramid directory as written in the project (not resolved).
    const QString& getTileMapPath() const { return path_; }
    void setTileMapPath(const QString& path) { path_ = path; }
    /*!
     * \brief \a path made absolute as the tile manager resolves it: a relative path is taken
     * against the parent of the program's directory.
     */
    static QString getAbsoluteTileMapPath(const QString& path);

private:
    QString path_;
};

} // namespace Layers
} // namespace Structure
