#pragma once

#include <MessageHandler.h>

#include <QList>

#include <utility>
#include <vector>

class CommonNamedObject;
class CommonProject;
class NamedObjectIndex;

/*!
 * \brief Root of every element of a project tree.
 *
 * Life of a part: it is created (by a factory or directly) with the project it belongs to and no
 * parent; attaching it to a parent (setParentPart) hands it to that parent, which deletes it when
 * it is deleted itself. A part deleted directly leaves its parent's list of children first, so a
 * holder never keeps a dangling child. Holders answer their typed lists (satellites, sensors...)
 * from the list of children, so there is one list to keep right.
 *
 * A tree may be as deep as the file it was read from: nothing here recurses (walks keep their
 * own stack, and a tree is deleted part by part from one loop).
 *
 * Every part knows the index of named objects of the tree it is in (the project's at the top), so
 * that a part joining, leaving or moving in a tree files its named objects there again.
 */
class CommonProjectPart : public virtual MessageHandler
{
public:
    //! \param project the project the part belongs to (may be null for a detached part)
    explicit CommonProjectPart(CommonProject* project);
    /*!
     * Deletes the children, the newest first, after leaving the parent; each child's own
     * children go right after it, before its older siblings, as a recursive deletion would take
     * them. A child is detached from this part before its own destructor runs.
     */
    ~CommonProjectPart() override;

    CommonProjectPart(const CommonProjectPart&) = delete;
    CommonProjectPart& operator=(const CommonProjectPart&) = delete;

    //! \brief The project the part belongs to.
    CommonProject* project() const { return project_; }
    //! \brief The part that owns this one, or null at the top of the tree or when detached.
    CommonProjectPart* getParentPart() const { return parent_; }

    /*!
     * \brief Moves the part under \a parent, which then owns it; null detaches it (the caller
     * then owns it). Calls beforeParentPartChange and afterParentPartChange around the move.
     * \throws MyException when \a parent is this part or one of its descendants
     */
    void setParentPart(CommonProjectPart* parent);

    //! \brief The owned parts, in the order they were attached.
    const QList<CommonProjectPart*>& getChildParts() const { return children_; }

    //! \brief The children of type T, in order; \a role -1 takes every role.
    template <typename T>
    QList<T*> childrenOfType(int role = -1) const
    {
        QList<T*> result;
        for (CommonProjectPart* child : children_) {
            if (role != -1 && child->role_ != role)
                continue;
            if (T* typed = dynamic_cast<T*>(child))
                result.append(typed);
        }
        return result;
    }

    /*!
     * \brief Visits every part below this one, each before its children and the children in
     * order, without recursion. \a visit (CommonProjectPart*) returns whether to go into the
     * children of the part it was given. The tree must not change during the walk.
     */
    template <typename Visit>
    void walkDescendants(Visit visit) const
    {
        std::vector<std::pair<const CommonProjectPart*, int>> open{{this, 0}};
        while (!open.empty()) {
            const CommonProjectPart* holder = open.back().first;
            const int next = open.back().second++;
            if (next >= holder->children_.size()) {
                open.pop_back();
                continue;
            }
            CommonProjectPart* child = holder->children_.at(next);
            if (visit(child))
                open.emplace_back(child, 0);
        }
    }

    //! \brief The first child of type T, or null.
    template <typename T>
    T* firstChildOfType() const
    {
        for (CommonProjectPart* child : children_) {
            if (T* typed = dynamic_cast<T*>(child))
                return typed;
        }
        return nullptr;
    }

    //! \brief Hook run before the part moves to \a newParent (default: nothing).
    virtual void beforeParentPartChange(CommonProjectPart* newParent);
    //! \brief Hook run after the part left \a oldParent (default: nothing).
    virtual void afterParentPartChange(CommonProjectPart* oldParent);

    /*!
     * \brief The role the holder gave this part (0: a member of one of the holder's lists;
     * other values: a single slot of the holder, such as a track style or a main sensor).
     */
    int getPartRole() const { return role_; }

protected:
    //! Attaches \a child under this part in \a role.
    void adoptChild(CommonProjectPart* child, int role = 0);
    //! Attaches \a child just before the child \a sibling (appended when sibling is not one).
    void adoptChildBefore(CommonProjectPart* child, CommonProjectPart* sibling, int role = 0);
    //! Deletes the children in \a role, then attaches \a child in that role (null: just deletes).
    void replaceChildInRole(CommonProjectPart* child, int role);
    //! The child in \a role, as T, or null.
    template <typename T>
    T* childInRole(int role) const
    {
        return dynamic_cast<T*>(firstChildInRole(role));
    }
    /*!
     * Deletes every child, the newest first (a holder may do it while it is still whole). Called
     * while another part is being deleted, it only hands the children to that deletion, which
     * deletes them before it returns.
     */
    void deleteChildParts();
    //! For the project itself, which is its own project.
    void setProject(CommonProject* project) { project_ = project; }
    //! For the project itself, the top of its tree: \a index files the tree's named objects.
    void setTreeIndex(NamedObjectIndex* index) { treeIndex_ = index; }
    //! The index of the tree whose top this part is when it has no parent (a project's), or null.
    virtual NamedObjectIndex* indexAsTreeTop() { return nullptr; }
    //! Deletes every child of type T (used by holders that keep one part of a kind).
    template <typename T>
    void deleteChildrenOfType()
    {
        const QList<T*> old = childrenOfType<T>();
        for (T* part : old)
            delete part;
    }

private:
    friend class CommonNamedObject;

    /*!
     * This part moved, or was renamed: every part of its subtree takes the index of the tree it
     * is now in, and every named one its full name, filed there.
     */
    void refileSubtree();
    //! Whether \a part is this part or one of its descendants.
    bool holds(const CommonProjectPart* part) const;
    //! The first child in \a role, or null.
    CommonProjectPart* firstChildInRole(int role) const;
    //! The children or their roles changed, and so the tree this part is in.
    void childrenChanged();

    CommonProject* project_;
    CommonProjectPart* parent_ = nullptr;
    // The index of named objects of the tree the part is in; null while it is in none.
    NamedObjectIndex* treeIndex_ = nullptr;
    int role_ = 0;
    // A CommonNamedObject (set by its constructor): walks tell named parts without a cast.
    bool named_ = false;
    QList<CommonProjectPart*> children_;
    // A body holds its satellites, stations and points among its children, and its geometry is
    // looked up at every geometry pass: the last look-up is kept until the children change.
    quint64 childrenRevision_ = 1;
    mutable quint64 lookupRevision_ = 0;
    mutable int lookupRole_ = 0;
    mutable CommonProjectPart* lookupChild_ = nullptr;
};
