/*
 * Drives the timed and the fixed texture strategy with chosen times and checks which textures they
 * load and which pictures come out of sigTextureLoaded. The timed tests use small one-colour
 * images, written once to a temporary directory, so the first pixel of a delivered picture tells
 * its index. Requests are recorded by overriding getTexturePath, deliveries by a signal spy. Loads
 * run in the background, so a test calls waitIdle to run the event loop until the strategy has no
 * future watchers left, and only then reads the results.
 */
#include "Deadline.h"
#include "Layers/FixedTexture.h"
#include "Layers/TimedTexture.h"

#include "MessageLog.h"

#include <TimedTextureLayer.h>

#include <QFutureWatcherBase>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace Orbiscan;

Q_DECLARE_METATYPE(QPixmap)

namespace {

// The position is the texture index: initTestCase fills file i with colours[i] and indexOf maps
// the colour back. PNG is lossless, so exact comparison works.
const QColor colours[] = {Qt::red, Qt::green, Qt::blue};

// Records which texture indexes it was asked to load.
class RecordingTimedTexture : public Carto::TimedTexture
{
public:
    using TimedTexture::slotUpdateTexture;
    using TimedTexture::TimedTexture;
    QString getTexturePath(uint index) const override
    {
        // Noted before the base class answers, so preloads and loads that later fail are recorded
        // too.
        loads << int(index);
        return TimedTexture::getTexturePath(index);
    }
    // Mutable because getTexturePath is const. Repeats are kept, so a texture loaded twice shows
    // up twice.
    mutable QList<int> loads;
};

class RecordingFixedTexture : public Carto::FixedTexture
{
public:
    using FixedTexture::FixedTexture;
    using FixedTexture::slotUpdateTexture;
};

// The index whose colour a delivered texture has; -1 for a null one.
int indexOf(const QPixmap& texture)
{
    if (texture.isNull())
        return -1;
    const QColor c = texture.toImage().pixelColor(0, 0);
    for (int i = 0; i < 3; ++i)
        if (c == colours[i])
            return i;
    // A picture of none of the colours gets its own value, so it cannot pass for an expected null.
    return -2;
}

// Waits until no background load of the strategy is left.
bool waitIdle(QObject* strategy)
{
    QElapsedTimer guard;
    guard.start();
    while (!strategy->findChildren<QFutureWatcherBase*>().isEmpty() && guard.elapsed() < Deadline::generousMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // An object released with deleteLater stays a child until this event is delivered, and
        // processEvents called outside a running event loop leaves such events queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Looked up again after the loop, so running out of time gives false and the caller's QVERIFY
    // fails instead of hanging.
    return strategy->findChildren<QFutureWatcherBase*>().isEmpty();
}

} // namespace

class tst_TimedTexture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sequence_data();
    void sequence();
    void unreadableTexture();
    void fixedTextureLoadsOnce();

private:
    QString texture(int i) const { return dir_.filePath(QStringLiteral("t%1.png").arg(i)); }
    QTemporaryDir dir_;
};

void tst_TimedTexture::initTestCase()
{
    for (int i = 0; i < 3; ++i) {
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(colours[i]);
        QVERIFY(image.save(texture(i)));
    }
}

void tst_TimedTexture::sequence_data()
{
    // Intervals 0, 1, 2 are days [0, 1), [1, 2) and [2, 3) after the time origin. A step is a
    // day (NaN: an invalid time) and whether the loads it started finish before the next step.
    QTest::addColumn<QList<double>>("days");
    // One flag for each day: sequence() reads both lists with the same index.
    QTest::addColumn<QList<bool>>("settle");
    QTest::addColumn<QList<int>>("loads");
    QTest::addColumn<QList<int>>("shown"); // delivered textures by index, -1 for a null one
    QTest::newRow("forward through 0, 1, 2: each next one preloaded and shown at once")
        << QList<double>{0.5, 1.5, 2.5} << QList<bool>{true, true, true} << QList<int>{0, 1, 2} << QList<int>{0, 1, 2};
    // 2.4 still lies in interval 2, whose picture is already shown, so there is a fourth load but
    // no fourth delivery.
    QTest::newRow("reversing inside interval 2 preloads 1")
        << QList<double>{0.5, 1.5, 2.5, 2.4} << QList<bool>{true, true, true, true} << QList<int>{0, 1, 2, 1}
        << QList<int>{0, 1, 2};
    QTest::newRow("the same time again loads nothing")
        << QList<double>{0.5, 0.5} << QList<bool>{true, true} << QList<int>{0, 1} << QList<int>{0};
    // Texture 0 is never delivered, because the time left its interval before its load was
    // reported. Texture 1 is not requested a second time.
    QTest::newRow("preload reached before it arrived: null at once, then the texture")
        << QList<double>{0.5, 1.5} << QList<bool>{false, true} << QList<int>{0, 1, 2} << QList<int>{-1, 1};
    QTest::newRow("last interval forward preloads nothing")
        << QList<double>{2.5} << QList<bool>{true} << QList<int>{2} << QList<int>{2};
    QTest::newRow("first update at the origin counts as forward")
        << QList<double>{0.0} << QList<bool>{true} << QList<int>{0, 1} << QList<int>{0};
    QTest::newRow("jump after a reversal: an older preload's picture does not show")
        << QList<double>{1.5, 1.4, 0.5} << QList<bool>{true, false, true} << QList<int>{1, 2, 0}
        << QList<int>{1, -1, 0};
    QTest::newRow("an invalid time is ignored")
        << QList<double>{qQNaN()} << QList<bool>{true} << QList<int>{} << QList<int>{};
}

void tst_TimedTexture::sequence()
{
    QFETCH(QList<double>, days);
    QFETCH(QList<bool>, settle);
    Structure::Layers::TimedTextureLayer layer(nullptr, QStringLiteral("Clouds"));
    for (int i = 0; i < 3; ++i)
        layer.addTexture(MyTime(double(i)), MyTime(double(i + 1)), texture(i));
    RecordingTimedTexture strategy(&layer);
    // Connected before the first update, since a null picture can be delivered during the call
    // itself.
    QSignalSpy delivered(&strategy, SIGNAL(sigTextureLoaded(QPixmap)));
    for (int i = 0; i < days.size(); ++i) {
        strategy.slotUpdateTexture(std::isnan(days[i]) ? MyTime::_invalid__ : MyTime(days[i]));
        // Without this wait no events run between two steps, so a finished load stays unreported
        // when the next time arrives, however fast the disk is.
        if (settle[i])
            QVERIFY(waitIdle(&strategy));
    }
    QTEST(strategy.loads, "loads");
    QList<int> shown;
    for (const auto& call : delivered)
        shown << indexOf(call.at(0).value<QPixmap>());
    QTEST(shown, "shown");
}

void tst_TimedTexture::unreadableTexture()
{
    MessageLog log;
    Structure::Layers::TimedTextureLayer layer(nullptr, QStringLiteral("Clouds"));
    layer.addTexture(MyTime(0.0), MyTime(1.0), texture(0));
    layer.addTexture(MyTime(1.0), MyTime(2.0), QStringLiteral("/no/such/clouds.png"));
    RecordingTimedTexture strategy(&layer);
    QSignalSpy delivered(&strategy, SIGNAL(sigTextureLoaded(QPixmap)));
    // 1.5 falls in the last interval, so nothing is preloaded and the missing file is the only
    // load: one warning.
    strategy.slotUpdateTexture(MyTime(1.5));
    QVERIFY(waitIdle(&strategy));
    QCOMPARE(log.warnings(),
             QStringList{"Could not load the following texture: \" \"/no/such/clouds.png\" \" (Texture index: 1 )"});
    QCOMPARE(delivered.count(), 0);
}

void tst_TimedTexture::fixedTextureLoadsOnce()
{
    MessageLog log;
    RecordingFixedTexture strategy(QStringLiteral("/no/such/earth.png"));
    QSignalSpy delivered(&strategy, SIGNAL(sigTextureLoaded(QPixmap)));
    strategy.slotUpdateTexture(MyTime(0.0));
    // Sent while the first load is still unreported; the single warning below shows that it
    // started no second one.
    strategy.slotUpdateTexture(MyTime(5.0));
    QVERIFY(waitIdle(&strategy));
    QCOMPARE(log.warnings().size(), 1);
    // The null result is passed on (the layer ignores it), and never tried again.
    QCOMPARE(delivered.count(), 1);
    QVERIFY(delivered.at(0).at(0).value<QPixmap>().isNull());
    strategy.slotUpdateTexture(MyTime(6.0));
    QVERIFY(waitIdle(&strategy));
    QCOMPARE(delivered.count(), 1);
}

// QPixmap needs a GUI application object, which this macro creates.
QTEST_MAIN(tst_TimedTexture)
#include "tst_TimedTexture.moc"
