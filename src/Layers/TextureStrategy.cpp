#include "Layers/TextureStrategy.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace Orbiscan {
namespace Carto {

TextureStrategy::~TextureStrategy()
{
    // A decode still running when the strategy (or the whole program) goes away would outlive the
    // application object it logs through and reads plugins from: wait for it here.
    for (auto* watcher : findChildren<QFutureWatcher<PreloadedTexture>*>())
        watcher->waitForFinished();
}

void TextureStrategy::loadTextureAsync(uint index)
{
    auto* watcher = new QFutureWatcher<PreloadedTexture>(this);
    connect(watcher, SIGNAL(finished()), this, SLOT(slotOnTextureLoaded()));
    const QString path = getTexturePath(index);
    watcher->setFuture(QtConcurrent::run(&TextureStrategy::loadTexture, index, path));
}

TextureStrategy::PreloadedTexture TextureStrategy::loadTexture(uint index, const QString& path)
{
    PreloadedTexture result;
    result.index = index;
    result.image = QImage(path);
    if (result.image.isNull())
        qWarning() << "Could not load the following texture: \"" << path << "\" (Texture index:" << index << ")";
    return result;
}

void TextureStrategy::slotOnTextureLoaded()
{
    auto* watcher = dynamic_cast<QFutureWatcher<PreloadedTexture>*>(sender());
    if (!watcher)
        return;
    const PreloadedTexture result = watcher->result();
    watcher->deleteLater();
    setLoadedTexture(result.index, QPixmap::fromImage(result.image));
}

} // namespace Carto
} // namespace Orbiscan
