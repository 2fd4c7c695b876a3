// The geometry and the events that the sample project file gives, read back through the loaded
// project, against values computed independently of the library.
#include "ThrowsAndTimes.h"
#include <CommonBody.h>
#include <CommonComponent.h>
#include <CommonDataCcsds.h>
#include <CommonEvent.h>
#include <CommonEventDecoration.h>
#include <CommonEventManager.h>
#include <CommonEventType.h>
#include <CommonEventTypeManager.h>
#include <CommonFactory.h>
#include <CommonFileCcsds.h>
#include <CommonFrame.h>
#include <CommonGeometry.h>
#include <CommonGlobalEventManager.h>
#include <CommonIcon.h>
#include <CommonOrientation.h>
#include <CommonPosition.h>
#include <CommonProject.h>
#include <CommonSatellite.h>
#include <CommonSensor.h>
#include <CommonValue.h>
#include <CommonXmlReader.h>
#include <MyTime.h>
#include <ProjectEntityHelper.h>

#include <QtTest>

#include <cmath>
#include <memory>

namespace {
// QStringLiteral needs a literal, so ORBISCAN_TEST_DATA has to be a string macro set by the build;
// the compiler then joins the two pieces into one path.
const QString kSample = QStringLiteral(ORBISCAN_TEST_DATA "/project/sample-project.xml");

// The sample's orbit file comes from this circular orbit (see data/generate_explorer.py):
// radius 7000 km, inclination 30 degrees, phase 0 at 2026-03-20T00:00:00 UTC.
QVector3D circularOrbit(double seconds)
{
    // Kepler's mean motion, sqrt(mu / r^3), in radians per second because mu and the radius are
    // both in km. It comes to about 0.001078 rad/s, so 1800 s gives an angle of about 1.940 rad
    // and a position near (-2529, 5653, 3264) km.
    const double n = std::sqrt(398600.4418 / std::pow(7000.0, 3));
    const double a = n * seconds;
    const double inc = 30.0 * M_PI / 180.0;
    // The angle starts on the x axis and the orbit plane is tilted about it, which splits the
    // in-plane y part into cos(inc) on y and sin(inc) on z. QVector3D holds floats, whose spacing
    // near 7000 is about 0.0005, so no comparison in km can be tighter than that.
    return QVector3D(float(7000.0 * std::cos(a)), float(7000.0 * std::sin(a) * std::cos(inc)),
                     float(7000.0 * std::sin(a) * std::sin(inc)));
}

// Narrows three doubles to floats and converts no units: the rows below also use it for
// kilometres, metres and unit vectors.
QVector3D degrees(double x, double y, double z)
{
    return QVector3D(float(x), float(y), float(z));
}

// Factor from degrees to radians, for the std::cos and std::sin calls in the expected axes.
const double kDeg = M_PI / 180.0;
} // namespace

// One project is loaded in initTestCase() and shared by the slots, so whatever one slot loads or
// adds stays there for the next. Only eventsComeOnlyFromLoadEvents() loads a second project,
// because loading events changes it.
class TestProjectFileData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // Qt Test pairs a slot with the one of the same name plus _data: the _data slot fills the
    // table, then the test slot runs once for each row.
    void positions_data();
    void positions();
    void orientations_data();
    void orientations();
    void streamedValues();
    void framesAndFilesOfPositions();
    void eventTypeTree();
    void decorations();
    void visibleTypes_data();
    void visibleTypes();
    void eventsComeOnlyFromLoadEvents();

private:
    CommonGeometry* geometry(const QString& fullName) const;

    // Declared before project_ so that it is destroyed after it: the project was built with this
    // factory.
    CommonFactory factory_;
    std::unique_ptr<CommonProject> project_;
};

void TestProjectFileData::initTestCase()
{
    CommonXmlReader reader;
    // project_ takes ownership of what the reader returns and outlives the reader, which is local
    // to this slot.
    project_.reset(reader.loadProject(kSample, &factory_));
    // A failure here makes Qt Test skip the remaining slots, which is why they use project_
    // without testing it again.
    QVERIFY(project_);
}

// Finds a part by its full name, the names from the top body down joined by "|", and returns its
// geometry. A name that is not found, or a part that is no body, component or sensor, gives
// nullptr, so callers check the result first.
CommonGeometry* TestProjectFileData::geometry(const QString& fullName) const
{
    const ProjectEntityHelper helper(project_.get());
    CommonNamedObject* named = helper.getNamedObjectByFullName(fullName, ~0);
    // dynamic_cast of a null pointer is null, so a failed look-up falls through all three tests to
    // the final return.
    if (auto* body = dynamic_cast<CommonBody*>(named))
        return body->getGeometry();
    if (auto* component = dynamic_cast<CommonComponent*>(named))
        return component->getGeometry();
    if (auto* sensor = dynamic_cast<CommonSensor*>(named))
        return sensor->getGeometry();
    return nullptr;
}

void TestProjectFileData::positions_data()
{
    // Each row must stream its values in the order of these columns and with exactly these types,
    // hence the explicit 0.0 for the double.
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<MyTime>("time");
    // 0 in the rows with a constant and 1 in the rows with an orbit file.
    QTest::addColumn<int>("dataKind");
    // 0 for Cartesian x, y, z and 1 for latitude, longitude, altitude.
    QTest::addColumn<int>("coordinateKind");
    QTest::addColumn<QVector3D>("expected");
    // Largest accepted distance, in the unit of the position itself. Constants must come back
    // exactly; the orbit file gets 0.01 km, that is 10 m.
    QTest::addColumn<double>("tolerance");

    QTest::newRow("constant position of a child body, km")
        << "Earth|Moon" << at("2026-03-20T06:00:00") << 0 << 0 << degrees(384400, 0, 0) << 0.0;
    // 00:30:00 is 1800 s after the orbit's phase 0, hence circularOrbit(1800).
    QTest::newRow("orbit file on a line")
        << "Earth|Explorer|Bus" << at("2026-03-20T00:30:00") << 1 << 0 << circularOrbit(1800) << 0.01;
    // 31 min 7 s is 1867 s. No line of the file has this time, so the value has to be
    // interpolated, and the row shows that interpolation stays within 10 m of the true circle.
    QTest::newRow("orbit file between lines")
        << "Earth|Explorer|Bus" << at("2026-03-20T00:31:07") << 1 << 0 << circularOrbit(1867) << 0.01;
    QTest::newRow("constant position of a sub-component, m")
        << "Earth|Explorer|Bus|Arm" << at("2026-03-20T00:00:00") << 0 << 0 << degrees(1000, 0, 0) << 0.0;
    QTest::newRow("constant position of a sensor, m")
        << "Earth|Explorer|Bus|Camera" << at("2026-03-20T00:00:00") << 0 << 0 << degrees(0, 0, 0.5) << 0.0;
    // The three numbers come back as written, in degrees and km: getValueAt() does not turn them
    // into Cartesian coordinates.
    QTest::newRow("geographic constant: latitude, longitude, altitude")
        << "Earth|Geo|Bus" << at("2026-03-20T00:00:00") << 0 << 1 << degrees(0, -5, 35786) << 0.0;
    // A position missing from the project file still gives a position object, of constant kind and
    // zero value, so code that reads it needs no special case.
    QTest::newRow("left out: at rest at the parent's origin")
        << "Earth|Kourou|Antenna" << at("2026-03-20T00:00:00") << 0 << 0 << degrees(0, 0, 0) << 0.0;
    QTest::newRow("left out on a body of kind 1")
        << "Mars" << at("2026-03-20T00:00:00") << 0 << 0 << degrees(0, 0, 0) << 0.0;
}

void TestProjectFileData::positions()
{
    QFETCH(QString, fullName);
    QFETCH(MyTime, time);
    QFETCH(int, dataKind);
    QFETCH(int, coordinateKind);
    QFETCH(QVector3D, expected);
    QFETCH(double, tolerance);

    CommonGeometry* g = geometry(fullName);
    // The && keeps getPosition() from being called on a null geometry, and the message names the
    // part that was not found.
    QVERIFY2(g && g->getPosition(), qPrintable(fullName));
    CommonPosition* position = g->getPosition();
    QCOMPARE(position->getDataKind(), dataKind);
    QCOMPARE(position->getCoordinateKind(), coordinateKind);
    // Loading comes before getValueAt() so that the rows with an orbit file have their lines;
    // constants go through the same call.
    position->loadData(true);
    const QVector3D value = position->getValueAt(time);
    // The comparison must be <=, since the constant rows have a tolerance of 0.0 and a strict <
    // would fail them even on an exact match.
    QVERIFY2((value - expected).length() <= tolerance,
             qPrintable(QStringLiteral("(%1, %2, %3)").arg(value.x()).arg(value.y()).arg(value.z())));
}

void TestProjectFileData::orientations_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<MyTime>("time");
    // One bit per way of writing the orientation, as the rows show: 1 quaternion, 2 Euler angles,
    // 4 axis and angle, 8 direction, 16 elevation and azimuth.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVector3D>("xAxisInParent"); // the frame's x axis in its parent's axes

    const MyTime t0 = at("2026-03-20T00:00:00");
    // A right-handed quarter turn about z carries (1, 0, 0) onto (0, 1, 0); the Euler and
    // axis-then-angle rows describe the same turn in other forms.
    QTest::newRow("constant quaternion: 90 deg about z") << "Earth|Moon" << t0 << 1 << degrees(0, 1, 0);
    // The attitude file turns about z at 0.1 deg/s: 9 deg after 90 s, between two lines.
    QTest::newRow("attitude file between lines")
        << "Earth|Explorer|Bus" << at("2026-03-20T00:01:30") << 1 << degrees(std::cos(9 * kDeg), std::sin(9 * kDeg), 0);
    QTest::newRow("Euler angles: 90 deg about z") << "Earth|Geo|Bus" << t0 << 2 << degrees(0, 1, 0);
    QTest::newRow("axis, then angle: 90 deg about z") << "Earth|Explorer|Bus|Arm" << t0 << 4 << degrees(0, 1, 0);
    // A right-handed turn about y moves x towards -z, so 45 degrees gives about (0.7071, 0,
    // -0.7071).
    QTest::newRow("axis and angle in one value: 45 deg about y")
        << "Earth|Explorer|Bus|Arm|Spectrometer" << t0 << 4 << degrees(std::cos(45 * kDeg), 0, -std::sin(45 * kDeg));
    QTest::newRow("direction: x onto -z") << "Earth|Explorer|Bus|Camera" << t0 << 8 << degrees(0, 0, -1);
    // Azimuth 90 puts the axis over y and elevation 30 lifts it towards +z: about (0, 0.866, 0.5).
    QTest::newRow("elevation 30, azimuth 90")
        << "Earth|Kourou|Radar" << t0 << 16 << degrees(0, std::cos(30 * kDeg), std::sin(30 * kDeg));
    // An orientation missing from the file reads as a quaternion that turns nothing, so x stays
    // (1, 0, 0).
    QTest::newRow("left out: the parent's axes") << "Earth|Kourou|Antenna" << t0 << 1 << degrees(1, 0, 0);
}

void TestProjectFileData::orientations()
{
    QFETCH(QString, fullName);
    QFETCH(MyTime, time);
    QFETCH(int, kind);
    QFETCH(QVector3D, xAxisInParent);

    CommonGeometry* g = geometry(fullName);
    QVERIFY2(g && g->getOrientation(), qPrintable(fullName));
    CommonOrientation* orientation = g->getOrientation();
    QCOMPARE(orientation->getKind(), kind);
    QVERIFY(orientation->getFirst());
    // Only the arm is written as two values, axis and angle, and so has a second one. The
    // spectrometer has the same kind 4 but keeps both in its first value.
    QCOMPARE(orientation->getSecond() != nullptr, fullName == QLatin1String("Earth|Explorer|Bus|Arm"));
    orientation->loadData(true);
    // The turned axis is compared instead of the quaternion because q and -q are the same rotation
    // with opposite signs.
    const QVector3D x = orientation->getValueAt(time).rotatedVector(QVector3D(1, 0, 0));
    QVERIFY2((x - xAxisInParent).length() < 1e-5f,
             qPrintable(QStringLiteral("(%1, %2, %3)").arg(x.x()).arg(x.y()).arg(x.z())));
}

void TestProjectFileData::streamedValues()
{
    CommonGeometry* g = geometry("Earth|Streamer|Bus");
    QVERIFY(g);
    CommonPosition* position = g->getPosition();
    // getDataKind() returns an int, and QCOMPARE wants both sides of one type, hence the cast of
    // the enumerator.
    QCOMPARE(position->getDataKind(), int(CommonValue::STREAM));
    QCOMPARE(position->getStreamId(), QStringLiteral("STREAMER_POS"));
    // Kind 1 is a single quaternion, so the whole attitude is in the first value.
    CommonValue* attitude = g->getOrientation()->getFirst();
    QCOMPARE(g->getOrientation()->getKind(), 1);
    QCOMPARE(attitude->getDataKind(), int(CommonValue::STREAM));
    QCOMPARE(attitude->getStreamId(), QStringLiteral("STREAMER_ATT"));

    // The values whose stream window the program sets.
    const ProjectEntityHelper lookUp(project_.get());
    // The order counts: the position comes first, then the attitude.
    const QList<CommonValue*> values = lookUp.getSatelliteByFullName("Earth|Streamer")->getValuesList();
    QCOMPARE(values.size(), 2);
    // Casts the position up to its base class so that both sides are the same pointer type. The
    // list must hold the very objects of the geometry, not copies.
    QCOMPARE(values.at(0), static_cast<CommonValue*>(position));
    QCOMPARE(values.at(1), attitude);
    // Explorer: the bus (position, attitude), the camera, the arm (position, axis, angle), the
    // spectrometer (its default position and its value).
    QCOMPARE(lookUp.getSatelliteByFullName("Earth|Explorer")->getValuesList().size(), 9);
    // A body lists its own two values, the constant position and the quaternion.
    QCOMPARE(lookUp.getBodyByFullName("Earth|Moon")->getValuesList().size(), 2);

    // The loaded value takes the broker's data.
    const MyTime t = at("2026-03-20T00:00:10");
    // The text is three numbers separated by spaces, and the value is then asked at the same
    // instant it was given for. The sample stays in the shared project, where no later slot reads
    // the streamer's values.
    position->addStreamData(t, t, QStringLiteral("7000 0 10"));
    QCOMPARE(position->getValueAt(t), QVector3D(7000, 0, 10));

    // A streamed position is not known to be in km: the component keeps metres.
    const ProjectEntityHelper helper(project_.get());
    QVERIFY(!helper.getSatelliteByFullName("Earth|Streamer")->getMainComponent()->isPositionInKm());
}

void TestProjectFileData::framesAndFilesOfPositions()
{
    // Relative file names in the project count from the directory of the project file, not from
    // the working directory, so the expected paths are built from it.
    const QDir base = QFileInfo(kSample).absoluteDir();
    const ProjectEntityHelper helper(project_.get());

    CommonComponent* geo = helper.getSatelliteByFullName("Earth|Geo")->getMainComponent();
    QVERIFY(geo->getGeometry()->getFrame());
    QCOMPARE(geo->getGeometry()->getFrame()->getFullName(), QStringLiteral("Earth fixed"));
    QVERIFY(geo->isPositionInKm()); // geographic positions are rewritten in km
    // A position that names no frame gives a null one, so a caller must test getFrame() before
    // using it.
    QVERIFY(!geometry("Earth|Explorer|Bus")->getFrame());

    CommonPosition* orbit = geometry("Earth|Explorer|Bus")->getPosition();
    QCOMPARE(orbit->getFile()->getResolvedFileInfo().absoluteFilePath(), base.absoluteFilePath("data/explorer.oem"));
    QVERIFY(orbit->hasColorFile());
    QCOMPARE(orbit->getColorFile()->getResolvedFileInfo().absoluteFilePath(),
             base.absoluteFilePath("data/explorer-colors.txt"));
    QCOMPARE(orbit->getFile()->getStartDate(), at("2026-03-20T00:00:00"));
    QCOMPARE(orbit->getFile()->getEndDate(), at("2026-03-20T02:00:00"));
    QVERIFY(!geometry("Earth|Moon")->getPosition()->hasColorFile());

    // The track colours as the program reads them: red, then half-transparent green.
    CommonFileCcsds* colors = orbit->getColorFile();
    // The colour file has to be loaded before its lines are counted or read.
    colors->loadData(CommonFileCcsds::READ_MODE, false);
    QCOMPARE(colors->getNbLines(), 2u);
    CommonDataCcsds line;
    // Line numbers start at 0, so 1 is the second line. readData() returns the line's date and
    // leaves its columns in the object, where toColor() reads them; the two calls cannot be
    // swapped.
    QCOMPARE(MyTime(line.readData(colors, 1)), at("2026-03-20T01:00:00"));
    QCOMPARE(line.toColor(true), QColor(0, 255, 0, 128));
    // The file belongs to the shared project, so it is left unloaded for the slots that follow.
    colors->unloadData();
}

void TestProjectFileData::eventTypeTree()
{
    const CommonEventTypeManager* types = project_->getEventTypeManager();
    const CommonEventType* root = types->getRootType();
    QStringList top;
    for (const CommonEventType* type : root->getSubTypes())
        top << type->getTypeName();
    // Comparing lists also checks the order of the types. The parentheses of QStringList(...) keep
    // the preprocessor from taking the comma inside the braces for a macro argument.
    QCOMPARE(top, QStringList({"Visibility", "Eclipse entry"}));
    QStringList below;
    for (const CommonEventType* type : types->findType("Visibility")->getSubTypes())
        below << type->getTypeName();
    QCOMPARE(below, QStringList({"AOS", "LOS"}));
    // Same object, not just same name: the parent link leads back to the node that findType()
    // returns.
    QCOMPARE(types->findType("LOS")->getParentType(), types->findType("Visibility"));
}

void TestProjectFileData::decorations()
{
    const ProjectEntityHelper helper(project_.get());
    const CommonSatellite* explorer = helper.getSatelliteByFullName("Earth|Explorer");
    const CommonSatellite* relay = helper.getSatelliteByFullName("Earth|Relay");
    const CommonEventType* visibility = project_->getEventTypeManager()->findType("Visibility");

    // The look-up prefers the decoration made for this satellite, then the one without an entity
    // that serves all satellites, and gives null if the type has neither.
    const CommonEventDecoration* own = visibility->getEntityDecoration(explorer);
    QVERIFY(own);
    QCOMPARE(own->getEntity(), static_cast<const IconProvider*>(explorer));
    const CommonIcon* icon = own->getCustomIcon(nullptr, false);
    QCOMPARE(icon->getAlignment(), 7);
    QCOMPARE(icon->getTextColor(), QColor("#ffff00"));
    // The picture is the image file's: 4 x 3 pixels.
    QCOMPARE(own->getPixmap(QSize(-1, -1), nullptr, false).size(), QSize(4, 3));

    // Other satellites get the decoration for every satellite.
    const CommonEventDecoration* shared = visibility->getEntityDecoration(relay);
    QVERIFY(shared);
    QVERIFY(!shared->getEntity());
    QCOMPARE(shared->getCustomIcon(nullptr, false)->getAlignment(), 1);
    QCOMPARE(shared->getCustomIcon(nullptr, false)->getNiceColor(), QColor("#00ffff"));
    // AOS lies below Visibility but does not inherit its decorations, not even the shared one.
    QVERIFY(!project_->getEventTypeManager()->findType("AOS")->getEntityDecoration(explorer));
}

void TestProjectFileData::visibleTypes_data()
{
    QTest::addColumn<QString>("satellite");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("visibility"); // 2 shown, 1 hidden

    QTest::newRow("listed type") << "Earth|Explorer"
                                 << "AOS" << 2;
    QTest::newRow("listed top-level type") << "Earth|Explorer"
                                           << "Eclipse entry" << 2;
    QTest::newRow("type not listed") << "Earth|Explorer"
                                     << "LOS" << 1;
    // Listing AOS does not show its parent: each type is judged by its own name.
    QTest::newRow("parent of a listed type, not listed") << "Earth|Explorer"
                                                         << "Visibility" << 1;
    QTest::newRow("satellite without a list shows all") << "Earth|Relay"
                                                        << "LOS" << 2;
}

void TestProjectFileData::visibleTypes()
{
    QFETCH(QString, satellite);
    QFETCH(QString, type);
    QFETCH(int, visibility);

    const ProjectEntityHelper helper(project_.get());
    const CommonSatellite* s = helper.getSatelliteByFullName(satellite);
    const CommonEventTypeManager* types = project_->getEventTypeManager();
    // As the program reads it: the satellite's column minus the offset.
    const int column = types->column(s) - CommonEventTypeManager::_ENTITY_DECORATIONS_COLUMN_OFFSET_;
    // The list holds non-const pointers, so indexOf() needs the const taken off; the satellite is
    // only compared, not changed.
    QCOMPARE(column, int(project_->getSatelliteList().indexOf(const_cast<CommonSatellite*>(s))));
    QCOMPARE(types->findType(type)->getAppVisibility(column, 0), visibility);
}

void TestProjectFileData::eventsComeOnlyFromLoadEvents()
{
    CommonXmlReader reader;
    // A project of its own, so that loading the events leaves the shared project_ as it was and
    // the manager is sure to start empty.
    std::unique_ptr<CommonProject> project(reader.loadProject(kSample, &factory_));
    const ProjectEntityHelper helper(project.get());
    CommonSatellite* explorer = helper.getSatelliteByFullName("Earth|Explorer");
    CommonEventManager* manager = project->getGlobalEventManager()->getEventManager(explorer);
    QVERIFY(manager);
    QVERIFY(manager->getAllEvents(0).isEmpty()); // the reader made none

    project->getGlobalEventManager()->loadEvents();
    const QList<CommonEvent*> events = manager->getAllEvents(0);
    QCOMPARE(events.size(), 3);
    QCOMPARE(events.at(0)->getDate(), at("2026-03-20T00:20:00"));
    QCOMPARE(events.at(0)->getName(), QStringLiteral("Kourou pass"));
    QCOMPARE(events.at(0)->getDesc(), QStringLiteral("acquisition of signal"));
    // The file's types are the project's, not new ones.
    QCOMPARE(events.at(0)->getType(), project->getEventTypeManager()->findType("AOS"));
    QCOMPARE(events.at(1)->getType(), project->getEventTypeManager()->findType("LOS"));
    QCOMPARE(events.at(2)->getType(), project->getEventTypeManager()->findType("Eclipse entry"));
    // An event may come without a name; it then reads as empty and does not take the name of its
    // type.
    QVERIFY(events.at(2)->getName().isEmpty());
    QCOMPARE(project->getGlobalEventManager()->getFileManagers().size(), 1);
    // The file is looked up by the relative name written in the project, while the file object
    // itself holds the resolved path.
    QCOMPARE(
        project->getGlobalEventManager()->findLoadedFile("data/events.txt")->getResolvedFileInfo().absoluteFilePath(),
        QFileInfo(kSample).absoluteDir().absoluteFilePath("data/events.txt"));
    // Events must reach only the satellite they belong to, so every other manager stays empty
    // after the load.
    for (CommonSatellite* other : project->getSatelliteList())
        if (other != explorer)
            QVERIFY(other->getEventManager()->getAllEvents(0).isEmpty());
}

QTEST_MAIN(TestProjectFileData) // pixmaps need the GUI application
#include "tst_ProjectFileData.moc"
