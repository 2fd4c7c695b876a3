#pragma once

#include <QPointF>

namespace Orbiscan {
namespace Graphics {

/*!
 * A map view's paint under way, for the items whose children a raster draws (track groups,
 * icons): while it lasts they tell the framework's walk over the scene that nothing of them is
 * exposed (bounds away from the viewport) and that they hold their children, so that the walk
 * passes the children, which would draw nothing, by. Hit tests, drags and collisions run
 * outside it and find the children as before; a query of the scene made within a paint (an
 * event's stack, found as it paints) holds a ViewPainting::Aside meanwhile.
 *
 * Life: the view makes one on the stack around the framework's paint; none nest. GUI thread.
 */
class ViewPainting
{
public:
    //! \param away a scene point that the view shows nothing around
    explicit ViewPainting(const QPointF& away);
    ~ViewPainting();
    ViewPainting(const ViewPainting&) = delete;
    ViewPainting& operator=(const ViewPainting&) = delete;

    //! Whether a view's paint is under way.
    static bool underWay();
    //! The scene point the view under way shows nothing around.
    static const QPointF& away();
    /*!
     * Pixels from an item that ignores transformations to where it is shown nothing: farther
     * than any screen, within the framework's integer rectangles.
     */
    static constexpr double awayPixels = 1.0e7;

    //! While it lives, a paint under way is set aside: the items have their bounds again.
    class Aside
    {
    public:
        Aside();
        ~Aside();
        Aside(const Aside&) = delete;
        Aside& operator=(const Aside&) = delete;

    private:
        bool was_;
    };
};

} // namespace Graphics
} // namespace Orbiscan
