#pragma once

#include <QGraphicsEllipseItem>
#include <QObject>
#include <QString>

namespace Orbiscan {
namespace Graphics {

/*!
 * One star of the catalogue on the map: a white disc of a fixed diameter in pixels (it ignores
 * the view's transformations), with the star's tooltip. A tracked star is highlighted: red,
 * twice as large about the same centre, and above every other item.
 *
 * While highlighted the star keeps the presses it gets, so that a drag that starts on it goes
 * to its track's curve group (installed as its scene event filter); otherwise a press passes
 * through to what lies below.
 */
class StarItem : public QObject, public QGraphicsEllipseItem
{
    Q_OBJECT

public:
    StarItem(double diameter, const QString& toolTip);
    ~StarItem() override;

    //! Red, scale 2, z 1000.
    void highlight();
    //! White, scale 1, z 101: as constructed.
    void unhighlight();
    bool isHighlighted() const { return highlighted_; }

signals:
    void sigDoubleClicked();

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool highlighted_ = false;
};

} // namespace Graphics
} // namespace Orbiscan
