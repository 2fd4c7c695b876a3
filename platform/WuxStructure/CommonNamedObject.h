#pragma once

#include "CommonProjectPart.h"

#include <QString>
#include <QStringView>

/*!
 * \brief A part with a name, found by its full name: the names of its named ancestors and its
 * own, joined by "|".
 *
 * The full name is made when it is first asked for and kept until the object or one of its
 * holders is renamed or moved (GUI thread: the first call keeps it). In a project's tree the
 * project's index of named objects files the object under a hash of it, made from its holder's
 * and its own name, so that joining the tree does not spell out a name as long as the tree is deep.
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
    //! Leaves the index of its tree.
    ~CommonNamedObject() override;

    //! \brief The object's own name (the last part of its full name).
    QString getShortName() const { return name_; }
    //! \brief Sets the object's own name; the full names of the object and what it holds follow.
    void setName(const QString& name);
    //! \brief The names of the named ancestors and this one's, joined by "|".
    QString getFullName() const;
    //! \brief True when getFullName() would be \a fullName (spelling out no name).
    bool hasFullName(QStringView fullName) const;

    //! \brief The kind flag of this object.
    virtual WuxObjectTypeEnum_t getType() const;
    //! \brief The name the 3-D viewer knows this object by (default: the name).
    virtual QString getViewerRefName() const;
    //! \brief True when this object's positions are already in km (false unless a part keeps one).
    virtual bool isPositionInKm() const;

private:
    friend class CommonProjectPart;
    friend class NamedObjectIndex;
    /*!
     * Takes the object out of its index, forgets its full name, then files it in \a index
     * (null: none) under the hash of the full name it has below \a holder, the nearest named
     * part above it.
     */
    void refile(NamedObjectIndex* index, const CommonNamedObject* holder);
    //! The nearest named part above this one, or null.
    const CommonNamedObject* namedHolder() const;

    QString name_;
    // The hash it is filed under while it is in a tree (NamedObjectIndex::hashBelow).
    quint64 nameHash_ = 0;
    mutable QString fullName_;
    mutable bool fullNameKnown_ = false;
};
