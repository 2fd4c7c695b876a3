/*
 * Checks how the star catalogue gets its file object, and where the catalogue directory is looked
 * for. The file is absent until a path is set; later paths change the same object, so pointers to
 * it stay good.
 */
#include <CommonFileCcsds.h>
#include <CommonProject.h>
#include <CommonSky.h>
#include <CommonStarCatalog.h>
#include <ProjectBuilder.h>
#include <WuxResources.h>

#include <QtTest>

class TestCommonStarCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileInfoCreatesTheFile();
    void catalogueDirectoryFromTheEnvironment();
};

void TestCommonStarCatalog::fileInfoCreatesTheFile()
{
    ProjectBuilder b;
    CommonStarCatalog* stars = b.project()->getSky()->getStarCatalog();
    QCOMPARE(stars->getStarCatalogMode(), 0);
    // Must come before the path is set, which creates the file.
    QVERIFY(!stars->getStarCatalogFile());
    const QString path = QStringLiteral("/catalogues/Stars/WUX_Hipparcos.txt");
    stars->setStarCatalogFileInfo(QFileInfo(path));
    QVERIFY(stars->getStarCatalogFile());
    QCOMPARE(stars->getStarCatalogFile()->getResolvedFileInfo().absoluteFilePath(), path);
    CommonFileCcsds* file = stars->getStarCatalogFile();
    stars->setStarCatalogFileInfo(QFileInfo("/elsewhere/stars.txt"));
    QCOMPARE(stars->getStarCatalogFile(), file); // the same file, pointed elsewhere
}

void TestCommonStarCatalog::catalogueDirectoryFromTheEnvironment()
{
    qputenv("WUX_CATALOG_DIR", "/opt/wux/catalog");
    QCOMPARE(WuxResources::catalogDirPath(), QStringLiteral("/opt/wux/catalog"));
    // Once the variable is unset, the default applies: the catalog directory next to the one
    // holding the program.
    qunsetenv("WUX_CATALOG_DIR");
    QCOMPARE(WuxResources::catalogDirPath(), QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../catalog"));
}

QTEST_GUILESS_MAIN(TestCommonStarCatalog)
#include "tst_CommonStarCatalog.moc"
