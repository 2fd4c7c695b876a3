/*
 * Reads the generated star catalogue line by line, checks the range and order of its columns, and
 * keeps the stars in a table by their number. The second test then looks up three bright stars in
 * that table and compares them with the golden positions. The slots depend on their order:
 * knownStars() has data only after readsTheGeneratedCatalogue() has run.
 */
#include <CommonDataCcsds.h>
#include <CommonFileCcsds.h>
#include <CommonStarCatalog.h>

#include <QtTest>

#include <cmath>

// The generated catalogue (scripts/generate-star-catalog.py) read as the star catalogue reads
// it; golden positions are the Hipparcos catalogue's (ICRS, J2000) for three bright stars.
class TestStarCatalogFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheGeneratedCatalogue();
    void knownStars_data();
    void knownStars();

private:
    // Catalogue number to right ascension, declination (both in degrees) and magnitude, in that
    // order.
    QHash<int, QVector<double>> stars_;
};

void TestStarCatalogFile::readsTheGeneratedCatalogue()
{
    CommonStarCatalog catalog(nullptr);
    auto* file = new CommonFileCcsds(nullptr);
    file->setFileInfo(QFileInfo(QStringLiteral(ORBISCAN_TEST_DATA "/catalog/Stars/WUX_Hipparcos.txt")));
    catalog.setStarCatalogFile(file);
    CommonFileCcsds* f = catalog.getStarCatalogFile();
    QVERIFY(f->getResolvedFileInfo().exists());
    f->loadData(CommonFileCcsds::READ_MODE, false);
    QCOMPARE(f->getKind(), CommonFileCcsds::STAR);
    QVERIFY(f->getNbLines() >= 4000 && f->getNbLines() <= 5000);
    CommonDataCcsds line;
    // Lower than any star's magnitude, so the first line passes the order check.
    double previousMagnitude = -10.0;
    for (unsigned i = 0; i < f->getNbLines(); ++i) {
        line.readData(f, i);
        const int hip = static_cast<int>(line.toDouble(0) + 0.1);
        QVERIFY(hip > 0);
        // Right ascension lies in [0, 360): a full turn must be written as 0.
        QVERIFY(line.toDouble(1) >= 0.0 && line.toDouble(1) < 360.0);
        QVERIFY(std::fabs(line.toDouble(2)) <= 90.0);
        // Smaller magnitudes are brighter, so the column may only rise; >= lets equally bright
        // stars follow each other.
        QVERIFY(line.toDouble(3) >= previousMagnitude); // brightest first
        previousMagnitude = line.toDouble(3);
        stars_.insert(hip, {line.toDouble(1), line.toDouble(2), line.toDouble(3)});
    }
    // The lines are sorted, so the last magnitude is the faintest and this one check bounds them
    // all.
    QVERIFY(previousMagnitude <= 6.0);
    f->unloadData();
    QVERIFY(!f->isLoaded());
}

void TestStarCatalogFile::knownStars_data()
{
    QTest::addColumn<int>("hip");
    QTest::addColumn<double>("ra");
    QTest::addColumn<double>("dec");
    QTest::addColumn<double>("magnitude");
    QTest::newRow("Sirius, the brightest") << 32349 << 101.28715533 << -16.71611586 << -1.44;
    QTest::newRow("Vega") << 91262 << 279.23473479 << 38.78368896 << 0.03;
    QTest::newRow("Polaris, near the pole") << 11767 << 37.95456067 << 89.26410897 << 1.97;
}

void TestStarCatalogFile::knownStars()
{
    QFETCH(int, hip);
    QFETCH(double, ra);
    QFETCH(double, dec);
    QFETCH(double, magnitude);
    QVERIFY(stars_.contains(hip));
    // value() returns a copy, and binding it to a const reference keeps that copy alive to the end
    // of the function.
    const QVector<double>& s = stars_.value(hip);
    // Circles of right ascension shrink towards the pole, so the difference is scaled by cos(dec)
    // to an angle on the sky. For Polaris the cosine is about 0.0128, which allows about 0.078
    // degrees in right ascension for the same 0.001 on the sky.
    QVERIFY2(std::fabs(s[0] - ra) * std::cos(dec * M_PI / 180.0) < 0.001, qPrintable(QString::number(s[0])));
    QVERIFY2(std::fabs(s[1] - dec) < 0.001, qPrintable(QString::number(s[1])));
    QVERIFY(std::fabs(s[2] - magnitude) < 0.06);
}

QTEST_GUILESS_MAIN(TestStarCatalogFile)
#include "tst_StarCatalogFile.moc"
