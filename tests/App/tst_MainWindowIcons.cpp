// The pictures of the main window's actions, with the compiled-in resources linked as in the
// program: every action shows its picture from resources/icons, the clear-swaths action none.

#include "App/MainWindow.h"
#include "ProjectFile.h"
#include "ShellSettings.h"

#include <QAction>
#include <QImage>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using Orbiscan::App::MainWindow;

// Compares what the main window shows on its tool bar with the picture files in the source tree.
// initTestCase() sets up the directory and the port once, and each test then builds a window of
// its own and passes it through start() before reading toolBar_. icons() looks up one action per
// data row and compares pixels. everyActionButOneHasAPicture() goes over the whole tool bar, so an
// action missing from the rows is still noticed when it has no picture.
class TestMainWindowIcons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void icons_data();
    void icons();
    void everyActionButOneHasAPicture();

private:
    void start(MainWindow& window);

    QTemporaryDir dir_;
    int closedPort_ = 0;
};

void TestMainWindowIcons::initTestCase()
{
    QVERIFY(dir_.isValid());
    closedPort_ = closedLocalPort();
    QVERIFY(closedPort_ > 0);
}

void TestMainWindowIcons::start(MainWindow& window)
{
    QCOMPARE(window.startUp(shellSettings(QDir(dir_.path()), closedPort_)), 0);
}

void TestMainWindowIcons::icons_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");
    QTest::newRow("normal") << "Normal Mode"
                            << "cursor";
    QTest::newRow("points") << "Create Points"
                            << "mapEditing";
    QTest::newRow("single") << "Single Measure"
                            << "singleMeasure";
    QTest::newRow("chained") << "Chained Measures"
                             << "multiMeasures";
    QTest::newRow("central") << "Central Measures"
                             << "centralMeasure";
    QTest::newRow("clear measures") << "Clear Measures"
                                    << "removeMeasures";
    // The ampersand belongs to the text: QAction::text() returns it with the shortcut mark, and
    // icons() compares the whole string.
    QTest::newRow("zoom fit") << "Zoom &Fit"
                              << "zoomFit";
    QTest::newRow("zoom in") << "Zoom &In"
                             << "zoomIn";
    QTest::newRow("zoom out") << "Zoom &Out"
                              << "zoomOut";
    QTest::newRow("satellites") << "Toggle &Satellite Visibility"
                                << "defaultSatellite";
    QTest::newRow("stations") << "Toggle &Ground Station Visibility"
                              << "groundStation";
    QTest::newRow("tool bar") << "Show toolbar"
                              << "toolBar";
    QTest::newRow("close") << "Close Window"
                           << "close";
}

void TestMainWindowIcons::icons()
{
    QFETCH(QString, text);
    QFETCH(QString, file);
    MainWindow window;
    start(window);
    QAction* found = nullptr;
    for (QAction* action : window.toolBar_->actions())
        if (action->text() == text)
            found = action;
    QVERIFY(found);
    // The picture shown is the one drawn for this action, at its own size (compared as the
    // screen keeps it, premultiplied).
    const QImage expected(QStringLiteral(ORBISCAN_SOURCE_DIR "/resources/icons/%1.png").arg(file));
    // The expected picture is read from the source tree, not from the resources. A missing file
    // gives a null image, whose size could not be used for the request below.
    QVERIFY(!expected.isNull());
    const QImage shown = found->icon().pixmap(expected.size()).toImage();
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
             expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestMainWindowIcons::everyActionButOneHasAPicture()
{
    MainWindow window;
    start(window);
    QStringList without;
    // Separators are actions too and have no picture, so they are left out of the list.
    for (QAction* action : window.toolBar_->actions())
        if (!action->isSeparator() && action->icon().pixmap(QSize(16, 16)).isNull())
            without << action->text();
    // Comparing the whole list, not its length, makes a failure name the action that lost its
    // picture.
    QCOMPARE(without, QStringList{QStringLiteral("Clear All Sensor &Swath")});
    QVERIFY(!QFile::exists(QStringLiteral(":/image/clear")));
    // This path must exist, which shows that the resources are linked in. Without it, the check
    // above would also pass in a program with no resources at all.
    QVERIFY(QFile::exists(QStringLiteral(":/resources/cursor")));
}

QTEST_MAIN(TestMainWindowIcons)
#include "tst_MainWindowIcons.moc"
