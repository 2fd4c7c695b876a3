/*
 * Describes a tile map held on disk and resolves its path on request.
 */
#include "LocalTileMapLayer.h"

#include <QCoreApplication>
#include <QDir>

namespace Structure {
namespace Layers {

LocalTileMapLayer::LocalTileMapLayer(CommonProject* project, const QString& name, const QString& path,
                                     const QString& projectionName)
    : Layer(project, name, projectionName)
    , path_(path)
{
}

int LocalTileMapLayer::getLayerType() const
{
    return eLocalTileMap;
}

QString LocalTileMapLayer::getAbsoluteTileMapPath(const QString& path)
{
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    // With the program in /opt/app/bin, the path tiles/a becomes /opt/app/tiles/a; the working
    // directory plays no part.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + path);
}

} // namespace Layers
} // namespace Structure
