#pragma once

#include "Layers/TextureStrategy.h"

namespace Orbiscan {
namespace Carto {

//! One picture whatever the time: loaded once, at the first update; a failed load is not retried.
class FixedTexture : public TextureStrategy
{
    Q_OBJECT

public:
    explicit FixedTexture(const QString& path);
    ~FixedTexture() override;

    QString getTexturePath(uint index) const override;
    void setLoadedTexture(uint index, const QPixmap& texture) override;

protected slots:
    void slotUpdateTexture(MyTime updateTime) override;

private:
    bool loaded_ = false;
    QString path_;
};

} // namespace Carto
} // namespace Orbiscan
