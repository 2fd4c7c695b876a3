// The screenshot writer: pictures encoded beside the event loop, files written in the order
// asked for and whole under their names, refusals reported before the calls that wait for them,
// the budget of waiting pictures, and the end, which waits for every file.

#include "App/ScreenshotWriter.h"
#include "Deadline.h"
#include "MessageLog.h"

#include <QAtomicInt>
#include <QFile>
#include <QMap>
#include <QPainter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

using Orbiscan::App::ScreenshotWriter;

constexpr int generousMs = Deadline::generousMs;

namespace {

// A picture that tells itself from others and does not compress to nothing: stripes of the
// seed's colour over a gradient.
QImage picture(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 255, 255));
    gradient.setColorAt(1, QColor::fromHsv((seed * 47 + 180) % 360, 255, 128));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 3));
    for (int x = seed % 17; x < width; x += 23 + seed % 5)
        painter.drawLine(x, 0, width - x, height);
    return image;
}

// Whether the file at \a path holds exactly \a image.
bool holds(const QString& path, const QImage& image)
{
    const QImage read(path, "PNG");
    return !read.isNull() && read.convertToFormat(image.format()) == image;
}

// A writer whose encodings wait, each on its own gate, until the test opens it: the order in
// which encodings end is the test's.
class GatedWriter : public ScreenshotWriter
{
public:
    explicit GatedWriter(int gates)
    {
        for (int i = 0; i < gates; ++i)
            gates_.push_back(std::make_unique<QSemaphore>());
    }
    ~GatedWriter() override
    {
        for (auto& gate : gates_)
            gate->release(1000);
        // The encodings call this class: they end before it goes.
        finish();
    }

    //! Lets the encoding of the picture of the seed \a seed go on.
    void open(int seed) { gates_.at(size_t(seed))->release(); }
    //! Encodings ended so far.
    int encoded() const { return encoded_.load(); }

protected:
    QByteArray encode(const QImage& image) const override
    {
        // The seed rides with the picture as one of its texts (seeded()).
        gates_.at(size_t(seedOf(image)))->acquire();
        const QByteArray png = ScreenshotWriter::encode(image);
        ++encoded_;
        return png;
    }

public:
    static int seedOf(const QImage& image) { return image.text(QStringLiteral("seed")).toInt(); }
    static QImage seeded(int seed)
    {
        QImage image = picture(64, 48, seed);
        image.setText(QStringLiteral("seed"), QString::number(seed));
        return image;
    }

private:
    std::vector<std::unique_ptr<QSemaphore>> gates_;
    mutable std::atomic<int> encoded_{0};
};

} // namespace

class TestScreenshotWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesThePicture();
    void filesInTheOrderAsked_data();
    void filesInTheOrderAsked();
    void callsWaitForEarlierFiles();
    void nothingPendingCallsAtOnce();
    void refusalReportedBeforeTheCall();
    void replacedWholeNeverHalfWritten();
    void waitsForRoomWithinTheBudget();
    void endWritesEveryFile();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

void TestScreenshotWriter::writesThePicture()
{
    QVERIFY(dir_.isValid());
    const QImage image = picture(320, 200, 1);
    ScreenshotWriter writer;
    MessageLog log;
    writer.write(image, path("one.png"));
    QTRY_VERIFY_WITH_TIMEOUT(writer.allWritten(), generousMs);
    QVERIFY(holds(path("one.png"), image));
    QCOMPARE(log.warnings(), QStringList());
    // Nothing but the file: the temporary one it was written as is gone.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"one.png"});
    QFile::remove(path("one.png"));
}

void TestScreenshotWriter::filesInTheOrderAsked_data()
{
    QTest::addColumn<bool>("samePath");
    QTest::newRow("the same path: the later picture stays") << true;
    QTest::newRow("two paths") << false;
}

// The later screenshot's encoding ends first; its file still waits for the earlier one.
void TestScreenshotWriter::filesInTheOrderAsked()
{
    QFETCH(bool, samePath);
    const QString first = path("first.png");
    const QString second = samePath ? first : path("second.png");
    GatedWriter writer(2);
    writer.write(GatedWriter::seeded(0), first);
    writer.write(GatedWriter::seeded(1), second);

    writer.open(1);
    QTRY_COMPARE_WITH_TIMEOUT(writer.encoded(), 1, generousMs);
    QVERIFY(!QFile::exists(second));
    QVERIFY(!writer.allWritten());

    writer.open(0);
    QTRY_VERIFY_WITH_TIMEOUT(writer.allWritten(), generousMs);
    QVERIFY(holds(second, GatedWriter::seeded(1)));
    if (!samePath)
        QVERIFY(holds(first, GatedWriter::seeded(0)));
    QFile::remove(first);
    QFile::remove(second);
}

// A call made after two screenshots runs once both files are whole, not when the later one is.
void TestScreenshotWriter::callsWaitForEarlierFiles()
{
    GatedWriter writer(3);
    QStringList calls;
    const QString a = path("a.png");
    const QString b = path("b.png");
    const QString c = path("c.png");
    writer.write(GatedWriter::seeded(0), a);
    writer.write(GatedWriter::seeded(1), b);
    writer.whenWritten([&] {
        calls << QStringLiteral("after a and b: %1 %2")
                     .arg(holds(a, GatedWriter::seeded(0)))
                     .arg(holds(b, GatedWriter::seeded(1)));
    });
    writer.write(GatedWriter::seeded(2), c);
    writer.whenWritten([&] { calls << QStringLiteral("after c: %1").arg(holds(c, GatedWriter::seeded(2))); });

    writer.open(1);
    writer.open(2);
    QTRY_COMPARE_WITH_TIMEOUT(writer.encoded(), 2, generousMs);
    QCoreApplication::processEvents();
    QCOMPARE(calls, QStringList());

    writer.open(0);
    QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 2, generousMs);
    QCOMPARE(calls, QStringList({"after a and b: 1 1", "after c: 1"}));
    for (const QString& name : {a, b, c})
        QFile::remove(name);
}

void TestScreenshotWriter::nothingPendingCallsAtOnce()
{
    ScreenshotWriter writer;
    QVERIFY(writer.allWritten());
    bool called = false;
    writer.whenWritten([&] { called = true; });
    QVERIFY(called);

    // Once the files are reported, again at once.
    writer.write(picture(16, 16, 2), path("small.png"));
    QVERIFY(!writer.allWritten());
    QTRY_VERIFY_WITH_TIMEOUT(writer.allWritten(), generousMs);
    called = false;
    writer.whenWritten([&] { called = true; });
    QVERIFY(called);
    QFile::remove(path("small.png"));
}

// The refusal is logged before the calls that wait for it: the broker's answer follows it.
void TestScreenshotWriter::refusalReportedBeforeTheCall()
{
    const QString nowhere = path("missing/shot.png");
    ScreenshotWriter writer;
    MessageLog log;
    writer.write(picture(32, 32, 3), nowhere);
    QStringList seen;
    bool called = false;
    writer.whenWritten([&] {
        seen = log.warnings();
        called = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(called, generousMs);
    QCOMPARE(seen, QStringList{QStringLiteral("Error creating screenshot: %1").arg(nowhere)});
    QVERIFY(!QFileInfo::exists(path("missing")));
}

// A reader of the path meets the old picture or the new one, never a part of the new one.
void TestScreenshotWriter::replacedWholeNeverHalfWritten()
{
    const QString shot = path("replaced.png");
    const QImage before = picture(1200, 900, 4);
    const QImage after = picture(2400, 1800, 5);
    {
        ScreenshotWriter writer;
        writer.write(before, shot);
    }
    QVERIFY(holds(shot, before));
    QFile file(shot);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    file.close();

    std::atomic<bool> done{false};
    QAtomicInt torn = 0;
    QAtomicInt reads = 0;
    std::unique_ptr<QThread> reader(QThread::create([&] {
        while (!done.load()) {
            QFile f(shot);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = f.readAll();
            ++reads;
            // The old file, or a whole PNG ending in its IEND chunk.
            if (bytes != old && !bytes.endsWith(QByteArray::fromHex("0000000049454e44ae426082")))
                ++torn;
        }
    }));
    reader->start();
    {
        ScreenshotWriter writer;
        writer.write(after, shot);
        QTRY_VERIFY_WITH_TIMEOUT(writer.allWritten(), generousMs);
    }
    done = true;
    reader->wait();
    QVERIFY(reads.loadRelaxed() > 0);
    QCOMPARE(torn.loadRelaxed(), 0);
    QVERIFY(holds(shot, after));
    QFile::remove(shot);
}

// With room for one picture, the second waits until the first is written: when write()
// returns, the first file is there.
void TestScreenshotWriter::waitsForRoomWithinTheBudget()
{
    const QImage image = picture(800, 600, 6);
    ScreenshotWriter writer(image.sizeInBytes());
    writer.write(image, path("room-1.png"));
    writer.write(picture(800, 600, 7), path("room-2.png"));
    QVERIFY(holds(path("room-1.png"), image));
    QTRY_VERIFY_WITH_TIMEOUT(writer.allWritten(), generousMs);
    QVERIFY(holds(path("room-2.png"), picture(800, 600, 7)));

    // A picture larger than the whole budget is written all the same.
    ScreenshotWriter tiny(1);
    tiny.write(image, path("room-3.png"));
    QTRY_VERIFY_WITH_TIMEOUT(tiny.allWritten(), generousMs);
    QVERIFY(holds(path("room-3.png"), image));
    for (const char* name : {"room-1.png", "room-2.png", "room-3.png"})
        QFile::remove(path(name));
}

// The program's end while encodings are under way: every file is written, the refusals are
// logged and the waiting calls run.
void TestScreenshotWriter::endWritesEveryFile()
{
    const QImage large = picture(3000, 2000, 8);
    const QString nowhere = path("missing/end.png");
    MessageLog log;
    int calls = 0;
    {
        ScreenshotWriter writer;
        writer.write(large, path("end-1.png"));
        writer.write(large, nowhere);
        writer.whenWritten([&] { ++calls; });
        writer.write(large, path("end-2.png"));
        writer.whenWritten([&] { ++calls; });
    }
    QCOMPARE(calls, 2);
    QVERIFY(holds(path("end-1.png"), large));
    QVERIFY(holds(path("end-2.png"), large));
    QCOMPARE(log.warnings(), QStringList{QStringLiteral("Error creating screenshot: %1").arg(nowhere)});
    QFile::remove(path("end-1.png"));
    QFile::remove(path("end-2.png"));
}

QTEST_MAIN(TestScreenshotWriter)
#include "tst_ScreenshotWriter.moc"
