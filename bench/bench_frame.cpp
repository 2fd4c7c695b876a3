// The program's frame on a large constellation: the controller and its map view (1920 x 1080,
// offscreen) on the demo Earth with 1,000 satellites of a Walker pattern, every satellite's
// icon, label and track shown. A frame is one clock tick of the controller (the updater's
// geometry and graphics passes at the new time) and one paint through the view's own road.
// The same content, copied after each tick into a scene of plain Qt items set up the fast way,
// is painted through a view of the same size, transform and render hints as the yardstick.
//
// The orbits are written at start into the build tree (a line a minute over the demo's day,
// the demo's OEM layout), once: a later run reuses them. BENCH_FRAME_NO_ICONS or
// BENCH_FRAME_NO_TRACKS in the environment leaves the icons or the tracks hidden.

#include "App/Orbiscan.h"
#include "App/WorldView.h"
#include "Carto/Project.h"
#include "Graphics/CurveItem.h"
#include "Graphics/CurveItemGroup.h"
#include "Graphics/IconItem.h"
#include "Graphics/Scene.h"

#include "support/PlainQtScene.h"

#include <MyException.h>
#include <MyTime.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Orbiscan;

namespace {

const int satelliteCount = 1000;
const int planeCount = 20;
const int phasing = 1;
const double inclinationDegrees = 53.0;
const double altitudeKm = 550.0;
const double earthRadiusKm = 6378.137;
const double earthMu = 398600.4418;
const int lineCount = 24 * 60 + 1; // a line a minute, both ends of the day
const char* const dataVersion = "walker 1000/20/1 at 550 km, 53 deg, v2";

// The clock's default pace: 10 passes a second at a ratio of 60.
const double secondsPerTick = 6.0;

const MyTime dayStart = MyTime::fromCcsdsString(QStringLiteral("2026-06-21T00:00:00"));

QString dataDirectory()
{
    return QStringLiteral(ORBISCAN_BINARY_DIR "/bench/frame-data");
}

QString satelliteName(int index)
{
    return QStringLiteral("W%1").arg(index, 4, 10, QLatin1Char('0'));
}

// A line "2026-06-21Thh:mm:00.000 x y z vx vy vz" per minute of a circular orbit.
void writeOrbit(const QString& path, int index)
{
    const int perPlane = satelliteCount / planeCount;
    const int plane = index / perPlane;
    const int slot = index % perPlane;
    const double a = earthRadiusKm + altitudeKm;
    const double inclination = inclinationDegrees * M_PI / 180.0;
    const double node = 2.0 * M_PI * plane / planeCount;
    const double u0 = 2.0 * M_PI * slot / perPlane + 2.0 * M_PI * phasing * plane / satelliteCount;
    const double n = std::sqrt(earthMu / (a * a * a));
    const double speed = std::sqrt(earthMu / a);
    // The orbit's in-plane axes: towards the node, and 90 degrees ahead of it.
    const double e1[3] = {std::cos(node), std::sin(node), 0.0};
    const double e2[3] = {-std::sin(node) * std::cos(inclination), std::cos(node) * std::cos(inclination),
                          std::sin(inclination)};
    const std::string name = satelliteName(index).toStdString();

    std::string text;
    text.reserve(size_t(lineCount) * 110 + 1024);
    char buffer[256];
    text += "CCSDS_OEM_VERS = 2.0\nCREATION_DATE = 2026-06-20T00:00:00\nORIGINATOR = ORBISCAN BENCH\n\n"
            "META_START\n";
    std::snprintf(buffer, sizeof buffer, "OBJECT_NAME = %s\nOBJECT_ID = BENCH-%s\n", name.c_str(), name.c_str());
    text += buffer;
    text += "CENTER_NAME = EARTH\nREF_FRAME = EME2000\nTIME_SYSTEM = UTC\n"
            "START_TIME = 2026-06-21T00:00:00.000\nSTOP_TIME = 2026-06-22T00:00:00.000\n"
            "INTERPOLATION = HERMITE\nINTERPOLATION_DEGREE = 5\nMETA_STOP\n\n";
    std::snprintf(buffer, sizeof buffer, "COMMENT Two-body orbit: a = %.1f km, e = 0, i = %.2f deg\n", a,
                  inclinationDegrees);
    text += buffer;
    for (int k = 0; k < lineCount; ++k) {
        const double t = 60.0 * k;
        const double u = u0 + n * t;
        const double c = std::cos(u);
        const double s = std::sin(u);
        const int day = 21 + k / 1440;
        const int minute = k % 1440;
        std::snprintf(buffer, sizeof buffer, "2026-06-%02dT%02d:%02d:00.000 %.6f %.6f %.6f %.9f %.9f %.9f\n", day,
                      minute / 60, minute % 60, a * (c * e1[0] + s * e2[0]), a * (c * e1[1] + s * e2[1]),
                      a * (c * e1[2] + s * e2[2]), speed * (-s * e1[0] + c * e2[0]), speed * (-s * e1[1] + c * e2[1]),
                      speed * (-s * e1[2] + c * e2[2]));
        text += buffer;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(text.data(), qint64(text.size()));
}

// The part of the demo mission from \a from up to the end of \a to.
QString demoPart(const QString& from, const QString& to)
{
    QFile file(QStringLiteral(ORBISCAN_TEST_DATA "/../../samples/demo/demo-mission.xml"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read the demo mission");
    const QString text = QString::fromUtf8(file.readAll());
    const int start = text.indexOf(from);
    const int end = text.indexOf(to, start);
    if (start < 0 || end < 0)
        qFatal("the demo mission has changed: %s not found", qPrintable(from));
    return text.mid(start, end + to.size() - start) + QLatin1Char('\n');
}

// The demo's Sun, and its Earth up to its layers, with the layers the figures were measured
// with: the built-in picture under the local tile pyramid of the fetched imagery.
QString demoSkyAndEarth()
{
    QString earth = demoPart(QStringLiteral("<body name=\"Earth\""), QStringLiteral("<layers>"));
    earth += QStringLiteral("      <builtin name=\"Natural Earth II\" projection=\"Equirectangular\"/>\n"
                            "      <localTiles name=\"Natural Earth II tiles\" path=\"" ORBISCAN_NE2_DIR
                            "/local\" projection=\"Equirectangular\"/>\n    </layers>\n");
    return QStringLiteral("<sky>\n") + demoPart(QStringLiteral("<sun "), QStringLiteral("</sun>")) +
           QStringLiteral("</sky>\n") + earth;
}

// Writes the orbits and the project unless a run of this version left them; answers the project.
QString writeMission()
{
    const QDir dir(dataDirectory());
    const QString project = dir.filePath(QStringLiteral("walker-mission.xml"));
    const QString stamp = dir.filePath(QStringLiteral("VERSION"));
    {
        QFile version(stamp);
        if (QFile::exists(project) && version.open(QIODevice::ReadOnly) && version.readAll() == QByteArray(dataVersion))
            return project;
    }
    QDir().mkpath(dir.filePath(QStringLiteral("orbits")));
    QString satellites;
    for (int i = 0; i < satelliteCount; ++i) {
        const QString name = satelliteName(i);
        writeOrbit(dir.filePath(QStringLiteral("orbits/%1.oem").arg(name)), i);
        const QColor colour = QColor::fromHsv((i * 7) % 360, 200, 255);
        satellites += QStringLiteral("    <satellite name=\"%1\">\n"
                                     "      <icon alignment=\"7\" textColor=\"%2\"><shape symbol=\"triangle\" "
                                     "color=\"%2\" size=\"10\"/></icon>\n"
                                     "      <track color=\"%2\" style=\"0\" width=\"1\"/>\n"
                                     "      <component name=\"Bus\"><geometry><position file=\"orbits/%1.oem\"/>"
                                     "</geometry></component>\n"
                                     "    </satellite>\n")
                          .arg(name, colour.name());
    }
    QFile file(project);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        qFatal("cannot write the benchmark project");
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project version=\"1\">\n"
           "  <time start=\"2026-06-21T00:00:00\" end=\"2026-06-22T00:00:00\"/>\n"
           "  <application id=\"1\" type=\"2\" name=\"Orbiscan\" titleIndex=\"0\"><title text=\"Frame benchmark\"/>"
           "</application>\n"
           "  <initialState>\n    <state application=\"1\">\n"
           "      <choice name=\"SceneReference\" type=\"2\" value=\"Earth\"/>\n"
           "      <choice name=\"MapProjection\" type=\"0\" value=\"Equirectangular\"/>\n"
           "      <bool name=\"ProjectionOnHorizon\" value=\"false\"/>\n"
           "      <double name=\"FieldOfView\" value=\"90\"/>\n"
           "    </state>\n  </initialState>\n  "
        << demoSkyAndEarth() << satellites << "  </body>\n</project>\n";
    file.close();
    QFile version(stamp);
    if (version.open(QIODevice::WriteOnly | QIODevice::Truncate))
        version.write(dataVersion);
    return project;
}

// Counts the paint events of a widget.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

double milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The program on the mission, and the plain scene that copies what it draws.
struct ProgramFrame
{
    QTemporaryDir temporary;
    App::WorldView view{nullptr};
    std::unique_ptr<App::Orbiscan> controller;
    std::vector<Graphics::IconItem*> icons;
    std::vector<Graphics::CurveItemGroup*> tracks;
    std::unique_ptr<BenchSupport::FastView> plainView;
    std::unique_ptr<BenchSupport::PlainItems> plain;
    MyTime time;
    PaintCounter paints;
    PaintCounter plainPaints;

    explicit ProgramFrame(const MyTime& start)
        : time(start)
    {
        try {
            controller = std::make_unique<App::Orbiscan>(1, 0, QFileInfo(writeMission()), QDir(QString()),
                                                         QDir(temporary.path()), Carto::SurfaceMode);
            view.resize(1920, 1080);
            controller->setWorldView(&view);
        } catch (const MyException& e) {
            qFatal("%s", qPrintable(e.getText()));
        }
        view.show();
        view.viewport()->installEventFilter(&paints);
        Carto::Project* project = controller->getProject();
        for (int i = 0; i < satelliteCount; ++i) {
            const QString name = QStringLiteral("Earth|") + satelliteName(i);
            // Either part can be left out to see what the other costs.
            project->slotEnableSubEntityPoint(name, !qEnvironmentVariableIsSet("BENCH_FRAME_NO_ICONS"));
            project->slotEnableTrack(name, !qEnvironmentVariableIsSet("BENCH_FRAME_NO_TRACKS"));
        }
        frame(); // the first paint finds the view and fills the caches
        buildPlainScene();
    }

    ~ProgramFrame()
    {
        view.releaseHandlers();
        controller.reset();
    }

    //! One tick of the controller; answers its milliseconds.
    double update()
    {
        time += MyDuration(secondsPerTick, MyDuration::SECOND);
        const auto start = std::chrono::steady_clock::now();
        controller->slotTick(time);
        return milliseconds(std::chrono::steady_clock::now() - start);
    }

    //! The paint the tick asked for, through the view's own road; answers its milliseconds.
    double paint()
    {
        const auto start = std::chrono::steady_clock::now();
        while (view.isFramePending())
            QCoreApplication::processEvents();
        return milliseconds(std::chrono::steady_clock::now() - start);
    }

    void frame()
    {
        update();
        paint();
    }

    /*!
     * The plain scene's paint of what the program drew last, through the framework's road (the
     * scene's change signal, the view's update, the paint event); answers its milliseconds.
     */
    double paintPlain()
    {
        copyToPlain();
        const int before = plainPaints.paints;
        const auto start = std::chrono::steady_clock::now();
        while (plainPaints.paints == before)
            QCoreApplication::processEvents();
        return milliseconds(std::chrono::steady_clock::now() - start);
    }

    void buildPlainScene()
    {
        Graphics::Scene* scene = controller->getScene();
        for (QGraphicsItem* item : scene->items()) {
            if (auto* icon = dynamic_cast<Graphics::IconItem*>(item))
                icons.push_back(icon);
            else if (auto* group = dynamic_cast<Graphics::CurveItemGroup*>(item))
                tracks.push_back(group);
        }
        // The map without items, as the plain view's cached background.
        QList<QGraphicsItem*> hidden;
        for (QGraphicsItem* item : scene->items()) {
            if (!item->parentItem() && item->isVisible()) {
                item->setVisible(false);
                hidden << item;
            }
        }
        QImage background(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&background);
            view.viewport()->render(&painter);
        }
        for (QGraphicsItem* item : hidden)
            item->setVisible(true);

        plainView = std::make_unique<BenchSupport::FastView>(scene->sceneRect(), view.viewport()->size());
        plainView->view.setRenderHints(view.renderHints());
        plainView->view.setOptimizationFlags(view.optimizationFlags());
        plainView->view.setTransform(view.transform());
        plainView->view.centerOn(view.mapToScene(view.viewport()->rect().center()));
        plainView->view.setCacheMode(QGraphicsView::CacheBackground);
        QBrush brush(background);
        brush.setTransform(plainView->view.viewportTransform().inverted());
        plainView->scene.setBackgroundBrush(brush);
        plain = std::make_unique<BenchSupport::PlainItems>(&plainView->scene);
        for (Graphics::IconItem* icon : icons) {
            const QPixmap pixmap = icon->getPixmap();
            plain->addIcon(pixmap, icon->getText(), icon->getTextColor(),
                           QPointF(-pixmap.width() / 2.0, -pixmap.height() / 2.0),
                           QPointF(pixmap.width() / 2.0 + 2.0, -pixmap.height() / 2.0));
        }
        plainView->view.viewport()->installEventFilter(&plainPaints);
        plainView->view.viewport()->repaint();
    }

    void copyToPlain()
    {
        for (size_t i = 0; i < icons.size(); ++i) {
            plain->setIconVisible(int(i), icons[i]->isVisible());
            plain->setIconPos(int(i), icons[i]->scenePos());
        }
        for (size_t i = 0; i < tracks.size(); ++i) {
            QList<QPolygonF> pieces;
            QColor colour;
            if (tracks[i]->isVisible()) {
                for (QGraphicsItem* child : tracks[i]->childItems()) {
                    auto* curve = static_cast<QGraphicsPathItem*>(child);
                    if (curve->path().isEmpty())
                        continue;
                    pieces << curve->path().toSubpathPolygons();
                    colour = curve->pen().color();
                }
            }
            plain->setTrack(int(i), pieces, colour);
        }
    }

    int visibleIcons() const
    {
        int count = 0;
        for (Graphics::IconItem* icon : icons)
            count += icon->isVisible() ? 1 : 0;
        return count;
    }

    int drawnCurves() const
    {
        int count = 0;
        for (Graphics::CurveItemGroup* group : tracks) {
            if (!group->isVisible())
                continue;
            for (QGraphicsItem* child : group->childItems())
                count += static_cast<QGraphicsPathItem*>(child)->path().isEmpty() ? 0 : 1;
        }
        return count;
    }
};

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// One program for the whole run: the process-wide projection is set once.
ProgramFrame* program = nullptr;

// Frames from \a start on, a tick of six seconds each.
void runFrames(benchmark::State& state, const MyTime& start)
{
    ProgramFrame& frame = *program;
    frame.time = start;
    // Two frames: the first at the new time samples every track, the second keeps samples.
    frame.frame();
    frame.frame();
    frame.paints.paints = 0;
    frame.plainPaints.paints = 0;
    double update = 0.0;
    double paint = 0.0;
    double plain = 0.0;
    for (auto _ : state) {
        const double u = frame.update();
        const double p = frame.paint();
        state.PauseTiming();
        plain += frame.paintPlain();
        state.ResumeTiming();
        update += u;
        paint += p;
    }
    const double n = double(state.iterations());
    state.counters["update_ms"] = update / n;
    state.counters["paint_ms"] = paint / n;
    state.counters["plain_paint_ms"] = plain / n;
    state.counters["paint_ratio"] = plain > 0.0 ? paint / plain : 0.0;
    state.counters["icons"] = frame.visibleIcons();
    state.counters["curves"] = frame.drawnCurves();
    // One paint of each view per frame, or the paints measured hold more than their own.
    state.counters["paints"] = frame.paints.paints / n;
    state.counters["plain_paints"] = frame.plainPaints.paints / n;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

// The demo's opening: time runs from the start of the data, so for two hours every track's
// window starts on its lower bound and keeps the instants it sampled the tick before.
void BM_ProgramFrame(benchmark::State& state)
{
    runFrames(state, dayStart + MyDuration(10.0, MyDuration::MINUTE));
}
BENCHMARK(BM_ProgramFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

// The opening's updates alone, the paint skipped (the frame-pending mark cleared by hand), to
// profile the update apart from the paint.
void BM_ProgramUpdateOnly(benchmark::State& state)
{
    ProgramFrame& frame = *program;
    frame.time = dayStart + MyDuration(10.0, MyDuration::MINUTE);
    frame.frame();
    double update = 0.0;
    for (auto _ : state) {
        update += frame.update();
        frame.view.setFramePending(false);
    }
    state.counters["update_ms"] = update / double(state.iterations());
}
BENCHMARK(BM_ProgramUpdateOnly)->Unit(benchmark::kMillisecond)->Iterations(300);

// Mid-day: the window moves with the time, so six seconds later every instant has moved and
// every track samples its whole window again.
void BM_ProgramFrameMidDay(benchmark::State& state)
{
    runFrames(state, dayStart + MyDuration(12.0, MyDuration::HOUR));
}
BENCHMARK(BM_ProgramFrameMidDay)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    program = new ProgramFrame(dayStart);
    benchmark::RunSpecifiedBenchmarks();
    delete program;
    benchmark::Shutdown();
    return 0;
}
