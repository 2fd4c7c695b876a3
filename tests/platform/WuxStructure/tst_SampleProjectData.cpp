/*
 * Loads the sample project once and reads the data files it refers to through the objects of the
 * project tree, so that both the links and the file contents are checked. One slot walks the whole
 * tree and loads each file it finds; the others follow a fixed path to points of interest, stars,
 * a cluster or the bodies and compare single values. A file is loaded, read through a line object
 * and then mostly unloaded again, because the slots share the project.
 */
#include <CommonBody.h>
#include <CommonCluster.h>
#include <CommonDataCcsds.h>
#include <CommonFactory.h>
#include <CommonFileCcsds.h>
#include <CommonPOI.h>
#include <CommonPosition.h>
#include <CommonProject.h>
#include <CommonQuaternion.h>
#include <CommonROI.h>
#include <CommonSky.h>
#include <CommonStarCatalog.h>
#include <CommonXmlReader.h>
#include <KnownBodyCatalog.h>

#include <QtTest>

#include <functional>
#include <memory>

// The sample project's data files, read through the parts the reader built.
class TestSampleProjectData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyDataFileLoads();
    void pointsOfInterest();
    void starCatalogue();
    void clusterOrbits();
    void catalogueBodies();

private:
    // Has to outlive project_, which was built with it; members are destroyed in reverse order.
    CommonFactory factory_;
    std::unique_ptr<CommonProject> project_;
};

void TestSampleProjectData::initTestCase()
{
    CommonXmlReader reader;
    project_.reset(reader.loadProject(QStringLiteral(ORBISCAN_TEST_DATA "/project/sample-project.xml"), &factory_));
    QVERIFY(project_);
}

void TestSampleProjectData::everyDataFileLoads()
{
    QList<CommonFileCcsds*> files;
    // A std::function and not auto, because the lambda calls itself by name. It goes depth first,
    // and a part that is a file still has its children visited.
    std::function<void(CommonProjectPart*)> walk = [&](CommonProjectPart* part) {
        if (auto* f = dynamic_cast<CommonFileCcsds*>(part))
            files << f;
        for (CommonProjectPart* child : part->getChildParts())
            walk(child);
    };
    walk(project_.get());
    int loaded = 0;
    for (CommonFileCcsds* f : files) {
        if (f->getResolvedFileInfo().absoluteFilePath().startsWith(QLatin1String("/absolute/")))
            continue; // the reader test's absolute path, on purpose absent
        f->loadData(CommonFileCcsds::READ_MODE, false);
        QVERIFY2(f->getNbLines() > 0, qPrintable(f->getResolvedFileInfo().filePath()));
        // Unloaded at once, so only one file's lines are held at a time.
        f->unloadData();
        ++loaded;
    }
    // Without this count the slot would pass even if the walk found no files.
    QVERIFY(loaded >= 9);
}

void TestSampleProjectData::pointsOfInterest()
{
    // value(0) gives a null pointer on an empty list where at(0) would assert, so the next line
    // can report it.
    CommonBody* earth = project_->getBodyList().value(0);
    QVERIFY(earth);
    CommonFileCcsds* file = earth->getPOIs().value(0)->getDataFile();
    file->loadData(CommonFileCcsds::READ_MODE, false);
    QCOMPARE(file->getNbLines(), 4u);
    CommonDataCcsds line;
    line.readData(file, 1);
    QCOMPARE(line.toDouble(0), 5.1597);
    // The bar and the spaces are part of the name: a text column is not split at them.
    QCOMPARE(line.toString(2), QStringLiteral("Kourou | French Guiana"));
    line.readData(file, 3);
    // The last of the four lines has no name, and a missing column reads as an empty string.
    QCOMPARE(line.toString(2), QString());
    file->unloadData();
    CommonFileCcsds* roi = earth->getROIs().value(0)->getCoordinatesFile();
    roi->loadData(CommonFileCcsds::READ_MODE, false);
    QCOMPARE(roi->getMetadataKeyValue(QStringLiteral("COMMENT")), QStringLiteral("Amazon basin, rough outline"));
}

void TestSampleProjectData::starCatalogue()
{
    CommonFileCcsds* file = project_->getSky()->getStarCatalog()->getStarCatalogFile();
    QVERIFY(file->getResolvedFileInfo().exists());
    file->loadData(CommonFileCcsds::READ_MODE, false);
    QCOMPARE(file->getNbLines(), 200u);
    CommonDataCcsds line;
    line.readData(file, 0);
    // The number is read as a double, and the cast cuts off decimals: 32348.9999 would become
    // 32348, but with 0.1 added it gives 32349.
    QCOMPARE(static_cast<unsigned>(line.toDouble(0) + 0.1), 32349u); // Sirius
}

void TestSampleProjectData::clusterOrbits()
{
    CommonCluster* cluster = project_->getBodyList().value(0)->getClusters().value(0);
    QVERIFY(cluster);
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(cluster->getObjects().keys(), (QStringList{"piece-1", "piece-2"}));
    CommonFileCcsds* orbit = cluster->getObjects().value(QStringLiteral("piece-1"));
    QCOMPARE(orbit->getStartDate(), project_->getStartTime());
    QCOMPARE(orbit->getEndDate(), project_->getEndTime());
    QVector3D a, b;
    double f = 0.0;
    QVERIFY(orbit->readSurroundingVectors3D(project_->getStartTime() + MyDuration(0, 300.0), a, b, f));
    // Halfway between the two lines that surround the instant; a and b are the positions on those
    // lines.
    QCOMPARE(f, 0.5);
    QVERIFY(std::fabs(double(a.length()) - 7200.0) < 0.01);
    orbit->unloadData();
}

void TestSampleProjectData::catalogueBodies()
{
    for (CommonBody* body : project_->getBodyListSunFirst()) {
        // The caller owns the new position and quaternion, so unique_ptr frees them on every pass,
        // also when a check returns early.
        std::unique_ptr<CommonPosition> p(body->newCatalogPosition());
        std::unique_ptr<CommonQuaternion> q(body->newCatalogQuaternion());
        // Works in both directions: a known body must have a position, and an unknown one must
        // give null.
        QCOMPARE(bool(p), body->getKBC().isKnownBody(body->getShortName()));
        // The length is infinite or NaN as soon as one coordinate is, so one test covers all
        // three.
        if (p)
            QVERIFY(std::isfinite(p->getValueAt(project_->getStartTime()).length()));
    }
}

QTEST_MAIN(TestSampleProjectData)
#include "tst_SampleProjectData.moc"
