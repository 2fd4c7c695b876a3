#pragma once

#include <QList>
#include <QQuaternion>
#include <QSet>
#include <QVector3D>

#include <memory>
#include <vector>

class MyTime;

namespace Orbiscan {
namespace Carto {
class Updatable;
}

namespace Geometry {

class Rotation;
class Transform;
class TransformChain;
class Translation;

/*!
 * A reusable chain of nodes of the geometrical tree that carries points and orientations
 * from a source frame to a target frame.
 *
 * Life of a path: it records the chain once (init or initToRoot) and is then applied node
 * by node, always seeing the nodes' present offsets and quaternions. simplify() freezes the
 * chain into one rotation followed by one translation; from then on the path is a snapshot
 * that no longer follows the nodes and can no longer bring their owners to another time.
 * The path owns only its simplified nodes.
 *
 * What is recorded is the nodes' chains as the tree stood (Transform::chain, shared with every
 * other path through the same nodes); the lists of nodes and owners are spelt out from them
 * when the path is first used. A path that is never used (the track of a hidden entity) costs
 * a few pointers however deep the tree, and a path used later still follows the links it found.
 */
class GeometricalPath
{
public:
    //! The empty path: the identity.
    GeometricalPath();
    //! The path from \a node to the root of its tree (see initToRoot).
    explicit GeometricalPath(Transform* node);
    //! The path from \a source to \a target (see init).
    GeometricalPath(Transform* source, Transform* target);
    GeometricalPath(const GeometricalPath&) = delete;
    GeometricalPath& operator=(const GeometricalPath&) = delete;
    GeometricalPath(GeometricalPath&&) noexcept;
    GeometricalPath& operator=(GeometricalPath&&) noexcept;
    virtual ~GeometricalPath();

    //! Records the chain from \a source up to the lowest common ancestor and down to \a target.
    void init(Transform* source, Transform* target);
    /*!
     * Records the chain that Transform::toRoot follows from \a node: up to the root's path,
     * then down to the root. Throws MyException "Error in geometrical tree" when the tree
     * holds no root for \a node.
     */
    void initToRoot(Transform* node);

    //! A point of the source frame in the target frame.
    QVector3D transformPoint(const QVector3D& point) const;
    /*!
     * A direction of the source frame in the target frame: turned by the rotations on the way,
     * never moved by its translations. What lies at infinity (a star) is seen along the same
     * direction from every origin.
     */
    QVector3D transformDirection(const QVector3D& direction) const;
    //! An orientation given in the source frame, in the target frame.
    QQuaternion transformOrientation(const QQuaternion& orientation) const;
    //! The source frame's origin in the target frame.
    QVector3D getOrigin() const;
    //! The source frame's orientation in the target frame.
    QQuaternion getOrientation() const;

    //! Freezes the chain into one rotation and one translation (a snapshot).
    void simplify();
    bool isSimplified() const { return simplified_; }
    /*!
     * Makes this path the inverse of \a other when \a other is simplified, and returns true;
     * otherwise changes nothing and returns false.
     */
    bool setInverseOf(const GeometricalPath& other);

    /*!
     * Brings every owner of the path's nodes to \a time by its geometry pass.
     * \throws MyException "Cannot update a simplified path!" on a simplified path
     */
    void update(const MyTime& time);

    const QList<Transform*>& getUpList() const
    {
        spellOut();
        return upList_;
    }
    const QList<Transform*>& getDownList() const
    {
        spellOut();
        return downList_;
    }
    const QSet<Carto::Updatable*>& getOwners() const
    {
        spellOut();
        return owners_;
    }

private:
    void clear();
    //! Makes the lists and the owners from the recorded chains, the first time they are needed.
    void spellOut() const
    {
        if (sourceChain_ || targetChain_) {
            spellOutChains();
        }
    }
    void spellOutChains() const;
    Translation& simplifiedTranslation();
    Rotation& simplifiedRotation();

    mutable QList<Transform*> upList_;
    mutable QList<Transform*> downList_;
    mutable QSet<Carto::Updatable*> owners_;
    // The owners with one, in the set's order, listed at the first update: a track updates its
    // path twice at every tick, and a set's buckets are slow to walk.
    mutable std::vector<Carto::Updatable*> ownerList_;
    mutable bool ownerListMade_ = false;
    // Recorded, not yet spelt out: the source's chain, and the target's (init) or null
    // (initToRoot, whose down list is recorded as it is found).
    mutable std::shared_ptr<const TransformChain> sourceChain_;
    mutable std::shared_ptr<const TransformChain> targetChain_;
    mutable bool recordedToRoot_ = false;
    bool simplified_ = false;
    std::unique_ptr<Translation> simplifiedTranslation_;
    std::unique_ptr<Rotation> simplifiedRotation_;
};

} // namespace Geometry
} // namespace Orbiscan
