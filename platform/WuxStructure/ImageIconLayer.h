#pragma once

#include "IconLayer.h"

class CommonSymbolFile;

//! \brief An icon layer that shows a picture from a symbol file.
class ImageIconLayer : public IconLayer
{
public:
    explicit ImageIconLayer(CommonProject* project);

    CommonSymbolFile* getSymbolFile() const;
    //! \brief Replaces the symbol file (the old one is deleted).
    void setSymbolFile(CommonSymbolFile* file);

    QSize getNaturalSize() const override;
    void paint(QPainter& painter, const QSize& size) const override;

private:
    enum Role_t { eRoleFile = 1 };
};
