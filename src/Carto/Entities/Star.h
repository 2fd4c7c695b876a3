#pragma once

#include <QObject>
#include <QVector3D>

class QGraphicsItem;

namespace Orbiscan {
namespace Graphics {
class StarItem;
}
namespace Carto {

/*!
 * One star of the catalogue: its HIP number, magnitude and direction on the celestial sphere,
 * kept as a very far point of the catalogue's frame (drawn as a direction, wherever the observer
 * stands). Its item is made on the first call of createItem and then
 * belongs to the scene; a double click on it comes out as sigToggleTrack.
 */
class Star : public QObject
{
    Q_OBJECT

public:
    //! \param rightAscension, declination in degrees
    Star(int hip, double rightAscension, double declination, double magnitude);
    ~Star() override;

    //! The item, made hidden on the first call: a dot whose size follows the magnitude.
    Graphics::StarItem* createItem();
    QGraphicsItem* getItem() const;
    Graphics::StarItem* getStarItem() const { return item_; }
    //! False without an item.
    bool isHighlighted() const;
    //! Red and large, and shown.
    void highlight();
    //! White and small again; the visibility does not change.
    void unhighlight();

    quint32 getHip() const { return hip_; }
    double getMagnitude() const { return magnitude_; }
    const QVector3D& getPosition() const { return position_; }
    //! The dot's diameter in pixels for a magnitude.
    static double dotSize(double magnitude);

signals:
    void sigToggleTrack();

private:
    quint32 hip_;
    double magnitude_;
    QVector3D position_;
    Graphics::StarItem* item_ = nullptr;
};

} // namespace Carto
} // namespace Orbiscan
