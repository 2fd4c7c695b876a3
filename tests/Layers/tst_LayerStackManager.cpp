/*
 * Exercises the layer stack and the exceptions it throws, using small layers that hold just a name
 * and a render-mode number. Most tests come in pairs: a _data function fills a table, and the
 * function of the same name runs once for each row. Each run builds its own LayerStackManager,
 * mostly through fill(), performs an operation, and compares the resulting order through order().
 * Layers are heap objects whose ownership passes to the stack on a successful addLayer, so the
 * tests also check who has to delete them.
 */
#include "Layers/DuplicateLayerException.h"
#include "Layers/GraphicLayer.h"
#include "Layers/InvalidTileMapException.h"
#include "Layers/LayerNotFoundException.h"
#include "Layers/LayerStackManager.h"
#include "Layers/UnknownLayerTypeException.h"

#include <QPointer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Orbiscan::Layers;

namespace {

// A layer that only knows its name and its render modes.
class NamedLayer : public GraphicLayer
{
public:
    NamedLayer(const QString& name, int renderModes)
        : name_(name)
        , renderModes_(renderModes)
    {
    }
    QString getName() const override { return name_; }
    void setVisible(bool) override {}
    void setEnabled(bool) override {}
    void setOpacity(double) override {}
    // The stack reads this number to decide whether getBackgroundLayers lists the layer.
    int getRenderModes() const override { return renderModes_; }
    void paintBackground(QPainter*, const QRectF&, const QPointF&) override {}
    void addToScene(QGraphicsScene*) override {}

private:
    QString name_;
    int renderModes_;
};

// Compared exactly in every row of unknownNames. The text names layerIndex, so getLayer, takeLayer
// and both moves are expected to report an unknown name from that shared lookup and not with a
// message of their own.
const QString notFoundText =
    QStringLiteral("Layer not found at int Orbiscan::Layers::LayerStackManager::layerIndex(const QString&)");

QStringList namesOf(const QList<GraphicLayer*>& layers)
{
    QStringList names;
    for (GraphicLayer* layer : layers) {
        names << layer->getName();
    }
    return names;
}

// The stack's order, read through the one operation that lists layers: all test layers paint
// in the background.
QStringList order(LayerStackManager& stack)
{
    return namesOf(stack.getBackgroundLayers());
}

// Mode 3 is what makes the layers visible to order(); with mode 2 they would be in the stack but
// missing from its listing. The names must differ from each other, because addLayer throws on a
// repeated one.
void fill(LayerStackManager& stack, const QStringList& names)
{
    for (const QString& name : names) {
        stack.addLayer(new NamedLayer(name, 3));
    }
}

} // namespace

using Thrower = std::function<void(const QString&)>;
using StackOperation = std::function<void(LayerStackManager&)>;
// QTest carries column values through Qt's meta-type system, which doesn't know std::function
// types unless they are declared to it. Without this, addColumn and QFETCH would not compile for
// these two.
Q_DECLARE_METATYPE(Thrower)
Q_DECLARE_METATYPE(StackOperation)

class TestLayerStackManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exceptions_data();
    void exceptions();
    void addLayer_data();
    void addLayer();
    void unknownNames_data();
    void unknownNames();
    void moves_data();
    void moves();
    void backgroundLayers_data();
    void backgroundLayers();
    void ownership();
};

// Each throw sits in a lambda so that the table can hold the concrete class to throw, while the
// test body handles all rows through the common base.
void TestLayerStackManager::exceptions_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<Thrower>("thrower");
    QTest::newRow("layer not found") << "LayerNotFoundException"
                                     << Thrower([](const QString& t) { throw LayerNotFoundException(t); });
    QTest::newRow("duplicate layer") << "DuplicateLayerException"
                                     << Thrower([](const QString& t) { throw DuplicateLayerException(t); });
    QTest::newRow("invalid tile map") << "InvalidTileMapException"
                                      << Thrower([](const QString& t) { throw InvalidTileMapException(t); });
    QTest::newRow("unknown layer type") << "UnknownLayerTypeException"
                                        << Thrower([](const QString& t) { throw UnknownLayerTypeException(t); });
}

void TestLayerStackManager::exceptions()
{
    QFETCH(QString, className);
    QFETCH(Thrower, thrower);
    // The quotes inside the text check that it comes back unchanged, without escaping.
    const QString text = QStringLiteral("message \"with\" quotes");
    try {
        thrower(text);
        QFAIL("nothing thrown");
    } catch (const MyException& e) {
        QCOMPARE(QString::fromLatin1(e.what()), className);
        QCOMPARE(e.getText(), text);
        // Crossing a future (clone, raise) keeps the text but not the class.
        std::unique_ptr<MyException> copy(e.clone());
        QCOMPARE(copy->getText(), text);
        // On the clone what() gives the text, whereas on the exception first caught it gave the
        // class name.
        QCOMPARE(QString::fromUtf8(copy->what()), text);
        // The handler for the subclass has to stand before the one for MyException, which would
        // otherwise catch both and hide a raise that kept the class.
        try {
            copy->raise();
            QFAIL("raise threw nothing");
        } catch (const LayerNotFoundException&) {
            QFAIL("raised as the subclass");
        } catch (const MyException& raised) {
            QCOMPARE(raised.getText(), text);
        }
    }
}

// Names are compared exactly, so a change of case or a trailing blank makes a new name. A refusal
// must leave the order as it was.
void TestLayerStackManager::addLayer_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("added");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("into an empty stack") << QStringList() << "Earth" << false << QStringList{"Earth"};
    QTest::newRow("appended after the others") << QStringList{"A", "B"} << "C" << false << QStringList{"A", "B", "C"};
    QTest::newRow("same name refused") << QStringList{"A", "B"} << "A" << true << QStringList{"A", "B"};
    QTest::newRow("name differing in case accepted")
        << QStringList{"Earth"} << "earth" << false << QStringList{"Earth", "earth"};
    QTest::newRow("trailing blank is another name")
        << QStringList{"Grid"} << "Grid " << false << QStringList{"Grid", "Grid "};
}

void TestLayerStackManager::addLayer()
{
    QFETCH(QStringList, present);
    QFETCH(QString, added);
    QFETCH(bool, refused);
    QFETCH(QStringList, after);

    LayerStackManager stack;
    fill(stack, present);
    auto* layer = new NamedLayer(added, 3);
    // A QPointer turns null when its object is deleted, so it can tell afterwards whether a
    // refused layer is still alive.
    QPointer<GraphicLayer> guard(layer);
    bool thrown = false;
    try {
        stack.addLayer(layer);
    } catch (const DuplicateLayerException& e) {
        thrown = true;
        QCOMPARE(e.getText(), QStringLiteral("A layer named \"%1\" is alread present.").arg(added));
    }
    QCOMPARE(thrown, refused);
    QCOMPARE(order(stack), after);
    if (refused) {
        // The refused layer is still the caller's: the stack neither kept nor deleted it.
        QVERIFY(guard);
        delete layer;
    } else {
        // The stack hands back the very object it was given, and deletes it when it goes out of
        // scope here.
        QCOMPARE(stack.getLayer(added), layer);
    }
}

// The operations are stored as functions of a stack because the stack they act on is created
// later, in unknownNames(), once for each row.
void TestLayerStackManager::unknownNames_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<StackOperation>("operation");
    using Op = StackOperation;
    QTest::newRow("getLayer on an empty stack")
        << QStringList() << Op([](LayerStackManager& s) { s.getLayer("Earth"); });
    QTest::newRow("getLayer in other case")
        << QStringList{"Earth"} << Op([](LayerStackManager& s) { s.getLayer("EARTH"); });
    QTest::newRow("takeLayer") << QStringList{"A"} << Op([](LayerStackManager& s) { s.takeLayer("B"); });
    QTest::newRow("moveLayerUp") << QStringList{"A", "B"} << Op([](LayerStackManager& s) { s.moveLayerUp("C"); });
    QTest::newRow("moveLayerDown") << QStringList{"A", "B"} << Op([](LayerStackManager& s) { s.moveLayerDown("C"); });
    QTest::newRow("layerIndex") << QStringList{"A"} << Op([](LayerStackManager& s) { s.layerIndex(""); });
}

void TestLayerStackManager::unknownNames()
{
    QFETCH(QStringList, present);
    QFETCH(StackOperation, operation);
    LayerStackManager stack;
    fill(stack, present);
    try {
        operation(stack);
        QFAIL("nothing thrown");
    } catch (const LayerNotFoundException& e) {
        QCOMPARE(e.getText(), notFoundText);
        QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("LayerNotFoundException"));
    }
    // The exception must not leave a half-done change: the same layers remain in the same order.
    QCOMPARE(order(stack), present);
}

// Up means towards the end of the list, to a higher index: moving A up in A, B, C swaps it with B
// and gives B, A, C. At either end the move neither wraps round nor throws.
void TestLayerStackManager::moves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QStringList>("after");
    // Stack A, B, C in every row.
    QTest::newRow("up from the bottom") << "A" << true << QStringList{"B", "A", "C"};
    QTest::newRow("up from the middle") << "B" << true << QStringList{"A", "C", "B"};
    QTest::newRow("up on the last changes nothing") << "C" << true << QStringList{"A", "B", "C"};
    QTest::newRow("down from the top") << "C" << false << QStringList{"A", "C", "B"};
    QTest::newRow("down from the middle") << "B" << false << QStringList{"B", "A", "C"};
    QTest::newRow("down on the first changes nothing") << "A" << false << QStringList{"A", "B", "C"};
}

void TestLayerStackManager::moves()
{
    QFETCH(QString, name);
    QFETCH(bool, up);
    QFETCH(QStringList, after);
    LayerStackManager stack;
    fill(stack, {"A", "B", "C"});
    if (up) {
        stack.moveLayerUp(name);
    } else {
        stack.moveLayerDown(name);
    }
    QCOMPARE(order(stack), after);
    // The index must agree with the listing: after A moves up, the order is B, A, C and
    // layerIndex("A") is 1.
    QCOMPARE(stack.layerIndex(name), after.indexOf(name));
}

void TestLayerStackManager::backgroundLayers_data()
{
    QTest::addColumn<QList<int>>("renderModes");
    QTest::addColumn<QStringList>("expected");
    // Layers are named L0, L1, ... in stack order.
    QTest::newRow("empty stack") << QList<int>() << QStringList();
    QTest::newRow("texture layers paint in the background") << QList<int>{3, 3} << QStringList{"L0", "L1"};
    QTest::newRow("tile maps and grids do not") << QList<int>{2, 2} << QStringList();
    // The layers with the lowest bit set in their mode are listed: among 2, 3, 1, 2, 3 those are
    // at positions 1, 2 and 4.
    QTest::newRow("mixed, in stack order") << QList<int>{2, 3, 1, 2, 3} << QStringList{"L1", "L2", "L4"};
    QTest::newRow("no mode at all") << QList<int>{0} << QStringList();
}

// Numbering the names keeps them unique, as addLayer requires, and lets the expected list refer to
// positions.
void TestLayerStackManager::backgroundLayers()
{
    QFETCH(QList<int>, renderModes);
    QFETCH(QStringList, expected);
    LayerStackManager stack;
    for (int i = 0; i < renderModes.size(); ++i) {
        stack.addLayer(new NamedLayer(QStringLiteral("L%1").arg(i), renderModes.at(i)));
    }
    QCOMPARE(namesOf(stack.getBackgroundLayers()), expected);
}

void TestLayerStackManager::ownership()
{
    // Both pointers are declared outside the inner block so that they can be examined after the
    // stack is destroyed at its end.
    QPointer<GraphicLayer> kept;
    QPointer<GraphicLayer> taken;
    {
        LayerStackManager stack;
        kept = new NamedLayer("kept", 3);
        taken = new NamedLayer("taken", 2);
        stack.addLayer(kept);
        stack.addLayer(taken);
        // Adding null must be harmless: the calls after it still find their layer by name.
        stack.addLayer(nullptr);
        // takeLayer removes the layer and passes ownership back to the caller, which is why this
        // one outlives the stack and is deleted by the test, while the kept one is destroyed with
        // the stack.
        QCOMPARE(stack.takeLayer("taken"), taken.data());
        QVERIFY_EXCEPTION_THROWN(stack.getLayer("taken"), LayerNotFoundException);
    }
    QVERIFY(kept.isNull());
    QVERIFY(!taken.isNull());
    delete taken;
}

// No GUI application is needed, since the painting and scene methods of NamedLayer do nothing.
QTEST_GUILESS_MAIN(TestLayerStackManager)
#include "tst_LayerStackManager.moc"
