#include "Graphics/SharedCopies.h"

#include <QImage>
#include <QtTest>

#include <vector>

using Orbiscan::Graphics::SharedCopies;

// The images handed over, one a step: a key, a colour and a pixel ratio.
struct Handed
{
    quint64 key;
    QRgb colour;
    qreal ratio;
};
Q_DECLARE_METATYPE(std::vector<Handed>)
Q_DECLARE_METATYPE(std::vector<int>)

class tst_SharedCopies : public QObject
{
    Q_OBJECT

private slots:
    void equalValuesShareTheFirstCopy_data();
    void equalValuesShareTheFirstCopy();
};

void tst_SharedCopies::equalValuesShareTheFirstCopy_data()
{
    QTest::addColumn<int>("most");
    QTest::addColumn<std::vector<Handed>>("handed");
    // For each step, the earlier step whose image came back (its data shared), or -1 for its own.
    QTest::addColumn<std::vector<int>>("sharedWith");

    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    QTest::newRow("equal ones share") << 16 << std::vector<Handed>{{1, red, 1.0}, {1, red, 1.0}, {1, red, 1.0}}
                                      << std::vector<int>{-1, 0, 0};
    // A key shared by different images (a collision) must not make them one.
    QTest::newRow("one key, different images")
        << 16 << std::vector<Handed>{{1, red, 1.0}, {1, blue, 1.0}, {1, blue, 1.0}, {1, red, 1.0}}
        << std::vector<int>{-1, -1, 1, 0};
    QTest::newRow("told apart by the comparison")
        << 16 << std::vector<Handed>{{1, red, 1.0}, {1, red, 2.0}, {1, red, 2.0}} << std::vector<int>{-1, -1, 1};
    QTest::newRow("other keys are not looked at")
        << 16 << std::vector<Handed>{{1, red, 1.0}, {2, red, 1.0}} << std::vector<int>{-1, -1};
    // Past its bound the table starts again: what it handed out stays as it was.
    QTest::newRow("started again past the bound")
        << 2 << std::vector<Handed>{{1, red, 1.0}, {2, blue, 1.0}, {1, red, 1.0}, {1, red, 1.0}}
        << std::vector<int>{-1, -1, -1, 2};
}

void tst_SharedCopies::equalValuesShareTheFirstCopy()
{
    QFETCH(int, most);
    QFETCH(std::vector<Handed>, handed);
    QFETCH(std::vector<int>, sharedWith);

    SharedCopies<QImage> copies{size_t(most)};
    auto equal = [](const QImage& a, const QImage& b) {
        return a.devicePixelRatio() == b.devicePixelRatio() && a == b;
    };
    std::vector<qint64> madeKeys;
    for (size_t i = 0; i < handed.size(); ++i) {
        QImage image(2, 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(handed[i].colour);
        image.setDevicePixelRatio(handed[i].ratio);
        madeKeys.push_back(image.cacheKey());
        const QImage back = copies.shared(handed[i].key, image, equal);
        // Whatever comes back draws what was handed over.
        QVERIFY(equal(back, image));
        const qint64 expected = sharedWith[i] < 0 ? madeKeys[i] : madeKeys[size_t(sharedWith[i])];
        QCOMPARE(back.cacheKey(), expected);
    }
}

QTEST_GUILESS_MAIN(tst_SharedCopies)
#include "tst_SharedCopies.moc"
