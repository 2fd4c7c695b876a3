// The main window's screenshots on a HiDPI screen (the framework's scale factor 2, as a 5K
// screen has it): written at the view's full device resolution, the bound counted in device
// pixels, and the broker's synchronisation answered once the files asked for before are whole.

#include "App/CommandLine.h"
#include "App/MainWindow.h"
#include "App/Orbiscan.h"
#include "App/WorldView.h"
#include "BrokerProcess.h"
#include "MessageLog.h"
#include "ScreenshotWaits.h"
#include "ShellSettings.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Orbiscan::App::MainWindow;

class TestMainWindowHiDpi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void viewAtFullDeviceResolution();
    void boundInDevicePixels_data();
    void boundInDevicePixels();
    void synchronisationWaitsForTheFiles();
    void endWhileWriting();

private:
    QTemporaryDir dir_;
    int closedPort_ = 0;
};

void TestMainWindowHiDpi::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kartovian"));
    QVERIFY(dir_.isValid());
    closedPort_ = closedLocalPort();
    QVERIFY(closedPort_ > 0);
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void TestMainWindowHiDpi::viewAtFullDeviceResolution()
{
    MainWindow window;
    QVERIFY(window.startUp(shellSettings(QDir(dir_.path()), closedPort_)) == 0);
    window.resize(800, 600);
    window.show();
    // Active: the view's frame is drawn in the active window's colours from then on.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.worldView_->devicePixelRatioF(), 2.0);
    const QString path = dir_.filePath(QStringLiteral("ratio-2.png"));
    MessageLog log;
    window.slotTakeScreenshot(path);
    QVERIFY(screenshotsWritten(window));
    QCOMPARE(warningsBesidesTheBroker(log), QStringList());
    const QImage image(path, "PNG");
    QCOMPARE(image.size(), window.worldView_->size() * 2);
    // Pixel for pixel what the view paints, found as what two renders over different colours
    // agree on; the device pixels its frame leaves unpainted hold the view's background colour,
    // not whatever memory held before.
    const auto rendered = [&window](const QColor& under) {
        QImage picture(window.worldView_->size() * 2, QImage::Format_RGB32);
        picture.setDevicePixelRatio(2.0);
        picture.fill(under);
        window.worldView_->QWidget::render(&picture);
        return picture;
    };
    const QImage overMagenta = rendered(Qt::magenta);
    const QImage overCyan = rendered(Qt::cyan);
    const QRgb background = window.worldView_->palette().color(window.worldView_->backgroundRole()).rgb();
    const QImage written = image.convertToFormat(QImage::Format_RGB32);
    int painted = 0;
    int wrong = 0;
    for (int y = 0; y < written.height(); ++y) {
        for (int x = 0; x < written.width(); ++x) {
            const QRgb shown = overMagenta.pixel(x, y);
            const bool paintedHere = shown == overCyan.pixel(x, y);
            painted += paintedHere ? 1 : 0;
            if (written.pixel(x, y) != (paintedHere ? shown : background))
                ++wrong;
        }
    }
    QVERIFY(painted > written.width() * written.height() / 2);
    QCOMPARE(wrong, 0);
}

void TestMainWindowHiDpi::boundInDevicePixels_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<bool>("written");
    // The view of a window maximised on a 5K screen (5120 x 2880 device pixels).
    QTest::newRow("a 5K screen's window") << QSize(2552, 1409) << true;
    QTest::newRow("an 8K screen") << QSize(3840, 2160) << true;
    QTest::newRow("past an 8K screen") << QSize(3841, 2160) << false;
}

// The bound is 7680 x 4320 device pixels, whatever the scale: a view of 3840 x 2160 at ratio 2.
void TestMainWindowHiDpi::boundInDevicePixels()
{
    QFETCH(QSize, view);
    QFETCH(bool, written);
    const QString path = dir_.filePath(QStringLiteral("bound.png"));
    QFile::remove(path);
    MainWindow window;
    QVERIFY(window.startUp(shellSettings(QDir(dir_.path()), closedPort_)) == 0);
    // Fixed: the window's layout would give it its own size back before the grab.
    window.worldView_->setFixedSize(view);
    MessageLog log;
    window.slotTakeScreenshot(path);
    QVERIFY(screenshotsWritten(window));
    if (written) {
        QCOMPARE(warningsBesidesTheBroker(log), QStringList());
        QCOMPARE(QImageReader(path).size(), view * 2);
        QVERIFY(!QImage(path).isNull());
        return;
    }
    QCOMPARE(warningsBesidesTheBroker(log),
             QStringList{QStringLiteral("Error creating screenshot: %1 (the view is 7682 x 4320 px, more than "
                                        "33177600 px in all)")
                             .arg(path)});
    QVERIFY(!QFile::exists(path));
}

// Four screenshots of a window maximised on a 5K screen, then a synchronisation and a saved
// state, as the broker sends them: the answer comes once the four files are whole, and the
// saved state's lines, handled meanwhile, come after it.
void TestMainWindowHiDpi::synchronisationWaitsForTheFiles()
{
    BrokerProcess broker;
    QVERIFY(broker.start({QStringLiteral("--keep"), QStringLiteral("--ratio"), QStringLiteral("0"),
                          QStringLiteral("--period"), QStringLiteral("0")}));
    MainWindow window;
    QVERIFY(window.startUp(shellSettings(QDir(dir_.path()), broker.port())) == 0);
    window.show();
    window.slotSetWindowGeometry(QRect(0, 0, 2560, 1440));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!broker.waitForLine(QStringLiteral("client 1: INIT")).isEmpty());
    const QSize device = window.worldView_->size() * 2;
    QVERIFY(device.width() * device.height() > 3840 * 2160);

    QStringList paths;
    QByteArray lines;
    for (int i = 0; i < 4; ++i) {
        paths << dir_.filePath(QStringLiteral("sync-%1.png").arg(i));
        QFile::remove(paths.last());
        lines += "CMD SERVICE TakeScreenshot \"" + paths.last().toLatin1() + "\"\n";
    }
    lines += "CMD SERVICE SynchroRequested\nCMD SERVICE SaveState\n";
    const int from = broker.lineCount();
    broker.process().write(lines);
    QVERIFY(!broker.waitForLine(QStringLiteral("client 1: CMD SERVICE Synchronized"), from).isEmpty());
    // Whole when the answer has come: read at once, each file has the view's device size.
    for (const QString& path : qAsConst(paths)) {
        const QImage image(path, "PNG");
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), device);
    }

    QVERIFY(!broker.waitForLine(QStringLiteral("client 1: CMD SERVICE SaveStateFinished"), from).isEmpty());
    QStringList sent;
    for (const QString& line : broker.lines().mid(from))
        if (line.startsWith(QLatin1String("client 1: ")))
            sent << line.mid(10);
    QVERIFY2(sent.size() >= 3, qPrintable(sent.join(QLatin1Char('\n'))));
    QCOMPARE(sent.first(), QStringLiteral("CMD SERVICE Synchronized"));
    QCOMPARE(sent.last(), QStringLiteral("CMD SERVICE SaveStateFinished"));
    for (const QString& line : sent.mid(1, sent.size() - 2))
        QVERIFY2(line.startsWith(QLatin1String("CMD SERVICE StoreCommand ")), qPrintable(line));
}

// The window goes (the program's end) while four 5K screenshots are being encoded and a
// synchronisation waits for them: the files are written whole and the answer still goes out.
void TestMainWindowHiDpi::endWhileWriting()
{
    BrokerProcess broker;
    QVERIFY(broker.start({QStringLiteral("--keep"), QStringLiteral("--ratio"), QStringLiteral("0"),
                          QStringLiteral("--period"), QStringLiteral("0")}));
    auto window = std::make_unique<MainWindow>();
    QVERIFY(window->startUp(shellSettings(QDir(dir_.path()), broker.port())) == 0);
    window->show();
    window->slotSetWindowGeometry(QRect(0, 0, 2560, 1440));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(!broker.waitForLine(QStringLiteral("client 1: INIT")).isEmpty());
    const QSize device = window->worldView_->size() * 2;

    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        paths << dir_.filePath(QStringLiteral("end-%1.png").arg(i));
        QFile::remove(paths.last());
        window->slotTakeScreenshot(paths.last());
    }
    const int from = broker.lineCount();
    window->controller()->slotSynchroRequested();
    window.reset();
    for (const QString& path : qAsConst(paths)) {
        const QImage image(path, "PNG");
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), device);
    }
    QVERIFY(!broker.waitForLine(QStringLiteral("client 1: CMD SERVICE Synchronized"), from).isEmpty());
}

int main(int argc, char** argv)
{
    // Set before the application exists, as a HiDPI desktop sets it.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    TestMainWindowHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainWindowHiDpi.moc"
