#pragma once

// The whole program under test: the stand-in broker plays a script written by the test, the
// built orbiscan (offscreen, closing when the broker goes) follows it, and the test reads what
// both left behind: the broker's printed lines, the program's standard error and exit code, and
// the screenshots the script asked for.

#include "BrokerProcess.h"
#include "RenderCheck.h"

#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>

namespace ProgramRun {

//! The test mission (tests/data/program): one day, 21 June 2026, from 00:00 UTC.
inline QString missionPath()
{
    return QStringLiteral(ORBISCAN_TEST_DATA "/program/mission.xml");
}

//! 21 June 2026 00:00 UTC in Julian days from 1950, plus \a hours.
inline double missionDate(double hours)
{
    return 27930.0 + hours / 24.0;
}

//! Whether the built-in Natural Earth II imagery was fetched when the build was configured.
inline bool haveImagery()
{
    return QFile::exists(QStringLiteral(ORBISCAN_NE2_DIR "/local/level0/tx_0_0.jpg"));
}

struct Run
{
    // What to run.
    int clientId = 1;
    QString mode = QStringLiteral("surface");
    //! Script entries: "<delay ms> <line>"; the broker ends after the last one.
    QStringList script;

    // What came out.
    int exitCode = -1;
    QString errors;
    QStringList brokerLines;
    //! The directory screenshots are written to (a temporary one, gone with the run).
    QTemporaryDir shots;

    //! A path for the screenshot \a name in the temporary directory.
    QString shotPath(const QString& name) const { return QDir(shots.path()).filePath(name + QStringLiteral(".png")); }
    QImage shot(const QString& name) const { return QImage(shotPath(name)); }

    //! Adds a script entry.
    void send(int delayMs, const QString& line) { script << QString::number(delayMs) + QLatin1Char(' ') + line; }
    //! Sets the time at ratio 0 (the program's clock then stands still at that time).
    void setTime(int delayMs, double hours)
    {
        send(delayMs, QStringLiteral("TIME %1 0").arg(missionDate(hours), 0, 'f', 8));
    }
    /*!
     * Shows what the broker shows of the mission at first: the imagery of each map, the
     * satellite's icon and the station's. Layers, satellites and stations start hidden.
     */
    void showMission()
    {
        for (const char* layer : {"Natural Earth II", "Natural Earth II (Mercator)", "Natural Earth II (polar)"})
            send(0, QStringLiteral("CMD STRUCT LayerVisible \"Earth|%1\" true").arg(QLatin1String(layer)));
        send(0, QStringLiteral("CMD STRUCT SubEntityPointVisible \"Earth|Drifter\" true"));
        send(0, QStringLiteral("CMD STRUCT AllStationVisible \"Earth\" true"));
        send(0, QStringLiteral("CMD STRUCT StationVisible \"Earth|Station\" true"));
    }
    //! Asks for a screenshot named \a name, after the delay that lets background work land.
    void screenshot(int delayMs, const QString& name)
    {
        send(delayMs, QStringLiteral("CMD SERVICE TakeScreenshot \"%1\"").arg(shotPath(name)));
    }

    /*!
     * Plays the script: the broker starts it once the program has connected and ends after it,
     * and the program must then end on its own. False, with the reason, when either fails to
     * start or to end in time.
     */
    bool play(QString* why)
    {
        QTemporaryDir work;
        const QString scriptPath = QDir(work.path()).filePath(QStringLiteral("broker.script"));
        QFile file(scriptPath);
        if (!shots.isValid() || !work.isValid() || !file.open(QIODevice::WriteOnly)) {
            *why = QStringLiteral("cannot write the script");
            return false;
        }
        // The last entry gets a moment more, so that the program acts on it before the broker goes;
        // the pause changes nothing for a clock at ratio 0.
        file.write((script.join(QLatin1Char('\n')) + QStringLiteral("\n300 CMD TIME PAUSE\n")).toLatin1());
        file.close();

        BrokerProcess broker;
        if (!broker.start({QStringLiteral("--script"), scriptPath, QStringLiteral("--clients"), QStringLiteral("1"),
                           QStringLiteral("--date"), QString::number(missionDate(0.0), 'f', 8),
                           QStringLiteral("--ratio"), QStringLiteral("0"), QStringLiteral("--period"),
                           QStringLiteral("0")})) {
            *why = QStringLiteral("the broker did not start");
            return false;
        }
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ORBISCAN_PATH),
                      {missionPath(), QString::number(clientId), QStringLiteral("--serverport"),
                       QString::number(broker.port()), QStringLiteral("--mode"), mode,
                       QStringLiteral("--closeondisconnected"), QStringLiteral("--tempdir"), work.path()});
        // The broker's lines are gathered while it plays; it ends after its script. A program that
        // ends first (a start-up failure) leaves the broker waiting for it: nothing more comes.
        QElapsedTimer limit;
        limit.start();
        while (broker.process().state() != QProcess::NotRunning && program.state() != QProcess::NotRunning &&
               limit.elapsed() < 4 * BrokerProcess::generousMs) {
            broker.lineCount();
            QTest::qWait(20);
        }
        brokerLines = broker.lines();
        if (program.state() != QProcess::NotRunning)
            program.waitForFinished(BrokerProcess::generousMs);
        const bool ended = program.state() == QProcess::NotRunning;
        if (!ended) {
            program.kill();
            program.waitForFinished(BrokerProcess::generousMs);
        }
        errors = QString::fromUtf8(program.readAllStandardError());
        exitCode = program.exitCode();
        if (!ended) {
            *why = QStringLiteral("the program did not end with the broker; its errors:\n") + errors;
            return false;
        }
        if (broker.process().state() != QProcess::NotRunning) {
            *why = QStringLiteral("the program ended before the broker's script; its errors:\n") + errors;
            return false;
        }
        return true;
    }

    //! The broker's lines from the client, without the "client 1: " prefix.
    QStringList clientLines() const
    {
        QStringList result;
        const QString prefix = QStringLiteral("client 1: ");
        for (const QString& line : brokerLines)
            if (line.startsWith(prefix))
                result << line.mid(prefix.size());
        return result;
    }
};

/*!
 * Where a scene point is drawn in a screenshot of the map view in its fit-to-window state: the
 * framework's fit keeps a margin of 2 pixels on each side and keeps the aspect ratio, and the
 * scene, smaller than the viewport in one direction, is centred in it. \a frame is the width of
 * the view's frame around its viewport, on each side.
 */
inline QPointF fittedPixel(const QSize& shot, const QSizeF& scene, const QPointF& point, int frame)
{
    const double width = shot.width() - 2 * frame;
    const double height = shot.height() - 2 * frame;
    const double scale = std::min((width - 4.0) / scene.width(), (height - 4.0) / scene.height());
    return QPointF(frame + (width - scale * scene.width()) / 2.0 + scale * point.x(),
                   frame + (height - scale * scene.height()) / 2.0 + scale * point.y());
}

//! The frame width of a graphics view on this platform and style, as the program's view has it.
inline int viewFrameWidth()
{
    QGraphicsView view;
    return view.frameWidth();
}

//! Whether a pixel within \a radius of \a at has \a colour, each channel within \a tolerance.
inline bool colourNear(const QImage& image, const QPointF& at, const QColor& colour, int radius = 4, int tolerance = 40)
{
    const int cx = int(std::lround(at.x()));
    const int cy = int(std::lround(at.y()));
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            if (!image.valid(x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}

/*!
 * Keeps a screenshot that failed a check next to the build (the render checks' failure
 * directory): \a name.actual.png as taken, and \a name.diff.png with the checked places ringed
 * in red over a faded copy. Returns the path of the second.
 */
inline QString keepFailure(const QImage& shot, const QString& name, const QVector<QPointF>& places)
{
    QDir().mkpath(RenderCheck::failureDirectory());
    const QString base = RenderCheck::failureDirectory() + QLatin1Char('/') + name;
    shot.save(base + QStringLiteral(".actual.png"));
    QImage marked = shot.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&marked);
    painter.fillRect(marked.rect(), QColor(255, 255, 255, 96));
    painter.setPen(QPen(Qt::red, 1));
    for (const QPointF& p : places)
        painter.drawEllipse(p, 6, 6);
    painter.end();
    marked.save(base + QStringLiteral(".diff.png"));
    return base + QStringLiteral(".diff.png");
}

/*!
 * Keeps two screenshots that should have differed, or not, next to the build: both, and the
 * diff of the render checks (differing pixels red). Returns the diff's path.
 */
inline QString keepPair(const QImage& before, const QImage& after, const QString& name)
{
    QDir().mkpath(RenderCheck::failureDirectory());
    const QString base = RenderCheck::failureDirectory() + QLatin1Char('/') + name;
    before.save(base + QStringLiteral(".before.png"));
    after.save(base + QStringLiteral(".actual.png"));
    QImage diff;
    if (before.size() == after.size())
        RenderCheck::countDifferences(after, before, 16, &diff);
    diff.save(base + QStringLiteral(".diff.png"));
    return base + QStringLiteral(".diff.png");
}

} // namespace ProgramRun
