#pragma once

#include "App/ManipulationMode.h"
#include "Geometry/SceneCoord.h"

#include <QElapsedTimer>
#include <QGraphicsView>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTransform>

#include <functional>

class QGestureEvent;
class QPinchGesture;

namespace Orbiscan {
namespace Carto {
class Updater;
}
namespace Graphics {
class OverlayText;
class Scene;
} // namespace Graphics
namespace App {

class ManipulationHandler;
class MeasuresHandler;
class PointEditorHandler;

/*!
 * The map widget: shows the world scene, zooms (wheel, pinch, zoom in and out, fit, a stored
 * scale) up to a scale of maximumScale view pixels per scene unit, pans with the left button,
 * turns Control drags and pinch centre moves into projection-centre requests, keeps the
 * scene's selected item centred and selects a clicked item in the normal mode. It reports the
 * coordinates under the mouse, the frame rate, the level of detail and context-menu requests,
 * and shows the broker's flash text.
 *
 * Life: built by the main window's form with no scene; it creates its two handlers at once.
 * The controller sets the scene, calls createOverlayText, then setUpdater, which selects the
 * normal mode and initialises the handlers. Key and mouse events go to the handler of the
 * current mode first. releaseHandlers (or the destructor) deletes the handlers; from then on
 * events find no handler.
 *
 * Repaints: the viewport is not updated for single item changes, only when the whole scene is
 * updated (the controller's frames, scrolling) and for its own paint events. This holds only
 * while nothing connects to QGraphicsScene::changed, which would route every update through
 * the view's update mode. The controller marks a frame as pending when it asks for one; the
 * next foreground pass clears the mark, so the model is updated at most once per frame.
 *
 * A frame's tracks: once the controller has updated the model, presentFrame has the tracks'
 * picture drawn ahead, beside the event loop, and holds the frame's own repaint until it is
 * drawn; meanwhile the viewport keeps showing the frame before. A paint that the hold cannot
 * wait for (the view resized, scrolled or zoomed, or on another screen since its last frame, or
 * not painted yet) is painted at once, taking the picture, and the frame is painted with it.
 */
class WorldView : public QGraphicsView
{
    Q_OBJECT

public:
    //! A monotonic clock in milliseconds (the frame-rate reports).
    using Clock = std::function<qint64()>;

    //! The largest scale, in view pixels per scene unit.
    static constexpr double maximumScale = 353001000.0;
    //! The smallest scale taken from outside: every map's scene is one or two units wide, so the
    //! map keeps at least a pixel. Far below it the map is gone, and from 1e-12 down the
    //! framework can no longer invert the transform.
    static constexpr double minimumScale = 1.0;

    explicit WorldView(QWidget* parent = nullptr);
    ~WorldView() override;

    /*!
     * Tells the old mode and m (also when m is the current mode), deactivates the current
     * handler and activates the one serving m; a mode above CentralMeasureMode leaves none.
     */
    void setManipulationMode(ManipulationMode mode);
    ManipulationMode manipulationMode() const;

    //! The flash-text item, made for this view, white, added to the scene.
    //! \throws MyException "Invalid Scene in createOverlayText" before a scene is set
    void createOverlayText();
    void clearMeasures();
    void setViewCursor(Qt::CursorShape shape);

    /*!
     * Applies a stored view (from the broker): leaves fit mode, takes the scale when it is a
     * usable one (finite, from minimumScale to maximumScale), then the scroll values, each
     * truncated towards zero to an int (out-of-range values clamped, non-finite ones skipped).
     */
    void setViewInfos(double scale, double horizontalScroll, double verticalScroll);
    /*!
     * Makes the view transform a uniform scale (any other transform is dropped) and leaves fit
     * mode; with check, the zoom-out check follows. False, with nothing changed, for a scale
     * that is not finite or below minimumScale.
     */
    bool setScale(double scale, bool check);
    //! As setScale, and false for a scale above maximumScale.
    bool setScaleIfAllowed(double scale, bool check);
    /*!
     * Scales the current transform by factor in both axes, keeping the scene point under the
     * mouse (the middle of the view when the mouse is elsewhere) in place; false, unchanged,
     * beyond maximumScale.
     */
    bool zoomBy(double factor, bool check);
    /*!
     * As zoomBy, keeping the scene point under the view pixel \a at in place, to the pixel, as
     * far as the scroll bars reach (a map narrower than the view on an axis stays centred on
     * it). Over several steps from the same pixel, with nothing else moving the view between
     * them, the point taken at the first step is kept, so that rounding does not add up.
     */
    bool zoomAt(const QPoint& at, double factor, bool check);
    bool isFitMode() const;

    //! A repaint the controller asked for has not been painted yet.
    bool isFramePending() const;
    void setFramePending(bool pending);
    /*!
     * The controller's frame, the model updated for it: the world scene's tracks are drawn
     * ahead and the frame's repaint waits for them (see the class comment). \a presented is
     * called once that frame is painted (the picture drawn or let go), from the event loop.
     * \return whether the frame is held; false (\a presented not called) when nothing is drawn ahead
     */
    bool presentFrame(std::function<void()> presented);
    //! Whether a frame waits for its tracks' picture.
    bool isFrameHeld() const { return held_.active; }
    /*!
     * The view, frame included, rendered into \a device as it is now (a screenshot): also while a
     * frame waits for its tracks, whose own paint of the viewport still comes.
     */
    void renderInto(QPaintDevice* device);

    //! A quarter of the scene width of one view pixel, in x and y; recomputed at every paint.
    QPointF pickTolerance() const;

    //! The flash-text item; null before createOverlayText or once the scene has deleted it.
    Graphics::OverlayText* overlayText() const;

    /*!
     * Deletes both handlers now: their markers and measuring lines leave the updater while it
     * still exists (the main window calls this before it deletes the controller). From then on
     * no handler is current and events go to the view's own handling.
     */
    void releaseHandlers();
    /*!
     * Replaces both handlers; the view owns the new ones and deletes the old ones. When a
     * handler was current, the new handler of the current mode is activated in its place. For
     * set-up (and tests): the new handlers are not initialised.
     */
    void setHandlers(PointEditorHandler* pointEditor, MeasuresHandler* measures);
    //! The clock of the frame-rate reports; an empty one restores the steady clock.
    void setFrameRateClock(Clock clock);

    //! Sets the normal mode, then initialises the point editor and the measures handler.
    virtual void setUpdater(Carto::Updater* updater);

signals:
    void sigLevelOfDetailChanged(double lod);
    void sigStatusBar(QString message, int timeout);
    void sigUpdateFrameRate(float fps);
    void sigUpdateProjectionCenter(Geometry::SceneCoord startPoint, Geometry::SceneCoord endPoint);
    void sigPickedCoordinates(Geometry::SceneCoord previousPick, Geometry::SceneCoord currentPick, bool diplayDistance);
    void sigRequestContextMenu(QPoint clickedPos, QString clickedEntity);
    void sigManipulationModeChanged(ManipulationMode previousMode, ManipulationMode newMode);

public slots:
    void slotZoomFit();
    void slotZoomIn();
    void slotZoomOut();
    //! The message as HTML in the overlay text, until the next one; nothing before createOverlayText.
    void slotFlashText(QString message);
    void slotBackgroundUpdated();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    //! \throws MyException "Invalid Scene in paintEvent" without a scene
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    bool gestureEvent(QGestureEvent* event);
    void pinchTriggered(QPinchGesture* gesture);
    // Falls back to fit when the view shows beyond the scene on both axes at one corner.
    void checkZoomOut();
    void panBy(const QPoint& from, const QPoint& to);
    void updatePickTolerance();
    ManipulationHandler* handlerFor(ManipulationMode mode) const;
    Graphics::Scene* worldScene() const;
    void countFrame();
    // The scene point to keep under the view pixel at: the one kept by the last zoom when the
    // view has not moved since, else the one there now.
    QPointF zoomAnchorAt(const QPoint& at) const;
    // Scrolls by whole pixels so that the scene point comes as near to the view pixel as the
    // scroll bars allow.
    void scrollToKeep(const QPointF& scenePoint, const QPoint& at);

    bool fitMode_ = true;
    // The scene owns the item; the guard notices when the scene deletes it.
    QPointer<Graphics::OverlayText> overlayText_;
    bool framePending_ = false;
    double levelOfDetail_ = 0.0;
    QPointF pickTolerance_ = QPointF(0.0, 0.0);
    ManipulationMode mode_ = NormalMode;
    ManipulationMode lastMode_ = NormalMode;
    ManipulationHandler* currentHandler_ = nullptr;
    PointEditorHandler* pointEditorHandler_ = nullptr;
    MeasuresHandler* measuresHandler_ = nullptr;
    bool panning_ = false;
    bool centerDragging_ = false;
    bool moved_ = false;
    QPoint lastMousePos_ = QPoint(0, 0);
    // Frame rate: the clock (the steady one unless a test injects its own) and the reading at
    // the first foreground pass, which starts the count.
    QElapsedTimer steadyClock_;
    Clock clock_;
    bool fpsStarted_ = false;
    qint64 fpsStart_ = 0;
    qint64 lastFpsTime_ = 0;
    int frameCount_ = 0;
    //! The tracks' picture drawn ahead for the held frame is ready (or let go).
    void framePicturesDrawn(bool drawn);
    //! Whether the viewport shows what it showed at its last frame, its place and size the same.
    bool showsLastFrame() const;

    // Set while renderInto paints into another device.
    bool renderingElsewhere_ = false;
    // The frame held for its tracks: whether a paint painted it meanwhile, whether its
    // presentation waits for the next frame, and the call to make then.
    struct Held
    {
        bool active = false;
        bool painted = false;
        bool afterNextFrame = false;
        std::function<void()> presented;
    };
    Held held_;
    // What the last painted frame showed, to tell a paint the held frame can wait for.
    struct Shown
    {
        bool valid = false;
        QSize size;
        qreal pixelRatio = 1.0;
        QTransform transform;
        QPoint scroll;
    };
    Shown shown_;
    // What the last zoom kept, and the view it left, to tell whether the view has moved since.
    struct ZoomAnchor
    {
        bool valid = false;
        QPoint view;
        QPointF scene;
        QTransform transform;
        QPoint scroll;
    };
    ZoomAnchor zoomAnchor_;
};

} // namespace App
} // namespace Orbiscan
