#pragma once

#include <QList>
#include <QObject>

namespace Orbiscan {
namespace Carto {

class Terminator;

/*!
 * The visibility circles that belong to an entity (a body or a satellite): the terminators
 * drawn for it, on its own body or on others, shown and hidden together. The container does
 * not own them: the body each one is drawn on deletes it.
 */
class VisibilityCircleContainer
{
public:
    virtual ~VisibilityCircleContainer();

    //! Shows or hides every circle of the list, in list order.
    virtual void setCirclesVisible(bool visible);
    //! Appends \a circle to the list; null is ignored.
    virtual void addCircle(Terminator* circle);

    const QList<Terminator*>& getCircles() const { return circles_; }

private:
    QList<Terminator*> circles_;
};

} // namespace Carto
} // namespace Orbiscan

// Lets a cast by name reach this part of an entity that is also a QObject.
Q_DECLARE_INTERFACE(Orbiscan::Carto::VisibilityCircleContainer, "VisibilityCircleContainer")
