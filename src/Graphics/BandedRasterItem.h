#pragma once

#include <QFuture>
#include <QGraphicsItem>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QTransform>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QThreadPool;
class QWidget;

namespace Orbiscan {
namespace Graphics {

/*
 * What the items have in common that draw many scene items at once as one picture (the tracks'
 * curves, the satellites' icons and labels). The framework's raster engine draws on one thread
 * per painter, but painters on separate horizontal bands of one image run side by side. So a
 * subclass collects what its items would draw, and the picture of it is rasterised in bands on
 * the worker pool into an image of the painting device's size, kept, one per painting widget,
 * until what is drawn, the transform or the device changes, and then blended onto the painter
 * at once. A paint without a widget (a render into an image) rasterises afresh and keeps
 * nothing; a painter that is not the raster engine's (a printer, a picture, a vector file) has
 * the items paint themselves on it.
 *
 * Every band paints through a painter of its own on the whole image, clipped to its rows: the
 * engine then draws in those rows the pixels one painter without a clip would draw there.
 * Blending the picture at once instead of each item rounds each channel differently, by a unit
 * or two where the items are translucent or antialiased.
 *
 * A subclass that can collect without a painter may draw ahead: drawAhead, called once the items
 * have changed (after a tick's update), starts the picture of what they now draw for each
 * widget's kept picture, with its transform and device, from a thread of its own (the bands on
 * the worker pool), and returns; the widget's next paint takes the picture drawn ahead (waiting
 * for it to end) where it is for the same transform and device and either nothing the items draw
 * from changed since (unchangedSince) or a new collection finds the same content; else it
 * rasterises as it would have. What happens between the two (the event loop's other work) runs
 * beside the bands instead of after them.
 *
 * The life of a widget's picture drawn ahead: idle (none); drawing (its job runs); drawn (the
 * job's call came: it waits for the paint); taken (a paint took it before the job's call came,
 * which then makes it idle). The calls waiting for the pictures (drawAhead's) are made once no
 * picture is drawing any more, or, with false, when the pictures are let go.
 *
 * The item is never hit (its shape is empty) and takes no mouse button: the items it draws stay
 * in the scene for hit tests. GUI thread only: the bands read what was collected before they
 * start, which the GUI thread shares but does not change (implicitly shared data is copied on
 * change), and are waited for before the paint that takes their picture, before the pictures
 * are let go and before the item goes.
 */
class BandedRasterItem : public QGraphicsItem
{
public:
    BandedRasterItem();
    ~BandedRasterItem() override;

    BandedRasterItem(const BandedRasterItem&) = delete;
    BandedRasterItem& operator=(const BandedRasterItem&) = delete;

    /*!
     * How many bands of about equal work a picture is cut into; 0, the default, takes the
     * worker pool's thread count; 1 rasterises on the painting thread alone. The kept
     * pictures are let go.
     */
    void setBandCount(int count);
    //! The bands the next picture of \a height device rows is cut into.
    int bandsFor(int height) const;
    /*!
     * The same for a picture whose rows take \a work in all (RowWork's units: pixels drawn,
     * and a share for each segment): less work is cut into fewer bands (fewestBands at least),
     * about workPerBand each, as every band wakes a thread of its own and sets the engine up
     * again for each stroke that crosses it. A count set by setBandCount holds as set.
     */
    int bandsFor(int height, double work) const;
    //! The work that pays for a band of its own (the ends of 3,000 tracks at a tick on a
    //! full-HD map: about 700,000; of 10,000: about 2,150,000, cut into six bands). A stroke
    //! that crosses a band's edge is set up and walked again in the next band: more bands
    //! than this take more of the machine for a few milliseconds less waiting.
    static constexpr double workPerBand = 360000.0;
    //! The fewest bands a picture is cut into where the threads and rows allow, so that a
    //! picture of little work is still drawn in about the time it took with one band a thread.
    static constexpr int fewestBands = 6;
    /*!
     * The most bands for a picture drawn ahead of its frame whose rows take \a work in all: no
     * limit (0) up to aheadFewBandsWork, whose bands cost the machine little and keep the
     * frame quick; above it, one band for each aheadWorkPerBand. Such a picture has until the
     * next tick, and bands drawn at once each cost the machine more than fewer threads drawing
     * the same strokes (the ends of 10,000 tracks at a tick: one band, about 40 ms on one
     * thread, for 0.2 s less of the machine a second than six).
     */
    static int mostBandsAhead(double work);
    static constexpr double aheadFewBandsWork = 1000000.0;
    static constexpr double aheadWorkPerBand = 3000000.0;

    //! How many pictures were rasterised so far (a kept picture is only copied), ahead or not.
    int rasterisations() const { return rasterisations_; }
    //! How many times what the items draw was collected, for a paint or for drawing ahead.
    int collections() const { return collections_; }
    /*!
     * Starts drawing ahead, for each widget's kept picture, what the items now draw, where it
     * is not what that picture holds and no picture is being drawn ahead for the widget
     * already; nothing when the subclass does not collect without a painter.
     * \param drawn called on this thread once every picture being drawn ahead is drawn (with
     * true), or let go (false: the item goes or its pictures do); not when none was started
     * \return whether a picture was started
     */
    bool drawAhead(std::function<void(bool)> drawn = {});
    //! Whether a picture drawn ahead waits for its widget's next paint, or is being drawn.
    bool hasPictureAhead() const;
    //! The bytes of the pictures kept for the widgets that paint the item.
    qint64 keptBytes() const;

    /*!
     * Waits for every job of the thread that draws ahead (pictures, deletions of what the
     * paints let go). The program's end calls it, before the statics they may touch go.
     */
    static void waitForAheadJobs();
    //! The thread pool (of one thread) that draws ahead; tests hold it to hold the pictures.
    static QThreadPool* aheadThreadPool();

    //! The area the items are drawn in: set by the scene to its rectangle.
    void setArea(const QRectF& area);

    QRectF boundingRect() const override;
    //! Empty: the picture is never hit; the items it draws are.
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    //! What a picture is made of, as a subclass collects it.
    struct Content
    {
        virtual ~Content();
        //! The same data (shared, not merely equal), as what \a other was made of.
        virtual bool sameAs(const Content& other) const = 0;
    };
    //! A rasterised picture and what it was made of.
    struct Picture
    {
        QPointer<QWidget> widget;
        QTransform toDevice;
        QRect pixelArea;
        qreal pixelRatio = 1.0;
        QPainter::RenderHints hints;
        std::unique_ptr<Content> content;
        QImage image;
        //! Drawn ahead (beside the event loop) rather than in a paint, which waits for it.
        bool ahead = false;
        //! Drawn for the same transform, area, pixel ratio and hints as \a other, with a content.
        bool sameDeviceAs(const Picture& other) const;
        //! Drawn from now on for the transform, area, pixel ratio and hints of \a other.
        void setDeviceOf(const Picture& other);
    };
    //! Rows of one picture painted by one painter.
    struct Band
    {
        int top;
        int rows;
    };
    /*!
     * The work a picture's rows take, added span by span (each span's share to every row it
     * covers), from which its bands are cut.
     */
    class RowWork
    {
    public:
        explicit RowWork(int height = 0);
        //! \a share more on every row from \a first to \a last, both cut to the picture's rows.
        void add(int first, int last, double share);
        //! What \a other added (of as many rows).
        void add(const RowWork& other);
        //! The work of each row, \a each more on every row.
        std::vector<double> perRow(double each = 0.0) const;

    private:
        // Differences: a span adds its share at its first row and takes it off after its last.
        std::vector<double> differences_;
    };

    //! Whether \a a and \a b hold the same elements (each the same as its counterpart), in order.
    template <class Element>
    static bool sameElements(const std::vector<Element>& a, const std::vector<Element>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!a[i].sameAs(b[i]))
                return false;
        }
        return true;
    }

    //! What is drawn now for \a painter on \a widget (null: a render elsewhere); null when nothing is.
    virtual std::unique_ptr<Content> collect(QPainter* painter, QWidget* widget) const = 0;
    /*!
     * What the next paint on \a widget would collect, without its painter, for drawing ahead;
     * null (the default) when that cannot be known before the paint.
     */
    virtual std::unique_ptr<Content> collectAhead(QWidget* widget) const;
    /*!
     * Whether nothing that \a content was collected from changed since (a paint would collect
     * the same): a picture drawn ahead is then taken without collecting again. False (the
     * default) makes every paint collect.
     */
    virtual bool unchangedSince(const Content& content) const;
    //! Whether the items can be drawn as a picture for \a painter, which is the raster engine's.
    virtual bool rasterisable(const QPainter* painter) const;
    //! Draws the picture's content into its image, which prepareImage has made ready.
    virtual void rasterise(Picture* picture) const = 0;
    //! For a painter of another engine than the raster's, or not rasterisable: the items paint themselves.
    virtual void paintThemselves(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) const = 0;

    /*!
     * Waits for every picture being drawn ahead and lets them go; a subclass that collects
     * ahead calls it first in its destructor, as the bands call its rasterise.
     */
    void dropPicturesAhead();
    //! The picture's image of the size, format and pixel ratio its pixel area asks; not cleared.
    static void prepareImage(Picture* picture);
    /*!
     * The rows of a picture cut into bands of equal work (\a rowWork per row), as many as the
     * work pays for (bandsFor), at most \a mostBands where positive (unless a count was set),
     * each edge moved below the span of \a keepTogether (first and last rows) it would cut.
     */
    std::vector<Band> cutBands(const std::vector<double>& rowWork, std::vector<std::pair<int, int>> keepTogether,
                               int mostBands = 0) const;
    /*!
     * For each of \a bands (top to bottom), the indices of the \a count items, in their order,
     * whose rows in the picture (\a rowsOf(i): the first and the last) may touch it: a band then
     * reads only those instead of passing over every item of the picture.
     */
    template <class RowsOf>
    static std::vector<std::vector<int>> itemsInBands(const std::vector<Band>& bands, size_t count, RowsOf rowsOf)
    {
        std::vector<std::vector<int>> inBand(bands.size());
        for (size_t i = 0; i < count; ++i) {
            const auto rows = rowsOf(i);
            auto b = std::lower_bound(bands.begin(), bands.end(), rows.first,
                                      [](const Band& band, qreal top) { return band.top + band.rows < top; });
            for (; b != bands.end() && b->top <= rows.second; ++b)
                inBand[size_t(b - bands.begin())].push_back(int(i));
        }
        return inBand;
    }
    //! Runs \a job for 0 to \a count - 1, on the worker pool and the calling thread.
    static void runParallel(int count, const std::function<void(int)>& job);
    /*!
     * Paints the bands of \a image in parallel, each through \a paintBand with a painter of its
     * own on the whole image, clipped to the band's rows, with \a hints and no brush. Each
     * band's rows start as \a base's (of the image's size and format), or cleared without one.
     */
    static void paintBands(QImage* image, const std::vector<Band>& bands, QPainter::RenderHints hints,
                           const std::function<void(QPainter&, const Band&)>& paintBand, const QImage* base = nullptr);

private:
    //! Where a widget's picture drawn ahead stands (see the class comment).
    enum class Ahead { Idle, Drawing, Drawn, Taken };
    //! What the item keeps for one widget that paints it.
    struct Slot
    {
        QPointer<QWidget> widget;
        //! What the widget's last paint showed.
        Picture kept;
        Ahead ahead = Ahead::Idle;
        //! While drawing or drawn: the picture, its job's number and the job's end.
        std::shared_ptr<Picture> next;
        quint64 job = 0;
        QFuture<void> done;
    };

    //! The widget's slot; a new one when it has none yet. Slots of widgets gone or that no
    //! longer show this scene are let go first.
    Slot* slotOf(QWidget* widget);
    //! The picture drawn ahead for \a slot, its bands ended; null when there is none.
    std::shared_ptr<Picture> takeAhead(Slot* slot);
    //! The job numbered \a job made its call: its pictures are drawn (or were taken).
    void jobEnded(quint64 job);
    //! Makes the calls waiting for the pictures drawn ahead.
    void callWhenDrawn(bool drawn);
    /*!
     * \a content is deleted on the thread that draws ahead, once the event under way (a paint)
     * is over: a track raster's strokes hold the last references to the polylines the curves
     * let go, whose freeing would otherwise fall in the paint, and freed while the paint goes
     * on it would hold up the paint's own allocations.
     */
    void letGo(std::unique_ptr<Content> content);

    QRectF area_;
    int bandCount_ = 0;
    int rasterisations_ = 0;
    int collections_ = 0;
    std::vector<Slot> slots_;
    quint64 lastJob_ = 0;
    // What to call when the pictures drawn ahead are ready, and the context of the queued calls
    // (gone with the item, and the calls with it).
    std::vector<std::function<void(bool)>> whenDrawn_;
    std::unique_ptr<QObject> aheadContext_;
    // The image of a picture replaced by one drawn ahead, for the next to be drawn into.
    QImage spareImage_;
    // Contents let go during the event under way, for the queued call that deletes them.
    std::vector<std::unique_ptr<Content>> letGo_;
};

} // namespace Graphics
} // namespace Orbiscan
