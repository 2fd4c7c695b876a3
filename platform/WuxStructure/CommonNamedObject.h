#pragma once

#include "CommonProjectPart.h"

#include <QString>

/*!
 * \brief A part with a name, found by its full name: the names of its named ancestors and its
 * own, joined by "|".
 */
class CommonNamedObject : public CommonProjectPart
{
public:
    /*!
     * \brief Kind flags; look-ups take a sum of them as a mask. Parts that are none of these
     * kinds (layers, visualizers, masks, frames) answer eUnclassified.
     */
    enum WuxObjectTypeEnum_t {
        eUnclassified = 0,
        eBodyWithoutGeometry = 1, //!< a body that loads no geometry
        eBody = 2,
        eSatellite = 4,
        eComponent = 8,
        eSensorSatellite = 16,
        eGroundStation = 32,
        eSensorStation = 64,
        eROI = 128,
        ePOI = 256,
        eCluster = 512
    };

    //! The separator of full names.
    static const QChar _fullNameSeparator__;

    explicit CommonNamedObject(CommonProject* project);

    //! \brief The object's own name (the last part of its full name).
    QString getShortName() const { return name_; }
    //! \brief Sets the object's own name.
    void setName(const QString& name) { name_ = name; }
    //! \brief The names of the named ancestors and this one's, joined by "|".
    QString getFullName() const;

    //! \brief The kind flag of this object.
    virtual WuxObjectTypeEnum_t getType() const;
    //! \brief The name the 3-D viewer knows this object by (default: the name).
    virtual QString getViewerRefName() const;
    //! \brief True when this object's positions are already in km (false unless a part keeps one).
    virtual bool isPositionInKm() const;

private:
    QString name_;
};
