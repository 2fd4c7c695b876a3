#pragma once

#include "Layer.h"

namespace Structure {
namespace Layers {

//! \brief One texture file over the whole body (type 1).
class TextureLayer : public Layer
{
public:
    TextureLayer(CommonProject* project, const QString& name, const QString& path);

    int getLayerType() const override;
    //! \brief The texture file as written in the project (resolve it with CommonProject::resolve).
    const QString& getTexturePath() const { return path_; }
    void setTexturePath(const QString& path) { path_ = path; }

private:
    QString path_;
};

} // namespace Layers
} // namespace Structure
