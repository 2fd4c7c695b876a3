#pragma once

#include "CommonNamedObject.h"
#include "ExportFileProvider.h"

#include <QColor>

class CommonBody;
class CommonFileCcsds;

/*!
 * \brief A region of interest on a body (its parent part): a closed contour or an open
 * polyline read from a coordinates file.
 */
class CommonROI : public CommonNamedObject, public Structure::ExportFileProvider
{
public:
    //! \param closed true for a closed contour, false for an open polyline
    CommonROI(CommonProject* project, bool closed);

    //! \brief eROI.
    WuxObjectTypeEnum_t getType() const override;
    bool getIsClosed() const { return closed_; }
    CommonBody* getBody() const;

    CommonFileCcsds* getCoordinatesFile() const;
    void setCoordinatesFile(CommonFileCcsds* file);
    QColor getContourColor() const { return contourColor_; }
    void setContourColor(const QColor& color) { contourColor_ = color; }
    int getFillOpacity() const { return fillOpacity_; }
    void setFillOpacity(int percent) { fillOpacity_ = percent; }
    float getContourWidth() const { return contourWidth_; }
    //! \brief Stores the contour width (pixels).
    virtual void setContourWidth(float width);

private:
    enum Role_t { eRoleFile = 1 };
    bool closed_;
    QColor contourColor_{Qt::white};
    int fillOpacity_ = 0;
    float contourWidth_ = 1.0f;
};
