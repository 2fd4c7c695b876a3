#pragma once

// The yardstick of the frame benchmarks: a scene of plain Qt items set up the fast way
// (`QGraphicsScene::NoIndex`, `QGraphicsView::FullViewportUpdate`, pixmap and simple-text items
// with `DeviceCoordinateCache`, path items with a zero-width pen so that Qt does not stroke
// them for their bounding rectangle, and a pixmap cache sized for the labels), shown through a
// view that fits the scene rectangle.

#include <QFrame>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QPolygonF>

#include <vector>

namespace BenchSupport {

//! A scene shown whole through a view of the given size, both set up the fast way.
struct FastView
{
    QGraphicsScene scene;
    QGraphicsView view;

    FastView(const QRectF& sceneRect, const QSize& size)
    {
        scene.setItemIndexMethod(QGraphicsScene::NoIndex);
        scene.setSceneRect(sceneRect);
        scene.setBackgroundBrush(Qt::black);
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
        view.setFixedSize(size);
        view.fitInView(scene.sceneRect());
        view.show();
    }

    //! Paints the whole view into \a image.
    void paintInto(QImage* image)
    {
        QPainter painter(image);
        view.viewport()->render(&painter);
    }
};

//! Plain Qt items on a FastView's scene: labelled icons and tracks of polylines.
class PlainItems
{
public:
    explicit PlainItems(QGraphicsScene* scene)
        : scene_(scene)
    {
        QPixmapCache::setCacheLimit(qMax(QPixmapCache::cacheLimit(), 64 * 1024));
    }

    //! An icon drawn at its position's device pixel, its label at \a labelOffset (pixels).
    int addIcon(const QPixmap& pixmap, const QString& label, const QColor& labelColour,
                const QPointF& pixmapOffset = QPointF(), const QPointF& labelOffset = QPointF(16, 0))
    {
        auto* icon = scene_->addPixmap(pixmap);
        icon->setOffset(pixmapOffset);
        icon->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        icon->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        auto* text = new QGraphicsSimpleTextItem(label, icon);
        text->setBrush(labelColour);
        text->setPos(labelOffset);
        text->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        icons_.push_back(icon);
        return int(icons_.size()) - 1;
    }

    void setIconPos(int icon, const QPointF& pos) { icons_[size_t(icon)]->setPos(pos); }
    void setIconVisible(int icon, bool visible) { icons_[size_t(icon)]->setVisible(visible); }
    int iconCount() const { return int(icons_.size()); }

    //! Track \a track (created on first use) draws \a pieces in one colour; other pieces empty.
    void setTrack(int track, const QList<QPolygonF>& pieces, const QColor& colour)
    {
        if (size_t(track) >= tracks_.size())
            tracks_.resize(size_t(track) + 1);
        std::vector<QGraphicsPathItem*>& pool = tracks_[size_t(track)];
        while (pool.size() < size_t(pieces.size())) {
            // Width 0: one device pixel, and a bounding rectangle without stroking.
            QPen pen(colour, 0, Qt::SolidLine, Qt::FlatCap);
            pool.push_back(scene_->addPath(QPainterPath(), pen));
        }
        for (size_t k = 0; k < pool.size(); ++k) {
            QPainterPath path;
            if (k < size_t(pieces.size())) {
                path.addPolygon(pieces[int(k)]);
                if (pool[k]->pen().color() != colour)
                    pool[k]->setPen(QPen(colour, 0, Qt::SolidLine, Qt::FlatCap));
            }
            pool[k]->setPath(path);
        }
    }

private:
    QGraphicsScene* scene_;
    std::vector<QGraphicsPixmapItem*> icons_;
    std::vector<std::vector<QGraphicsPathItem*>> tracks_;
};

} // namespace BenchSupport
