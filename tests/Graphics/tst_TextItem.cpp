#include "Deadline.h"
#include "Graphics/TextItem.h"

#include <MyException.h>

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

#include <memory>

using Orbiscan::Graphics::TextItem;

namespace {

const int viewWidth = 400;
const int viewHeight = 120;

// Ink of a rendered label: the columns and rows of every pixel that is not the white background.
struct Ink
{
    int left = -1;
    int right = -1;
    int top = -1;
    int bottom = -1;
    bool found() const { return left >= 0; }
};

Ink inkOf(const QImage& image)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == Qt::white)
                continue;
            if (!ink.found()) {
                ink.left = ink.right = x;
                ink.top = ink.bottom = y;
            }
            ink.left = qMin(ink.left, x);
            ink.right = qMax(ink.right, x);
            ink.top = qMin(ink.top, y);
            ink.bottom = qMax(ink.bottom, y);
        }
    }
    return ink;
}

// A view whose viewport shows the scene one to one: scene x is viewport x.
struct LabelView
{
    QGraphicsScene scene;
    QGraphicsView view;

    LabelView()
    {
        scene.setSceneRect(0, 0, viewWidth, viewHeight);
        scene.setBackgroundBrush(Qt::white);
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFixedSize(viewWidth, viewHeight);
        view.show();
    }

    QImage render() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

QFont labelFont(int pointSize)
{
    QFont font;
    font.setPointSize(pointSize);
    return font;
}

// A label drawn with QPainter::drawText at the place the label takes on the right.
class DrawTextLabel : public QGraphicsItem
{
public:
    DrawTextLabel(const QString& text, int pointSize, int margin)
        : text_(text)
        , font_(labelFont(pointSize))
        , margin_(margin)
    {
        setFlag(QGraphicsItem::ItemIgnoresTransformations);
    }

    QRectF boundingRect() const override { return QRectF(0, 0, 0, 0); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->setFont(font_);
        const QRect r = painter->fontMetrics().boundingRect(text_);
        painter->translate(margin_, r.height());
        painter->setPen(Qt::black);
        painter->drawText(0, 0, text_);
    }

private:
    QString text_;
    QFont font_;
    int margin_;
};

} // namespace

class TestTextItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneToOneView();
    void side_data();
    void side();
    void fontSizeDecidesSide();
    void changeAfterPaintShows_data();
    void paintsAsDrawText_data();
    void paintsAsDrawText();
    void changeAfterPaintShows();
    void fixedPixelSizeWhateverTheZoom();
    void invalidParentWidget();
    void paintWithoutWidgetBeforeAView();
    void viewGoneNextViewFound();
    void accessors();
};

void TestTextItem::oneToOneView()
{
    LabelView v;
    QVERIFY(QTest::qWaitForWindowExposed(&v.view, Deadline::generousMs));
    QCOMPARE(v.view.viewport()->width(), viewWidth);
    QCOMPARE(v.view.mapFromScene(QPointF(0, 0)), QPoint(0, 0));
    QCOMPARE(v.view.mapFromScene(QPointF(150, 30)), QPoint(150, 30));
}

void TestTextItem::side_data()
{
    // past: how many pixels the text's right end (plus margin) lies beyond the viewport's right edge
    // when drawn on the right; a negative value is the room left.
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("past");
    QTest::addColumn<bool>("onTheLeft");
    QTest::newRow("plenty of room, margin 0") << 0 << -200 << false;
    QTest::newRow("plenty of room, margin 12") << 12 << -200 << false;
    QTest::newRow("ends exactly at the border stays right") << 0 << 0 << false;
    QTest::newRow("ends exactly at the border with margin 7 stays right") << 7 << 0 << false;
    QTest::newRow("one pixel past the border goes left") << 0 << 1 << true;
    QTest::newRow("one pixel past the border with margin 7 goes left") << 7 << 1 << true;
    QTest::newRow("far past the border with margin 20 goes left") << 20 << 60 << true;
}

void TestTextItem::side()
{
    QFETCH(int, margin);
    QFETCH(int, past);
    QFETCH(bool, onTheLeft);

    LabelView v;
    QVERIFY(QTest::qWaitForWindowExposed(&v.view, Deadline::generousMs));
    const QString text = QStringLiteral("Paris");
    const QRect r = QFontMetrics(labelFont(14), v.view.viewport()).boundingRect(text);
    // The text's right end would be at anchor + r.right; the flip test adds the margin.
    const int anchorX = viewWidth - margin - r.right() + past;
    const int anchorY = 30;

    auto* label = new TextItem(text, Qt::black, 14, margin);
    label->setPos(anchorX, anchorY);
    v.scene.addItem(label);

    const Ink ink = inkOf(v.render());
    QVERIFY(ink.found());
    // The text hangs below the anchor's height.
    QVERIFY2(ink.top >= anchorY, qPrintable(QString::number(ink.top)));
    QVERIFY(ink.bottom <= anchorY + r.height() + 1);
    if (onTheLeft) {
        // Its right end stops at the margin before the anchor.
        QVERIFY2(ink.right <= anchorX - margin, qPrintable(QString::number(ink.right)));
        QVERIFY(ink.right >= anchorX - margin - 3);
    } else {
        QVERIFY2(ink.left >= anchorX + margin - 1, qPrintable(QString::number(ink.left)));
        QVERIFY(ink.left <= anchorX + margin + 3);
    }
}

void TestTextItem::fontSizeDecidesSide()
{
    LabelView v;
    QVERIFY(QTest::qWaitForWindowExposed(&v.view, Deadline::generousMs));
    const QString text = QStringLiteral("Kourou");
    const QRect small = QFontMetrics(labelFont(8), v.view.viewport()).boundingRect(text);
    const QRect large = QFontMetrics(labelFont(24), v.view.viewport()).boundingRect(text);
    QVERIFY(large.right() > small.right() + 10);
    // Room for the small text, not for the large one.
    const int anchorX = viewWidth - small.right() - 5;

    auto* label = new TextItem(text, Qt::black, 8, 0);
    label->setPos(anchorX, 10);
    v.scene.addItem(label);
    QVERIFY(inkOf(v.render()).left >= anchorX - 1);

    label->setPointSize(24);
    v.view.viewport()->update();
    QVERIFY(inkOf(v.render()).right <= anchorX);

    label->setFont(labelFont(8));
    v.view.viewport()->update();
    QVERIFY(inkOf(v.render()).left >= anchorX - 1);
}

void TestTextItem::changeAfterPaintShows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("throughSetFont");
    // Point size 14 is the first one: the font is left alone.
    QTest::newRow("longer text goes left") << QStringLiteral("Ouagadougou Airport") << 14 << false;
    QTest::newRow("shorter text stays right") << QStringLiteral("Io") << 14 << false;
    QTest::newRow("larger point size goes left") << QStringLiteral("Paris") << 24 << false;
    QTest::newRow("smaller font") << QStringLiteral("Paris") << 8 << true;
}

void TestTextItem::changeAfterPaintShows()
{
    QFETCH(QString, text);
    QFETCH(int, pointSize);
    QFETCH(bool, throughSetFont);

    LabelView v;
    QVERIFY(QTest::qWaitForWindowExposed(&v.view, Deadline::generousMs));
    // Room on the right for the first text, with 5 pixels to spare.
    const QString first = QStringLiteral("Paris");
    const int anchorX = viewWidth - QFontMetrics(labelFont(14), v.view.viewport()).boundingRect(first).right() - 5;
    const int anchorY = 10;
    auto* label = new TextItem(first, Qt::black, 14, 0);
    label->setPos(anchorX, anchorY);
    v.scene.addItem(label);
    QVERIFY(inkOf(v.render()).left >= anchorX - 1);

    label->setText(text);
    if (throughSetFont)
        label->setFont(labelFont(pointSize));
    else if (pointSize != 14)
        label->setPointSize(pointSize);
    v.view.viewport()->update();
    const Ink ink = inkOf(v.render());
    QVERIFY(ink.found());
    // Placed for the new text in the new font: on the side it fits, hanging by its height.
    const QRect r = QFontMetrics(labelFont(pointSize), v.view.viewport()).boundingRect(text);
    if (anchorX + r.right() > viewWidth) {
        QVERIFY2(ink.right <= anchorX && ink.right >= anchorX - 3, qPrintable(QString::number(ink.right)));
    } else {
        QVERIFY2(ink.left >= anchorX - 1 && ink.left <= anchorX + 3, qPrintable(QString::number(ink.left)));
        QVERIFY(ink.right >= anchorX + r.right() - 3);
    }
    // The baseline lies at the new height below the anchor; descenders reach below it.
    const int baseline = anchorY + r.height();
    QVERIFY2(ink.bottom >= baseline - 3 && ink.bottom <= baseline + r.bottom() + 1,
             qPrintable(QStringLiteral("%1 for baseline %2").arg(ink.bottom).arg(baseline)));
}

void TestTextItem::paintsAsDrawText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("margin");
    QTest::newRow("Paris 14") << QStringLiteral("Paris") << 14 << 0;
    QTest::newRow("satellite name 8, margin 16") << QStringLiteral("ISS (ZARYA)") << 8 << 16;
    QTest::newRow("accents 24") << QStringLiteral("\u00c9t\u00e9 \u00e0 No\u00ebl") << 24 << 3;
    QTest::newRow("markup shown as typed") << QStringLiteral("<b>Io</b>") << 12 << 0;
    QTest::newRow("odd size 11") << QStringLiteral("Kourou") << 11 << 5;
}

void TestTextItem::paintsAsDrawText()
{
    QFETCH(QString, text);
    QFETCH(int, pointSize);
    QFETCH(int, margin);

    LabelView v;
    QVERIFY(QTest::qWaitForWindowExposed(&v.view, Deadline::generousMs));
    const QPointF anchor(40.25, 30.5);
    auto* label = new TextItem(text, Qt::black, pointSize, margin);
    label->setPos(anchor);
    v.scene.addItem(label);
    const QImage got = v.render();

    // The same text drawn straight with the painter in the same view: its baseline one text height
    // below the anchor, at the margin on the right.
    delete label;
    auto* plain = new DrawTextLabel(text, pointSize, margin);
    plain->setPos(anchor);
    v.scene.addItem(plain);
    v.view.viewport()->update();
    const QImage want = v.render();
    QVERIFY(inkOf(want).found());
    QCOMPARE(got, want);
}

void TestTextItem::fixedPixelSizeWhateverTheZoom()
{
    LabelView v;
    QVERIFY(QTest::qWaitForWindowExposed(&v.view, Deadline::generousMs));
    auto* label = new TextItem(QStringLiteral("Toulouse"), Qt::blue, 12, 4);
    label->setPos(100, 40);
    v.scene.addItem(label);
    const Ink plain = inkOf(v.render());

    v.view.scale(3, 3);
    v.view.centerOn(label);
    const Ink zoomed = inkOf(v.render());
    QVERIFY(plain.found() && zoomed.found());
    QCOMPARE(zoomed.right - zoomed.left, plain.right - plain.left);
    QCOMPARE(zoomed.bottom - zoomed.top, plain.bottom - plain.top);
}

void TestTextItem::invalidParentWidget()
{
    TextItem label(QStringLiteral("Paris"), Qt::black, 10, 0);
    QWidget window;
    QWidget notAView(&window);
    QImage image(50, 50, QImage::Format_ARGB32);
    QPainter painter(&image);
    QStyleOptionGraphicsItem option;

    try {
        label.paint(&painter, &option, &notAView);
        QFAIL("a widget whose parent is not a graphics view was accepted");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QStringLiteral("Invalid parent widget in virtual void Orbiscan::Graphics::TextItem::"
                                             "paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)"));
    }
    // The view stays unknown: the next paint looks again, and fails again.
    QVERIFY_EXCEPTION_THROWN(label.paint(&painter, &option, &notAView), MyException);

    // A widget without any parent is not a view's viewport either.
    QWidget orphan;
    QVERIFY_EXCEPTION_THROWN(label.paint(&painter, &option, &orphan), MyException);
}

void TestTextItem::paintWithoutWidgetBeforeAView()
{
    TextItem label(QStringLiteral("Paris"), Qt::black, 10, 0);
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        label.paint(&painter, &option, nullptr);
    }
    QVERIFY(!inkOf(image).found());
}

void TestTextItem::viewGoneNextViewFound()
{
    // Screenshots and tests show a scene in more than one view, one after the other.
    QGraphicsScene scene;
    scene.setSceneRect(0, 0, viewWidth, viewHeight);
    scene.setBackgroundBrush(Qt::white);
    auto* label = new TextItem(QStringLiteral("Paris"), Qt::black, 14, 0);
    const QPointF anchor(300, 30);
    label->setPos(anchor);
    scene.addItem(label);

    auto first = std::make_unique<QGraphicsView>(&scene);
    first->setFrameShape(QFrame::NoFrame);
    first->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    first->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    first->setFixedSize(viewWidth, viewHeight);
    first->show();
    QVERIFY(QTest::qWaitForWindowExposed(first.get(), Deadline::generousMs));
    QVERIFY(inkOf(first->grab().toImage().convertToFormat(QImage::Format_RGB32)).found());
    first.reset();

    // Rendered without a widget once the view is gone: no view to measure against, no text.
    QImage offView(viewWidth, viewHeight, QImage::Format_RGB32);
    offView.fill(Qt::white);
    {
        QPainter painter(&offView);
        scene.render(&painter);
    }
    QVERIFY(!inkOf(offView).found());

    // A narrower view scrolled to the anchor: the label is measured in it and stays on the right.
    QGraphicsView second(&scene);
    second.setFrameShape(QFrame::NoFrame);
    second.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    second.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    second.setFixedSize(viewWidth / 2, viewHeight);
    second.centerOn(anchor);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second, Deadline::generousMs));
    const QPoint inView = second.mapFromScene(anchor);
    const QRect r = QFontMetrics(labelFont(14), second.viewport()).boundingRect(label->getText());
    QVERIFY(inView.x() + r.right() < viewWidth / 2);
    const Ink ink = inkOf(second.grab().toImage().convertToFormat(QImage::Format_RGB32));
    QVERIFY(ink.found());
    QVERIFY2(ink.left >= inView.x() - 1 && ink.left <= inView.x() + 3, qPrintable(QString::number(ink.left)));
}

void TestTextItem::accessors()
{
    TextItem empty;
    QVERIFY(empty.getText().isEmpty());
    QVERIFY(!empty.getColor().isValid());
    QVERIFY(empty.flags() & QGraphicsItem::ItemIgnoresTransformations);
    QCOMPARE(empty.boundingRect(), QRectF(0, 0, 0, 0));

    TextItem label(QStringLiteral("Paris"), Qt::red, 10, 3);
    QVERIFY(label.flags() & QGraphicsItem::ItemIgnoresTransformations);
    QCOMPARE(label.getText(), QStringLiteral("Paris"));
    QCOMPARE(label.getColor(), QColor(Qt::red));
    label.setText(QStringLiteral("Lyon"));
    label.setColor(Qt::green);
    QCOMPARE(label.getText(), QStringLiteral("Lyon"));
    QCOMPARE(label.getColor(), QColor(Qt::green));
}

QTEST_MAIN(TestTextItem)
#include "tst_TextItem.moc"
