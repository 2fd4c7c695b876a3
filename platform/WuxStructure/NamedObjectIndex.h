#pragma once

#include <QList>
#include <QMultiHash>
#include <QString>
#include <QStringView>

#include <functional>

class CommonNamedObject;
class CommonProjectPart;

/*!
 * \brief The named objects of one project tree, by full name.
 *
 * The project owns it and the tree keeps it true: a part that joins or leaves the tree, moves in
 * it, or is renamed files the named objects of its subtree again under their new full names. An
 * object is filed under a hash of its full name, made from its holder's and its own name, so
 * that filing costs the length of its own name however deep the tree (a full name is as long as
 * the tree is deep); a look-up hashes the name asked for and compares it with the few objects
 * filed under that hash, name by name. Its cost does not grow with the project; only several
 * objects of one full name (the tree allows them) are put in the order of the tree, which costs
 * a walk up from each.
 *
 * It also counts the changes of the tree (parts joining, leaving, moving or reordered, names),
 * so that lists drawn from the tree can be kept until it changes.
 */
class NamedObjectIndex
{
public:
    NamedObjectIndex() = default;
    NamedObjectIndex(const NamedObjectIndex&) = delete;
    NamedObjectIndex& operator=(const NamedObjectIndex&) = delete;

    /*!
     * \brief The first object, in the order of the tree (a part before its children, children in
     * order), called \a fullName that \a accept takes; null when there is none.
     */
    CommonNamedObject* first(const QString& fullName,
                             const std::function<bool(const CommonNamedObject*)>& accept) const;
    //! \brief Every object called \a fullName, in the order of the tree.
    QList<CommonNamedObject*> all(const QString& fullName) const;
    //! \brief How many objects the tree holds.
    int size() const { return objects_.size(); }
    //! \brief Changes with every change of the tree's parts, their order or their names.
    quint64 revision() const { return revision_; }

    //! \brief True when \a a comes before \a b in the order of their tree (both in one tree).
    static bool precedes(const CommonProjectPart* a, const CommonProjectPart* b);

    //! \brief The hash under which an object of full name \a fullName is filed.
    static quint64 hashOf(QStringView fullName);
    /*!
     * \brief The hash of the full name of an object called \a name below a holder whose full
     * name hashes to \a holderHash (\a hasHolder false: an object without a named holder).
     */
    static quint64 hashBelow(quint64 holderHash, bool hasHolder, QStringView name);

private:
    friend class CommonNamedObject;
    friend class CommonProjectPart;
    //! The tree changed.
    void touch() { ++revision_; }
    //! Files \a object under the hash of its full name, which it keeps while it is filed.
    void insert(CommonNamedObject* object);
    //! Takes \a object out, from under the hash it was filed with.
    void remove(CommonNamedObject* object);

    QMultiHash<quint64, CommonNamedObject*> objects_;
    quint64 revision_ = 1;
};
