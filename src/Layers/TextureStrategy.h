#pragma once

#include <MyTime.h>

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>

namespace Orbiscan {
namespace Layers {
class GraphicTextureLayer;
}
namespace Carto {

/*!
 * Chooses the picture a texture layer shows for each time the body announces, decodes it on a
 * worker of the global pool and hands the pixmap to the layer on the GUI thread.
 *
 * Each background load owns a watcher, a child of the strategy, disposed of once its result is
 * handed on. Several loads may run at once; their results are sorted out by index in
 * setLoadedTexture. The worker reads only its two arguments; a strategy deleted while a load
 * runs waits for it and drops its result.
 */
class TextureStrategy : public QObject
{
    Q_OBJECT

public:
    //! The result of one background load.
    struct PreloadedTexture
    {
        QImage image;
        uint index = 0;
    };

    TextureStrategy() = default;
    ~TextureStrategy() override;

    //! The image file of a texture index.
    virtual QString getTexturePath(uint index) const = 0;
    //! Receives a decoded texture (null when it could not be read).
    virtual void setLoadedTexture(uint index, const QPixmap& texture) = 0;

signals:
    void sigTextureLoaded(QPixmap texture);

protected slots:
    //! Chooses and loads the texture for a time.
    virtual void slotUpdateTexture(MyTime updateTime) = 0;
    void slotOnTextureLoaded();

protected:
    //! Starts the background load of one texture index.
    void loadTextureAsync(uint index);
    //! The work of a background load; logs a warning for an unreadable image.
    static PreloadedTexture loadTexture(uint index, const QString& path);

    friend class Layers::GraphicTextureLayer;
};

} // namespace Carto
} // namespace Orbiscan
