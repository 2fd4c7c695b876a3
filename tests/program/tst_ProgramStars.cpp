// Stars without set-up: the built program, on a sky-view project that names no catalogue file,
// reads the suite's catalogue where it looks by default (beside its own directory, where the
// build puts it) and draws the stars, with no environment variable; WUX_CATALOG_DIR points it
// elsewhere.

#include "ProgramRun.h"
#include "ProgramSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A sky view from a probe by the Earth; the sky's catalogue is the suite's, as a project that
// says nothing of it has (the built-in kind, read from the catalogue file).
const char* const skyProject = R"(<?xml version="1.0" encoding="UTF-8"?>
<project version="1">
  <time start="2026-06-21T00:00:00" end="2026-06-22T00:00:00"/>
  <application id="1" type="2" name="Sky"/>
  <initialState>
    <state application="1">
      <choice name="SceneReference" type="3" value="Earth|Probe"/>
      <choice name="MapProjection" type="0" value="Equirectangular"/>
      <int name="MinStarCount" value="500"/>
      <int name="MaxStarCount" value="5000"/>
    </state>
  </initialState>
  <sky><sun name="Sun" radius="695700"/></sky>
  <body name="Earth" radius="6378.137" ephemeris="1">
    <satellite name="Probe">
      <component name="Bus"><geometry><position value="7000000 0 0"/></geometry></component>
    </satellite>
  </body>
</project>
)";

const QString missing = QStringLiteral("doesn't exist");

} // namespace

class TestProgramStars : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void suiteCatalogueWithoutSetUp();

private:
    //! The sky view of the test's project once its first paint is shown, in \a environment.
    QImage sky(const QProcessEnvironment& environment, QString* errors);

    QTemporaryDir dir_;
    QString project_;
};

void TestProgramStars::initTestCase()
{
    QVERIFY(dir_.isValid());
    project_ = QDir(dir_.path()).filePath(QStringLiteral("sky.xml"));
    QFile file(project_);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write(skyProject);
}

QImage TestProgramStars::sky(const QProcessEnvironment& environment, QString* errors)
{
    ProgramSession run;
    run.project = project_;
    run.mode = QStringLiteral("sky");
    run.environment = environment;
    QString why;
    if (!run.start(&why)) {
        *errors = why;
        return QImage();
    }
    run.send(QStringLiteral("CMD PROP WindowGeometry 0 0 900 600"));
    // The stars show at the view's first level of detail, which its first paint gives; a second
    // picture is taken after the first.
    run.screenshot(QStringLiteral("first"));
    const QImage shot = run.screenshot(QStringLiteral("sky"));
    if (!run.finish(&why))
        *errors = why + QLatin1Char('\n');
    *errors += run.errors();
    return shot;
}

void TestProgramStars::suiteCatalogueWithoutSetUp()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // The same sky with a catalogue directory that holds no catalogue: the program names the file
    // it missed, and shows only the grid and its labels.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    environment.insert(QStringLiteral("WUX_CATALOG_DIR"), elsewhere.path());
    QString errors;
    const QImage empty = sky(environment, &errors);
    QVERIFY2(!empty.isNull(), qPrintable(errors));
    QVERIFY2(
        errors.contains(QStringLiteral("The star catalog file (%1) %2!")
                            .arg(QDir(elsewhere.path()).filePath(QStringLiteral("Stars/WUX_Hipparcos.txt")), missing)),
        qPrintable(errors));

    // Without the variable: the catalogue the build put beside the program, 500 stars always shown.
    environment.remove(QStringLiteral("WUX_CATALOG_DIR"));
    errors.clear();
    const QImage shot = sky(environment, &errors);
    QVERIFY2(!shot.isNull(), qPrintable(errors));
    QVERIFY2(!errors.contains(missing), qPrintable(errors));
    const int stars = ProgramRun::brightSpots(shot) - ProgramRun::brightSpots(empty);
    if (stars < 300)
        QFAIL(qPrintable(QStringLiteral("%1 stars drawn; screenshot: %2")
                             .arg(stars)
                             .arg(ProgramRun::keepFailure(shot, QStringLiteral("program-stars-without-set-up"), {}))));
}

QTEST_MAIN(TestProgramStars)
#include "tst_ProgramStars.moc"
