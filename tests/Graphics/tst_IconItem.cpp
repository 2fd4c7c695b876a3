/*
 * Checks the map icon, an item that paints nothing itself and shows a picture and a text label
 * through two child items. The helpers find those children, so a test can compare what the icon
 * was told with what its children really show. Property tests use a bare icon without a scene;
 * tests of placement, hits and tooltips put it into a small view where one scene unit is 100
 * pixels. Picture tests render the view before and after adding the icon and look only at the
 * pixels that changed, which keeps them independent of the scene's background.
 */
#include "Deadline.h"
#include "Geometry/EquirectangularProjection.h"
#include "Graphics/CentrableItem.h"
#include "Graphics/IconItem.h"
#include "Graphics/TextItem.h"
#include "Graphics/WorldScene.h"

#include <CommonIcon.h>
#include <IconLayer.h>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QHelpEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using Orbiscan::Geometry::EquirectangularProjection;
using Orbiscan::Graphics::CentrableItem;
using Orbiscan::Graphics::IconItem;
using Orbiscan::Graphics::TextItem;
using Orbiscan::Graphics::WorldScene;

namespace {

// An icon layer of a fixed size in one colour.
class PlainLayer : public IconLayer
{
public:
    PlainLayer(const QSize& size, const QColor& colour)
        : IconLayer(nullptr)
        , size_(size)
        , colour_(colour)
    {
    }
    QSize getNaturalSize() const override { return size_; }
    void paint(QPainter& painter, const QSize& size) const override
    {
        painter.fillRect(QRect(QPoint(0, 0), size), colour_);
    }

private:
    QSize size_;
    QColor colour_;
};

QImage plainImage(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Finds the picture by its item type, which makes the static_cast valid. The result belongs to the
// icon and is null if there is no such child.
IconItem::PixmapIconItem* imageOf(const IconItem& icon)
{
    for (QGraphicsItem* child : icon.childItems()) {
        if (child->type() == IconItem::PixmapIconItem::Type)
            return static_cast<IconItem::PixmapIconItem*>(child);
    }
    return nullptr;
}

// Finds the label by dynamic_cast, so a class derived from TextItem would match as well.
TextItem* labelOf(const IconItem& icon)
{
    for (QGraphicsItem* child : icon.childItems()) {
        if (auto* label = dynamic_cast<TextItem*>(child))
            return label;
    }
    return nullptr;
}

// Reads the picture on display, which is inverted while the icon is highlighted, whereas getPixmap
// gives the one that was loaded. The icon must have a picture child, as there is no null check.
QColor shownPixel(const IconItem& icon, int x, int y)
{
    return imageOf(icon)->pixmap().toImage().pixelColor(x, y);
}

// The map's scene, which keeps the tooltip it would show.
class TooltipScene : public WorldScene
{
public:
    using WorldScene::WorldScene;
    QString shown;
    int shows = 0;

protected:
    // Records the text in place of opening a real tooltip. An empty text stands for hiding it.
    void showToolTip(const QPoint&, const QString& text, QWidget*) override
    {
        shown = text;
        ++shows;
    }
};

// A 200 by 100 viewport showing the 2 by 1 map at 100 pixels per scene unit, one to one.
struct IconView
{
    // Must come before the scene, which is constructed with its address and destroyed before it.
    EquirectangularProjection projection;
    TooltipScene scene{&projection};
    QGraphicsView view;

    IconView()
    {
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With the frame and scroll bars off, the 2 by 1 map at 100 pixels per unit fills the
        // viewport exactly, so scene point (1.0, 0.5) lies at pixel (100, 50).
        view.setFixedSize(200, 100);
        view.scale(100, 100);
        view.show();
    }

    QImage render() { return view.grab().toImage(); }
};

} // namespace

class TestIconItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typesAndFlags();
    void fromIconDescription();
    void withoutIconDescription();
    void labelPointSizeFromDescription();
    void namesAndLabel();
    void fullNameOfAnItem_data();
    void fullNameOfAnItem();
    void fullNameAskedWhenRead();
    void anchor_data();
    void anchor();
    void anchorPicture_data();
    void anchorPicture();
    void labelBesideTheImage();
    void wholeImageRectangleIsHit();
    void highlight();
    void highlightNullImage();
    void newImageWhileHighlighted();
    void tooltipRequestedBeforeItIsRead();
};

void TestIconItem::typesAndFlags()
{
    IconItem icon(nullptr);
    QCOMPARE(icon.type(), QGraphicsItem::UserType + 5);
    QVERIFY(imageOf(icon));
    QCOMPARE(imageOf(icon)->type(), QGraphicsItem::UserType + 6);
    QVERIFY(labelOf(icon));
    QCOMPARE(QString::fromLatin1(icon.metaObject()->className()), QStringLiteral("Orbiscan::Graphics::IconItem"));
    QVERIFY(qobject_cast<CentrableItem*>(&icon));
    // Keeps the icon at its size in pixels at any zoom. Without it the view's scale of 100 would
    // blow a 20-pixel picture up to 2000 pixels.
    QVERIFY(icon.flags() & QGraphicsItem::ItemIgnoresTransformations);
    // The icon only groups its children, so Qt need not call its paint method.
    QVERIFY(icon.flags() & QGraphicsItem::ItemHasNoContents);
    QVERIFY(imageOf(icon)->flags() & QGraphicsItem::ItemIgnoresTransformations);
    // The whole rectangle counts as the shape, so that transparent parts of a picture can be
    // picked too.
    QCOMPARE(imageOf(icon)->shapeMode(), QGraphicsPixmapItem::BoundingRectShape);
}

void TestIconItem::fromIconDescription()
{
    CommonIcon description(nullptr);
    description.addLayer(new PlainLayer(QSize(24, 12), Qt::green));
    description.setAlignment(CommonIcon::eBottomRight);
    description.setTextColor(QColor(10, 20, 30));
    description.setTextPointSize(13);

    IconItem icon(&description);
    QCOMPARE(icon.getPixmap().size(), QSize(24, 12));
    QCOMPARE(shownPixel(icon, 5, 5), QColor(Qt::green));
    // The bottom right alignment moves the picture left and up by its full size, which puts that
    // corner on the icon's position.
    QCOMPARE(imageOf(icon)->offset(), QPointF(-24, -12));
    QCOMPARE(icon.getTextColor(), QColor(10, 20, 30));
}

void TestIconItem::labelPointSizeFromDescription()
{
    // Measures the label's width in pixels by comparing renderings without and with the icon. Each
    // call builds its own view, so the two sizes cannot affect each other. It returns -1 if the
    // window does not appear, because QVERIFY cannot be used in a lambda that returns a value.
    auto inkWidth = [](int pointSize) {
        IconView v;
        if (!QTest::qWaitForWindowExposed(&v.view, Deadline::generousMs))
            return -1;
        CommonIcon description(nullptr);
        description.setAlignment(CommonIcon::eTopLeft);
        description.setTextColor(Qt::yellow);
        description.setTextPointSize(pointSize);
        const QImage before = v.render();
        auto* icon = new IconItem(&description);
        icon->setText(QStringLiteral("Kourou"));
        // Pixel (10, 10) in the view, so the 16-pixel picture ends before column 26 and the scan
        // from column 30 meets label ink only.
        icon->setPos(0.1, 0.1);
        v.scene.addItem(icon);
        const QImage image = v.render();
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 30; x < image.width(); ++x) // beyond the 16-pixel default image
                if (image.pixelColor(x, y) != before.pixelColor(x, y)) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
        // Negative if no pixel differed, since left then still holds the image width and right is
        // -1. The check for a width above 0 catches this.
        return right - left;
    };
    const int small = inkWidth(7);
    const int large = inkWidth(21);
    // The point size triples, but only more than double the width is asked for, because fonts do
    // not scale exactly and the first columns of the label are not scanned.
    QVERIFY2(small > 0 && large > 2 * small, qPrintable(QStringLiteral("%1 %2").arg(small).arg(large)));
}

void TestIconItem::withoutIconDescription()
{
    IconItem icon(nullptr);
    QVERIFY(icon.getPixmap().isNull());
    QCOMPARE(imageOf(icon)->offset(), QPointF(0, 0));
}

// Picking, selection and the context menu read any item's full name this way.
void TestIconItem::fullNameOfAnItem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("name");
    QTest::newRow("icon with a name") << "text" << true << "Sun|Earth|Paris";
    QTest::newRow("icon with an empty name") << "empty text" << true << "";
    QTest::newRow("icon with a source") << "source" << true << "Sun|Earth|Moon";
    QTest::newRow("icon with a source giving nothing") << "empty source" << true << "";
    QTest::newRow("icon without name") << "none" << false << "";
    QTest::newRow("other item with data 0") << "other" << true << "Sun|Earth|Kourou";
    QTest::newRow("other item without") << "other none" << false << "";
}

// Sets up the item as kind says, then reads its name through the static functions that accept any
// graphics item. The kinds "none" and "other none" match no branch and leave the item as
// constructed.
void TestIconItem::fullNameOfAnItem()
{
    QFETCH(QString, kind);
    QFETCH(bool, named);
    QFETCH(QString, name);
    IconItem icon(nullptr);
    QGraphicsRectItem other;
    QGraphicsItem* item = &icon;
    if (kind == "text")
        icon.setFullName(name);
    else if (kind == "empty text")
        icon.setFullName(QString(""));
    else if (kind == "source" || kind == "empty source")
        icon.setFullNameSource([name] { return name; });
    else if (kind.startsWith("other")) {
        item = &other;
        if (kind == "other")
            other.setData(0, name);
    }
    // A text no row expects. As found must equal name in each row, hasFullName has to overwrite it
    // even when it returns false.
    QString found = QStringLiteral("left as it was");
    QCOMPARE(IconItem::hasFullName(item, &found), named);
    QCOMPARE(found, name);
    QCOMPARE(IconItem::fullNameOf(item), name);
    // A null item is allowed and yields an empty name.
    QCOMPARE(IconItem::fullNameOf(nullptr), QString());
}

// A source is asked at each read, so that a holder renamed since is seen.
void TestIconItem::fullNameAskedWhenRead()
{
    IconItem icon(nullptr);
    QString holder = QStringLiteral("Sun|Earth");
    int asked = 0;
    // Captures by reference, so the later change to holder reaches the source and each call is
    // counted.
    icon.setFullNameSource([&] {
        ++asked;
        return holder + QStringLiteral("|Moon");
    });
    // Setting a source does not call it yet.
    QCOMPARE(asked, 0);
    QCOMPARE(icon.getFullName(), QStringLiteral("Sun|Earth|Moon"));
    holder = QStringLiteral("Sun|Terra");
    QCOMPARE(icon.getFullName(), QStringLiteral("Sun|Terra|Moon"));
    // One call for each read shows that the name is not cached.
    QCOMPARE(asked, 2);
}

void TestIconItem::namesAndLabel()
{
    IconItem icon(nullptr);
    icon.setFullName(QStringLiteral("Sun|Earth|Paris"));
    QCOMPARE(icon.getFullName(), QStringLiteral("Sun|Earth|Paris"));
    // A name set directly is also found under data key 0, the same key that is read for other
    // items.
    QCOMPARE(icon.data(0).toString(), QStringLiteral("Sun|Earth|Paris"));
    // The icon's label is shown as given, not split.
    icon.setText(QStringLiteral("Earth|Paris"));
    QCOMPARE(icon.getText(), QStringLiteral("Earth|Paris"));
    icon.setTextColor(Qt::magenta);
    QCOMPARE(icon.getTextColor(), QColor(Qt::magenta));
    QCOMPARE(labelOf(icon)->getColor(), QColor(Qt::magenta));
    icon.setTextVisible(false);
    QVERIFY(!labelOf(icon)->isVisible());
    icon.setTextVisible(true);
    QVERIFY(labelOf(icon)->isVisible());
    icon.setIconToolTip(QStringLiteral("<b>Paris</b>"));
    // The tooltip goes to the picture child and not to the icon, which has no contents of its own
    // to point at.
    QCOMPARE(imageOf(icon)->toolTip(), QStringLiteral("<b>Paris</b>"));
}

// The codes number a grid of three by three row by row: code % 3 is the column and code / 3 the
// row. The offset is minus half the width per column and minus half the height per row. Code 5 is
// column 2, row 1, so a 20 by 10 picture moves by (-20, -5).
void TestIconItem::anchor_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("code");
    QTest::addColumn<QPointF>("offset");
    QTest::newRow("0 top left") << 20 << 10 << 0 << QPointF(0, 0);
    QTest::newRow("1 top centre") << 20 << 10 << 1 << QPointF(-10, 0);
    QTest::newRow("2 top right") << 20 << 10 << 2 << QPointF(-20, 0);
    QTest::newRow("3 middle left") << 20 << 10 << 3 << QPointF(0, -5);
    QTest::newRow("4 centre") << 20 << 10 << 4 << QPointF(-10, -5);
    QTest::newRow("5 middle right") << 20 << 10 << 5 << QPointF(-20, -5);
    QTest::newRow("6 bottom left") << 20 << 10 << 6 << QPointF(0, -10);
    QTest::newRow("7 bottom centre") << 20 << 10 << 7 << QPointF(-10, -10);
    QTest::newRow("8 bottom right") << 20 << 10 << 8 << QPointF(-20, -10);
    // Codes outside 0 to 8 fall back to the top left.
    QTest::newRow("9 is top left") << 20 << 10 << 9 << QPointF(0, 0);
    QTest::newRow("negative is top left") << 20 << 10 << -1 << QPointF(0, 0);
    // Halves must survive, so the division has to be done in floating point: 15 by 7 gives -7.5
    // and -3.5.
    QTest::newRow("odd size centre keeps the halves") << 15 << 7 << 4 << QPointF(-7.5, -3.5);
    QTest::newRow("odd size bottom centre") << 15 << 7 << 7 << QPointF(-7.5, -7);
}

void TestIconItem::anchor()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, code);
    QFETCH(QPointF, offset);
    IconItem icon(nullptr);
    icon.setImage(plainImage(width, height, Qt::red));
    // The offset is worked out here from the picture's size at this moment, so the image has to be
    // set first.
    icon.setPixmapAnchor(code);
    QCOMPARE(imageOf(icon)->offset(), offset);

    // A later image of another size keeps the offset.
    icon.setImage(plainImage(40, 40, Qt::blue));
    QCOMPARE(imageOf(icon)->offset(), offset);
}

void TestIconItem::anchorPicture_data()
{
    // Where the 20 by 10 image lies around its anchor, in view pixels.
    QTest::addColumn<int>("code");
    QTest::addColumn<QRect>("drawn");
    // The rectangles are the anchor's pixel (100, 50) plus the offset: for the centre, (-10, -5)
    // leads to (90, 45).
    QTest::newRow("top left") << 0 << QRect(100, 50, 20, 10);
    QTest::newRow("centre") << 4 << QRect(90, 45, 20, 10);
    QTest::newRow("bottom right") << 8 << QRect(80, 40, 20, 10);
}

void TestIconItem::anchorPicture()
{
    QFETCH(int, code);
    QFETCH(QRect, drawn);
    IconView v;
    QVERIFY(QTest::qWaitForWindowExposed(&v.view, Deadline::generousMs));
    // Confirms the scale the expected rectangles are based on, so a wrong view setup fails here
    // and not in the pixel loop.
    QCOMPARE(v.view.mapFromScene(QPointF(1.0, 0.5)), QPoint(100, 50));
    const QImage before = v.render();
    auto* icon = new IconItem(nullptr);
    icon->setImage(plainImage(20, 10, Qt::red));
    icon->setPixmapAnchor(code);
    icon->setPos(1.0, 0.5);
    // The scene takes ownership of the icon, which is why no test deletes it.
    v.scene.addItem(icon);

    const QImage image = v.render();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Inside the rectangle each pixel must be red, outside it must be unchanged. This
            // catches a picture that is shifted, scaled or drawn with soft edges.
            const QColor expected = drawn.contains(x, y) ? QColor(Qt::red) : before.pixelColor(x, y);
            QVERIFY2(image.pixelColor(x, y) == expected, qPrintable(QStringLiteral("%1 %2").arg(x).arg(y)));
        }
    }
}

void TestIconItem::labelBesideTheImage()
{
    IconView v;
    QVERIFY(QTest::qWaitForWindowExposed(&v.view, Deadline::generousMs));
    auto* icon = new IconItem(nullptr);
    // A transparent picture leaves no trace in the rendering, so every changed pixel belongs to
    // the label.
    icon->setImage(plainImage(16, 16, Qt::transparent));
    icon->setText(QStringLiteral("Paris"));
    icon->setTextColor(Qt::yellow);
    icon->setPos(0.5, 0.2);
    const QImage before = v.render();
    v.scene.addItem(icon);

    // The label starts just beyond the image: no ink over the image's columns.
    auto inkColumns = [&] {
        const QImage image = v.render();
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != before.pixelColor(x, y)) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
        return qMakePair(left, right);
    };
    const auto narrow = inkColumns();
    QVERIFY(narrow.second > 0);
    // The icon stands at column 50 and its picture is 16 wide, so ink may begin from column 65 to
    // 69. The slack allows for smoothed glyph edges and the space before the first letter.
    QVERIFY2(narrow.first >= 50 + 16 - 1, qPrintable(QString::number(narrow.first)));
    QVERIFY(narrow.first <= 50 + 16 + 3);

    // The margin follows a wider image.
    icon->setImage(plainImage(40, 16, Qt::transparent));
    v.view.viewport()->update();
    const auto wide = inkColumns();
    // With a picture 40 wide the label has to begin at column 89 or later; a margin kept from the
    // old picture would leave it near 66.
    QVERIFY2(wide.first >= 50 + 40 - 1, qPrintable(QString::number(wide.first)));
}

void TestIconItem::wholeImageRectangleIsHit()
{
    IconView v;
    QImage picture = plainImage(20, 20, Qt::transparent);
    // A single opaque pixel far from the corner tested: a shape made from the picture's mask would
    // miss that corner.
    picture.setPixelColor(10, 10, Qt::red);
    auto* icon = new IconItem(nullptr);
    icon->setImage(picture);
    icon->setPos(1.0, 0.5);
    v.scene.addItem(icon);

    // A transparent corner of the image, 2 pixels in.
    const QPointF corner = v.view.mapToScene(QPoint(102, 52));
    // The view's transform has to be passed in, because an item that ignores transformations has a
    // size in scene units only relative to a view.
    const QList<QGraphicsItem*> hit =
        v.scene.items(corner, Qt::IntersectsItemShape, Qt::DescendingOrder, v.view.viewportTransform());
    QVERIFY(hit.contains(imageOf(*icon)));
}

// Highlighting replaces each colour channel by 255 minus its value and keeps the alpha, so (10,
// 20, 30) becomes (245, 235, 225) and a transparent pixel stays transparent. Switching it off must
// bring back the exact original colours.
void TestIconItem::highlight()
{
    IconItem icon(nullptr);
    QImage picture = plainImage(4, 4, QColor(10, 20, 30));
    picture.setPixelColor(1, 1, QColor(200, 100, 50, 255));
    picture.setPixelColor(2, 2, QColor(0, 0, 0, 0));
    icon.setImage(picture);

    icon.setHighlighted(true);
    QCOMPARE(shownPixel(icon, 0, 0), QColor(245, 235, 225));
    QCOMPARE(shownPixel(icon, 1, 1), QColor(55, 155, 205));
    QCOMPARE(shownPixel(icon, 2, 2).alpha(), 0);
    // The pixmap as loaded, not its inverted copy.
    QCOMPARE(icon.getPixmap().toImage().pixelColor(0, 0), QColor(10, 20, 30));

    // Highlighting twice does not invert back.
    icon.setHighlighted(true);
    QCOMPARE(shownPixel(icon, 0, 0), QColor(245, 235, 225));

    icon.setHighlighted(false);
    QCOMPARE(shownPixel(icon, 0, 0), QColor(10, 20, 30));
    QCOMPARE(shownPixel(icon, 1, 1), QColor(200, 100, 50));
    icon.setHighlighted(false);
    QCOMPARE(shownPixel(icon, 0, 0), QColor(10, 20, 30));
}

// Highlighting an icon without a picture must not create one, and must leave nothing behind that
// would invert a picture set later.
void TestIconItem::highlightNullImage()
{
    IconItem icon(nullptr);
    icon.setHighlighted(true);
    QVERIFY(imageOf(icon)->pixmap().isNull());
    icon.setHighlighted(false);
    QVERIFY(imageOf(icon)->pixmap().isNull());
    // A real image set afterwards is shown as it is.
    icon.setImage(plainImage(2, 2, Qt::red));
    QCOMPARE(shownPixel(icon, 0, 0), QColor(Qt::red));
}

// The highlight belongs to the icon and not to one picture: a blue image set meanwhile appears at
// once as its inverse, yellow. Switching off then has to show the new image, not the red one from
// before the change.
void TestIconItem::newImageWhileHighlighted()
{
    IconItem icon(nullptr);
    icon.setImage(plainImage(4, 4, Qt::red));
    icon.setHighlighted(true);
    icon.setImage(plainImage(6, 6, Qt::blue));
    QCOMPARE(shownPixel(icon, 0, 0), QColor(Qt::yellow));
    QCOMPARE(icon.getPixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
    icon.setHighlighted(false);
    QCOMPARE(shownPixel(icon, 0, 0), QColor(Qt::blue));
    QCOMPARE(icon.getPixmap().size(), QSize(6, 6));
}

void TestIconItem::tooltipRequestedBeforeItIsRead()
{
    IconView v;
    QVERIFY(QTest::qWaitForWindowExposed(&v.view, Deadline::generousMs));
    auto* icon = new IconItem(nullptr);
    icon->setImage(plainImage(20, 20, Qt::red));
    icon->setPixmapAnchor(4);
    icon->setPos(1.0, 0.5);
    // Would be shown if the scene read the tooltip before emitting the request.
    icon->setIconToolTip(QStringLiteral("stale"));
    v.scene.addItem(icon);
    int requests = 0;
    // The slot runs directly during the emit, so its new text is in place when the scene goes on
    // to read it. The number in the text tells which request it came from.
    QObject::connect(icon, &IconItem::sigUpdateTooltipRequested, [&] {
        ++requests;
        icon->setIconToolTip(QStringLiteral("<b>fresh %1</b>").arg(requests));
    });

    // Sends the event a resting mouse would cause. sendEvent returns only after it has been
    // handled, so the results can be checked straight away.
    auto ask = [&](const QPoint& at) {
        QHelpEvent help(QEvent::ToolTip, at, v.view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(v.view.viewport(), &help);
    };
    // The 20 by 20 picture is centred on (100, 50), so it covers columns 90 to 109 and rows 40 to
    // 59. Both this point and (105, 55) hit it.
    ask(QPoint(100, 50));
    QCOMPARE(requests, 1);
    QCOMPARE(v.scene.shown, QStringLiteral("<b>fresh 1</b>"));
    ask(QPoint(105, 55));
    QCOMPARE(requests, 2);
    QCOMPARE(v.scene.shown, QStringLiteral("<b>fresh 2</b>"));

    // Away from the icon: no request, and the tooltip is hidden.
    ask(QPoint(10, 10));
    QCOMPARE(requests, 2);
    // The recorded text changes only through showToolTip, so finding it empty shows that the scene
    // made a call with an empty text.
    QVERIFY(v.scene.shown.isEmpty());
}

// Provides the QApplication that the widgets and pixmaps need before any test runs.
QTEST_MAIN(TestIconItem)
#include "tst_IconItem.moc"
