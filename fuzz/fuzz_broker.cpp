// The fuzzing harness: hostile broker lines against the built program, for as long as asked.
//
// For each run (a client and a mode of the project), it starts the stand-in broker and the
// program, and sends the program through the broker's standard input lines made from the parser's
// own command tables (every group and command word, the time and data messages) with random,
// extreme, non-finite, subnormal, huge, empty and quoted arguments, names of the project's
// entities and layers, and hostile files (a named pipe, a device, a directory, files of other
// kinds). After every batch it sends "CMD SERVICE SynchroRequested" and waits at most 5 s for
// "CMD SERVICE Synchronized"; it reports a program that stops (a crash), writes a sanitizer
// report, stops answering (a hang) or does not end when the broker goes.
//
// The layer mode (--layers) adds to the project's first list of layers two local pyramids, which
// it damages (HostileFiles), and three web layers on a tile server of its own on 127.0.0.1
// (HostileTileServer), which answers badly at random; it shows them all and takes the view over
// them at every zoom. A run is then lives of the program, each on a world of its own seed (the
// pyramids, the damage to the cache that the last life left, the server's answers); a life's end
// is checked as a run's, and so is the victim that the damaged cache's links lead to.
//
// The seed is printed; with the same seed and the same runs, the same lines are sent (what the
// program made of them between two answers may differ with the timing), and in the layer mode the
// same files are damaged and the server answers the same requests alike. Every line sent, and the
// program's error output, are kept in the log directory, so a failure can be replayed with the
// broker's --script, or with --replay, which also makes each life's world again. README,
// "Testing", says how to run it with the sanitizers.

#include "FuzzRandom.h"
#include "HostileFiles.h"
#include "HostileTileServer.h"

#include "App/DisplayCommands.h"
#include "App/EventCommands.h"
#include "App/PropertyCommands.h"
#include "App/ServiceCommands.h"

#include <CommonEventType.h>
#include <CommonEventTypeManager.h>
#include <CommonFactory.h>
#include <CommonNamedObject.h>
#include <CommonProject.h>
#include <CommonXmlReader.h>
#include <Layer.h>
#include <MyException.h>
#include <MyTime.h>
#include <StringTools.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <sys/stat.h>

using Orbiscan::App::BrokerArguments;
using Orbiscan::App::BrokerCommandTable;
using Orbiscan::Fuzz::FuzzRandom;
using Orbiscan::Fuzz::HostileFiles;
using Orbiscan::Fuzz::HostileTileServer;

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// What the project offers as targets of the commands.
struct Targets
{
    QStringList names;      //!< full names of every named part (entities, layers, frames, links)
    QStringList bodies;     //!< full names of the bodies
    QStringList eventTypes; //!< event type names
    QStringList layers;     //!< full names of the layers
    QStringList dataFiles;  //!< data files the project names (orbits, attitudes, events...)
    QString eventFile;      //!< one of the project's event files, for loading it again
    double startJd = 27930.0;
    double endJd = 27931.0;
};

Targets readTargets(const QString& projectPath)
{
    Targets targets;
    CommonFactory factory;
    CommonXmlReader reader;
    std::unique_ptr<CommonProject> project(reader.loadProject(projectPath, &factory));
    project->walkDescendants([&targets](CommonProjectPart* part) {
        if (auto* named = dynamic_cast<CommonNamedObject*>(part)) {
            targets.names << named->getFullName();
            if (named->getType() == CommonNamedObject::eBody ||
                named->getType() == CommonNamedObject::eBodyWithoutGeometry)
                targets.bodies << named->getFullName();
            if (dynamic_cast<Structure::Layers::Layer*>(part))
                targets.layers << named->getFullName();
        }
        return true;
    });
    if (CommonEventTypeManager* types = project->getEventTypeManager())
        types->getRootType()->forEachType(
            [&targets](CommonEventType* type) { targets.eventTypes << type->getTypeName(); });
    // The data files are every .oem, .aem and .txt next to the project, which is where the
    // project names them (the reader only records them).
    const QDir dir = QFileInfo(projectPath).dir();
    QDirIterator files(dir.path(), {"*.oem", "*.aem", "*.txt"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        targets.dataFiles << path;
        if (targets.eventFile.isEmpty() && QFileInfo(path).fileName().contains(QLatin1String("event")))
            targets.eventFile = path;
    }
    targets.dataFiles.sort();
    targets.startJd = project->getStartTime().toJD1950();
    targets.endJd = project->getEndTime().toJD1950();
    return targets;
}

// Whether the program answers \a line with "CMD SERVICE Synchronized": when the parser can split
// it and it asks for that.
bool asksForAnswer(const QString& line)
{
    try {
        const QStringList split = smartSplit(line.trimmed());
        return split.size() >= 3 && split.at(0) == QLatin1String("CMD") && split.at(1) == QLatin1String("SERVICE") &&
               split.at(2) == QLatin1String("SynchroRequested");
    } catch (const MyException&) {
        return false;
    }
}

// Makes the lines of one run from its seed.
class LineMaker
{
public:
    //! With \a layers, a third of the lines show, hide, fade and travel over those layers.
    LineMaker(quint64 seed, const Targets& targets, const QString& workDir, const QStringList& layers = QStringList())
        : random_(seed)
        , targets_(targets)
        , work_(workDir)
        , layers_(layers)
    {
        tables_.push_back(std::make_unique<Orbiscan::App::DisplayCommands>());
        tables_.push_back(std::make_unique<Orbiscan::App::PropertyCommands>());
        tables_.push_back(std::make_unique<Orbiscan::App::EventCommands>());
        tables_.push_back(std::make_unique<Orbiscan::App::ServiceCommands>());
    }

    //! The next line; \a synchro is set when the line asks for an answer of its own.
    QString next(bool* synchro)
    {
        *synchro = false;
        if (!layers_.isEmpty() && chance(3))
            return layerLine();
        const int pick = int(below(100));
        if (pick < 4)
            return timeLine();
        if (pick < 7)
            return clockLine();
        if (pick < 9)
            return dataLine();
        if (pick < 12)
            return junk();
        const BrokerCommandTable& table = *tables_[below(tables_.size())];
        const BrokerCommandTable::Command& command = table.commands().at(int(below(table.commands().size())));
        QString word = command.word;
        if (chance(3))
            word = chance(2) ? word.toLower() : word.left(int(below(word.size() + 1)));
        QStringList tokens = table.group().split(QLatin1Char(' '));
        tokens << word;
        tokens << arguments(command);
        // Too few tokens, or more than the command reads.
        if (chance(5))
            tokens = tokens.mid(0, int(below(tokens.size() + 1)));
        else if (chance(5))
            tokens << anyToken();
        const QString line = tokens.join(QLatin1Char(' '));
        *synchro = asksForAnswer(line);
        return line;
    }

private:
    quint64 below(quint64 n) { return random_.below(n); }
    bool chance(int oneIn) { return random_.chance(oneIn); }
    template <typename T>
    const T& oneOf(const QList<T>& list)
    {
        return random_.oneOf(list);
    }

    static QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

    QStringList arguments(const BrokerCommandTable::Command& command)
    {
        const QString& w = command.word;
        // Forms that reach further than the kinds alone, half of the time.
        if (chance(2)) {
            if (w == QLatin1String("TakeScreenshot"))
                return {quoted(chance(4) ? hostilePath() : work_.filePath(QStringLiteral("shot%1").arg(below(3))))};
            if (w == QLatin1String("ViewInfos"))
                return chance(4) ? QStringList{"Default"} : QStringList{real(), real(), real(), real()};
            if (w == QLatin1String("ProjectionCenter"))
                return {quoted(QStringList{real(), real(), real(), real()}.join(QLatin1Char(' ')))};
            if (w == QLatin1String("WindowGeometry"))
                return {integer(), integer(), integer(), integer()};
            if (w == QLatin1String("CreateROI")) {
                QStringList points;
                for (int i = int(below(8)); i >= 0; --i)
                    points << real() + QLatin1Char(',') + real();
                return {quoted(text()), quoted(targets_.bodies.isEmpty() ? text() : oneOf(targets_.bodies)),
                        quoted(points.join(QLatin1Char(' ')))};
            }

            if (w == QLatin1String("LoadFile"))
                return {quoted(dataPath()), quoted(name())};
            if (w == QLatin1String("ReloadFile") || w == QLatin1String("UnloadFile"))
                return {quoted(dataPath())};
            if (w == QLatin1String("VisibleEvents")) {
                QStringList list{quoted(name())};
                for (int i = int(below(4)); i > 0; --i)
                    list << quoted(targets_.eventTypes.isEmpty() ? text() : oneOf(targets_.eventTypes));
                return list;
            }
            if (w == QLatin1String("ClusterVisible"))
                return {quoted(name()), quoted(oneOf(QStringList{"none", "all", "All", "all except " + text(),
                                                                 "none except " + text() + ", " + text()}))};
            if (w == QLatin1String("StationSatelliteLinksTextFont"))
                return {quoted(oneOf(QStringList{"Sans,12,-1,5,50,0,0,0,0,0", "Sans," + real(), ",,,,", text()}))};
        }
        QStringList tokens;
        for (BrokerArguments::Kind kind : command.values)
            tokens << value(kind);
        return tokens;
    }

    QString value(BrokerArguments::Kind kind)
    {
        switch (kind) {
        case BrokerArguments::Text:
            return quoted(chance(3) ? text() : name());
        case BrokerArguments::Flag:
            return oneOf(QStringList{"true", "false", "true", "false", "TRUE", "1", "", "\"\""});
        case BrokerArguments::Real:
            return real();
        case BrokerArguments::Integer:
        case BrokerArguments::UnsignedInteger:
            return integer();
        case BrokerArguments::Colour:
            return oneOf(QStringList{"red", "#00ff00", "#80ff0000", "#fff", "#12345", "transparent", "nocolour",
                                     "#" + QString::number(below(1u << 31), 16), ""});
        case BrokerArguments::Rest: {
            QStringList rest;
            for (int i = int(below(5)); i > 0; --i)
                rest << anyToken();
            return rest.join(QLatin1Char(' '));
        }
        }
        return anyToken();
    }

    QString real()
    {
        switch (below(12)) {
        case 0:
            return oneOf(QStringList{"nan", "NaN", "-nan", "inf", "-inf", "infinity", "1e400", "-1e400"});
        case 1:
            return oneOf(QStringList{"4.9e-324", "-4.9e-324", "1e-320", "2.2250738585072014e-308", "1e-200"});
        case 2:
            return oneOf(QStringList{"1.7976931348623157e308", "-1.7976931348623157e308", "1e300", "-1e300", "1e20",
                                     "2147483648", "9.3e18"});
        case 3:
            return oneOf(QStringList{"0", "-0", "0.0", "1", "-1", "90", "-90", "180", "-180", "360", "0.5"});
        case 4:
            return oneOf(QStringList{"", "x", "1,5", "0x10", "1e", "--1", "+-2", ".", "1.2.3"});
        case 5:
            // A date of the project, as the time messages carry them.
            return QString::number(targets_.startJd + (targets_.endJd - targets_.startJd) * random_.uniform(-0.5, 1.5),
                                   'f', 8);
        default: {
            const double magnitude = std::pow(10.0, random_.uniform(-8.0, 12.0));
            return QString::number((chance(2) ? -1.0 : 1.0) * magnitude *
                                       std::generate_canonical<double, 53>(random_.engine()),
                                   'g', int(1 + below(17)));
        }
        }
    }

    QString integer()
    {
        switch (below(6)) {
        case 0:
            return oneOf(QStringList{"2147483647", "-2147483648", "2147483648", "4294967295", "4294967296", "-1", "0",
                                     "99999999999999999999"});
        case 1:
            return oneOf(QStringList{"", "x", "1.5", "0x10", "1e3", "+5", "--5"});
        case 2:
            return QString::number(qint64(below(1u << 31)) - (1ll << 30));
        default:
            return QString::number(qint64(below(4000)) - 1000);
        }
    }

    QString name()
    {
        if (targets_.names.isEmpty() || chance(10))
            return text();
        QString n = oneOf(targets_.names);
        if (chance(10))
            n += QLatin1Char('|') + text(); // a part that is not there
        return n;
    }

    QString text()
    {
        switch (below(10)) {
        case 0:
            return QString();
        case 1:
            return QString(int(1 + below(20000)), QLatin1Char('A' + char(below(26))));
        case 2: {
            QString bytes;
            for (int i = int(below(40)); i > 0; --i) {
                const auto c = char16_t(1 + below(255));
                if (c != '\n' && c != '"')
                    bytes += QChar(c);
            }
            return bytes;
        }
        case 3:
            return oneOf(QStringList{"Earth|", "|", "||", "Earth||LEO", " Earth", "Earth ", "%1", "%n", "<b>x</b>",
                                     "${distance}", "\\", "'", "\t"});
        default: {
            static const char letters[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-|.,";
            QString word;
            for (int i = int(1 + below(16)); i > 0; --i)
                word += QLatin1Char(letters[below(sizeof letters - 1)]);
            return word;
        }
        }
    }

    QString anyToken()
    {
        switch (below(4)) {
        case 0:
            return real();
        case 1:
            return integer();
        case 2:
            return quoted(text());
        default:
            return name().contains(QLatin1Char(' ')) ? quoted(name()) : name();
        }
    }

    QString hostilePath()
    {
        return oneOf(QStringList{work_.filePath(QStringLiteral("pipe")), work_.filePath(QStringLiteral("pipe.png")),
                                 work_.filePath(QStringLiteral("directory")),
                                 work_.filePath(QStringLiteral("no/such/directory/shot")), QStringLiteral("/dev/zero"),
                                 QStringLiteral("/dev/null"), QStringLiteral("/proc/self/status"), QString(),
                                 QString(300, QLatin1Char('x')), work_.filePath(QString(300, QLatin1Char('y')))});
    }

    QString dataPath()
    {
        switch (below(4)) {
        case 0:
            return hostilePath();
        case 1:
            return targets_.eventFile.isEmpty() ? text() : targets_.eventFile;
        case 2:
            return oneOf(QStringList{work_.filePath(QStringLiteral("empty")), work_.filePath(QStringLiteral("junk")),
                                     work_.filePath(QStringLiteral("events"))});
        default:
            return targets_.dataFiles.isEmpty() ? text() : oneOf(targets_.dataFiles);
        }
    }

    QString timeLine()
    {
        if (chance(3))
            return QStringLiteral("TIME ") + real() + (chance(2) ? QStringLiteral(" ") + real() : QString());
        const double date = targets_.startJd + (targets_.endJd - targets_.startJd) * random_.uniform(0.0, 1.0);
        const QString ratio = oneOf(QStringList{"0", "1", "60", "3600", "-60", "-3600", "86400", "1e6"});
        return QStringLiteral("TIME %1 %2").arg(date, 0, 'f', 8).arg(ratio);
    }

    QString clockLine()
    {
        switch (below(4)) {
        case 0:
            return QStringLiteral("CMD TIME PAUSE");
        case 1:
            return QStringLiteral("CMD TIME PLAY");
        default:
            return QStringLiteral("CMD TIME TimeModeChangedTo ") +
                   oneOf(QStringList{"STANDALONE", "REGULATED", "SYSTIME", "RECORDING", "standalone", "", text()});
        }
    }

    QString dataLine()
    {
        return QStringLiteral("DATA %1 %2 %3")
            .arg(real(), quoted(name()), quoted(QStringList{real(), real(), real()}.join(' ')));
    }

    QString junk()
    {
        switch (below(6)) {
        case 0:
            return QString();
        case 1:
            return QStringLiteral("CMD");
        case 2:
            return QStringLiteral("CMD ") + oneOf(QStringList{"STRUCT", "PROP", "EVENT", "SERVICE", "TIME", "HELLO"});
        case 3:
            return QStringLiteral("CMD STRUCT TrackVisible \"Earth|LEO true"); // an unclosed quote
        case 4:
            return text();
        default:
            return QString(int(1 + below(200000)), QLatin1Char('"'));
        }
    }

    // The layer mode's own lines: the layers shown (mostly) or hidden, faded, and the view taken
    // over them at every zoom, so that every level of every pyramid is asked for.
    QString layerLine()
    {
        const QString layer = quoted(oneOf(layers_));
        switch (below(12)) {
        case 0:
        case 1:
        case 2:
            return QStringLiteral("CMD STRUCT LayerVisible %1 %2")
                .arg(layer, chance(5) ? QStringLiteral("false") : QStringLiteral("true"));
        case 3:
            return QStringLiteral("CMD STRUCT LayerOpacity %1 %2")
                .arg(layer, chance(4) ? real() : QString::number(random_.uniform(0.0, 1.0)));
        case 4:
        case 5:
        case 6:
        case 7: {
            // From the whole map to far past the finest level.
            const double scale = std::pow(10.0, random_.uniform(1.0, 9.5));
            return QStringLiteral("CMD PROP ViewInfos %1 %1 %2 %3")
                .arg(scale, 0, 'g', 6)
                .arg(std::floor(random_.uniform(0.0, 2.0 * scale)), 0, 'f', 0)
                .arg(std::floor(random_.uniform(0.0, scale)), 0, 'f', 0);
        }
        case 8:
            return QStringLiteral("CMD PROP ViewInfos Default");
        case 9: {
            // A centre anywhere: a unit quaternion.
            double q[4];
            double norm = 0.0;
            for (double& v : q) {
                v = random_.uniform(-1.0, 1.0);
                norm += v * v;
            }
            norm = std::sqrt(std::max(norm, 1e-12));
            return QStringLiteral("CMD PROP ProjectionCenter \"%1 %2 %3 %4\"")
                .arg(q[0] / norm, 0, 'g', 8)
                .arg(q[1] / norm, 0, 'g', 8)
                .arg(q[2] / norm, 0, 'g', 8)
                .arg(q[3] / norm, 0, 'g', 8);
        }
        case 10:
            return QStringLiteral("CMD PROP WindowGeometry 0 0 %1 %2").arg(200 + below(2800)).arg(150 + below(1600));
        default:
            return QStringLiteral("CMD SERVICE TakeScreenshot %1")
                .arg(quoted(work_.filePath(QStringLiteral("layers%1").arg(below(3)))));
        }
    }

    FuzzRandom random_;
    const Targets& targets_;
    QDir work_;
    QStringList layers_;
    std::vector<std::unique_ptr<BrokerCommandTable>> tables_;
};

struct Run
{
    int client = 1;
    QString mode;
    QString label() const { return QStringLiteral("%1:%2").arg(client).arg(mode); }
};

struct Outcome
{
    qint64 lines = 0;
    qint64 answers = 0;
    qint64 slowestMs = 0;
    qint64 peakKb = 0; //!< the program's peak resident memory
    int lives = 0;     //!< layer mode: the program's lives
    QString fault;     //!< empty: none
};

// The markers of a report in the program's error output.
const QStringList reportMarkers{"ERROR: AddressSanitizer",
                                "ERROR: LeakSanitizer",
                                "runtime error:",
                                "AddressSanitizer:DEADLYSIGNAL",
                                "SUMMARY: UndefinedBehaviorSanitizer",
                                "SUMMARY: AddressSanitizer",
                                "QFATAL",
                                "ASSERT failure"};

// Copies the project's directory into \a to: the program resolves relative names of screenshots
// against its project, and a run writes nothing outside its own directory.
QString copyProject(const QString& projectPath, const QDir& to)
{
    const QDir from = QFileInfo(projectPath).dir();
    QDirIterator files(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString target = to.filePath(from.relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(path, target);
    }
    return to.filePath(QFileInfo(projectPath).fileName());
}

// The part of a log that shows what went wrong: from a little before the first report marker, or
// the end when there is none.
QString excerpt(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromLatin1(file.readAll());
    for (const QString& marker : reportMarkers) {
        const int at = text.indexOf(marker);
        if (at >= 0)
            return text.mid(std::max(0, at - 200), 4000);
    }
    return text.right(3000);
}

// Sets up the hostile files of a run's directory: named pipes nobody writes (one a screenshot's
// name), a directory, an empty file, bytes of no kind, and a copy of an event file.
void makeHostileFiles(const QDir& dir, const Targets& targets)
{
    ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600);
    ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.png"))).constData(), 0600);
    dir.mkpath(QStringLiteral("directory"));
    QFile(dir.filePath(QStringLiteral("empty"))).open(QIODevice::WriteOnly);
    QFile junk(dir.filePath(QStringLiteral("junk")));
    if (junk.open(QIODevice::WriteOnly)) {
        QByteArray bytes(4096, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) & 0xff);
        junk.write(bytes);
    }
    if (!targets.eventFile.isEmpty())
        QFile::copy(targets.eventFile, dir.filePath(QStringLiteral("events")));
}

// A run's lines file as the harness reads it back: the lines of each life of the program, with
// the seed of the life (the layer mode writes "# life <n> seed <seed>" before each; a file of the
// broker mode is one life without one).
struct RecordedLife
{
    quint64 seed = 0;
    bool seeded = false;
    QStringList lines;
};

QList<RecordedLife> readRecording(const QByteArray& text)
{
    static const QRegularExpression marker(QStringLiteral("^# life \\d+ seed (\\d+)$"));
    QList<RecordedLife> lives;
    // Script lines: a delay, a blank, the line.
    for (const QByteArray& entry : text.split('\n')) {
        const QRegularExpressionMatch m = marker.match(QString::fromLatin1(entry));
        if (m.hasMatch()) {
            RecordedLife life;
            life.seed = m.captured(1).toULongLong();
            life.seeded = true;
            lives << life;
        } else if (entry.startsWith("0 ")) {
            if (lives.isEmpty())
                lives << RecordedLife();
            lives.last().lines << QString::fromLatin1(entry.mid(2));
        }
    }
    return lives;
}

// The peak resident memory of a process so far, in kB (0 when it cannot be read).
qint64 peakMemoryKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Where a program that does not answer or does not end is: every thread's stack, by gdb when it
// is installed, into \a path. It says nothing else and changes nothing in the program.
void dumpStacks(qint64 pid, const QString& path)
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty() || pid <= 0)
        return;
    QProcess dump;
    dump.setStandardOutputFile(path, QIODevice::Truncate);
    dump.setStandardErrorFile(QProcess::nullDevice());
    dump.start(gdb, {"-p", QString::number(pid), "-batch", "-ex", "thread apply all bt 40"});
    if (!dump.waitForFinished(120000))
        dump.kill();
}

// The layers the layer mode adds to the first body with layers: two local pyramids (one damaged
// here and there, one mostly damaged) and three web layers on the harness's own server, in the two
// reference systems of the maps.
const QStringList addedLayers{"Pyramid", "Damaged pyramid", "WMS", "WMTS", "WMTS relief"};

QString layerElements(const QDir& dir, quint16 port)
{
    const QString server = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const QString wms = server + QStringLiteral("/wms?SERVICE=WMS&VERSION=1.3.0&LAYERS=ne&STYLES=&CRS=EPSG:4326&"
                                                "FORMAT=image/png");
    const QString wmts = server + QStringLiteral("/wmts?SERVICE=WMTS&LAYER=ne&TILEMATRIXSET=geodetic");
    const QString relief =
        server + QStringLiteral("/relief/wmts?SERVICE=WMTS&LAYER=relief&STYLE=default&TILEMATRIXSET=mercator");
    return QStringLiteral("<localTiles name=\"%1\" path=\"%2\"/>\n<localTiles name=\"%3\" path=\"%4\"/>\n"
                          "<webTiles name=\"%5\" url=\"%6\"/>\n<webTiles name=\"%7\" url=\"%8\"/>\n"
                          "<webTiles name=\"%9\" url=\"%10\"/>\n")
        .arg(addedLayers.at(0), dir.filePath(QStringLiteral("pyramid")).toHtmlEscaped(), addedLayers.at(1),
             dir.filePath(QStringLiteral("damaged-pyramid")).toHtmlEscaped(), addedLayers.at(2), wms.toHtmlEscaped(),
             addedLayers.at(3), wmts.toHtmlEscaped(), addedLayers.at(4))
        .arg(relief.toHtmlEscaped());
}

// The project of a life of the layer mode: the copy's first list of layers with the added ones.
bool addLayers(const QString& projectPath, const QDir& dir, quint16 port)
{
    QFile file(projectPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const int at = text.indexOf(QLatin1String("</layers>"));
    if (at < 0)
        return false;
    text.insert(at, layerElements(dir, port));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
}

// The lines of the demo's own commands file (beside the project) for a mode: what a life of the
// layer mode starts with, so that the view shows what the demo shows.
QStringList demoCommands(const QString& projectPath, const QString& mode)
{
    QFile file(QFileInfo(projectPath).dir().filePath(QStringLiteral("demo-commands.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression modes(QStringLiteral("^\\[([a-z ]+)\\]\\s*(.*)$"));
    QStringList lines;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch m = modes.match(line);
        if (!m.hasMatch())
            lines << line;
        else if (m.captured(1).split(QLatin1Char(' ')).contains(mode))
            lines << m.captured(2);
    }
    return lines;
}

// The tile cache of a run: the directories the program made under its --tempdir.
QString cacheRootOf(const QDir& dir)
{
    return dir.filePath(QStringLiteral("Kartovian"));
}

class Harness
{
public:
    QString brokerPath;
    QString programPath;
    QString projectPath;
    QString logDir;
    qint64 seconds = 120;
    int batch = 40;
    int answerMs = 5000;
    bool leaks = false;
    //! The layer mode: layers added to the project, on damaged pyramids and the harness's server.
    bool layers = false;
    //! Layer mode: the longest life of the program, in seconds; a run is as many lives as fit.
    qint64 lifeSeconds = 60;
    //! A peak resident memory of the program above this many kB is a fault (0: none is).
    qint64 memoryLimitKb = 0;
    //! Lines to send instead of made ones (a run's .lines file), or none.
    QList<RecordedLife> replay;
    Targets targets;

    Outcome play(const Run& run, quint64 seed)
    {
        Outcome outcome;
        QTemporaryDir work(QDir(logDir).filePath(QStringLiteral("work-XXXXXX")));
        const QDir dir(work.path());
        makeHostileFiles(dir, targets);
        const QString base = QDir(logDir).filePath(QStringLiteral("run-%1-%2").arg(run.client).arg(run.mode));
        QFile sent(base + QStringLiteral(".lines"));
        QFile printed(base + QStringLiteral(".broker"));
        // The logs that every life of the run adds to.
        for (const char* suffix : {".memory", ".server", ".damage", ".stacks"})
            QFile::remove(base + QLatin1String(suffix));
        if (!sent.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            !printed.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            outcome.fault = QStringLiteral("cannot write the logs in ") + logDir;
            return outcome;
        }
        Life life(run, base, dir, sent, printed);
        if (!layers) {
            life.project = copyProject(projectPath, QDir(dir.filePath(QStringLiteral("project"))));
            life.targets = targets;
            life.seed = seed;
            life.lines = replay.isEmpty() ? nullptr : &replay.first().lines;
            live(life, seconds * 1000, outcome);
            return outcome;
        }

        HostileTileServer server;
        if (!server.port()) {
            outcome.fault = QStringLiteral("the tile server could not listen on 127.0.0.1");
            return outcome;
        }
        const HostileFiles files(dir.path());
        QElapsedTimer clock;
        clock.start();
        for (int index = 1;; ++index) {
            const qint64 leftMs = seconds * 1000 - clock.elapsed();
            if (replay.isEmpty() ? leftMs < 5000 : index > replay.size())
                break;
            const RecordedLife* recorded = replay.isEmpty() ? nullptr : &replay.at(index - 1);
            life.seed = recorded && recorded->seeded
                            ? recorded->seed
                            : FuzzRandom::derive(seed, QByteArrayLiteral("life"), quint64(index));
            life.lines = recorded ? &recorded->lines : nullptr;
            sent.write(QStringLiteral("# life %1 seed %2\n").arg(index).arg(life.seed).toLatin1());

            // The life's world, from its seed: the pyramids, the cache as the last life left it
            // with some of it damaged, the server's answers, the project on that server.
            FuzzRandom random(FuzzRandom::derive(life.seed, QByteArrayLiteral("files"), 0));
            QStringList damaged = files.writePyramid(dir.filePath(QStringLiteral("pyramid")), random, false);
            damaged << files.writePyramid(dir.filePath(QStringLiteral("damaged-pyramid")), random, true);
            damaged << files.damageCache(cacheRootOf(dir), random, int(random.below(12)));
            QFile damage(base + QStringLiteral(".damage"));
            if (damage.open(QIODevice::WriteOnly | QIODevice::Append))
                damage.write(QStringLiteral("# life %1 seed %2\n").arg(index).arg(life.seed).toUtf8() +
                             damaged.join(QLatin1Char('\n')).toUtf8() + '\n');
            server.beginLife(life.seed, base + QStringLiteral(".server"));
            QDir(dir.filePath(QStringLiteral("project"))).removeRecursively();
            life.project = copyProject(projectPath, QDir(dir.filePath(QStringLiteral("project"))));
            if (!addLayers(life.project, dir, server.port())) {
                outcome.fault = QStringLiteral("the project %1 has no layers to add to").arg(projectPath);
                return outcome;
            }
            try {
                life.targets = readTargets(life.project);
            } catch (const MyException& e) {
                outcome.fault = QStringLiteral("cannot read the project with its layers: ") + e.getText();
                return outcome;
            }
            life.layers.clear();
            for (const QString& name : life.targets.layers)
                life.layers << name;
            life.opening = QStringList{"CMD PROP WindowGeometry 0 0 1280 720"} + demoCommands(projectPath, run.mode);
            for (const QString& name : qAsConst(life.layers))
                life.opening << QStringLiteral("CMD STRUCT LayerVisible \"%1\" true").arg(name);
            const QString pyramid =
                dir.filePath(random.chance(2) ? QStringLiteral("pyramid") : QStringLiteral("damaged-pyramid"));
            life.betweenBatches = [&files, pyramid, &random] {
                if (random.chance(4))
                    files.mutatePyramid(pyramid, random);
            };

            Outcome lived;
            live(life, std::min(lifeSeconds * 1000, leftMs), lived);
            outcome.lines += lived.lines;
            outcome.answers += lived.answers;
            outcome.slowestMs = std::max(outcome.slowestMs, lived.slowestMs);
            outcome.peakKb = std::max(outcome.peakKb, lived.peakKb);
            ++outcome.lives;
            QString why;
            if (lived.fault.isEmpty() && !files.victimIntact(&why))
                lived.fault = why;
            out() << "  life " << index << " (seed " << life.seed << "): " << lived.lines << " lines, " << lived.answers
                  << " answers, slowest " << lived.slowestMs << " ms, peak memory " << lived.peakKb / 1024
                  << " MB; server: " << server.summary() << Qt::endl;
            if (!lived.fault.isEmpty()) {
                outcome.fault =
                    QStringLiteral("in life %1 (seed %2): ").arg(index).arg(life.seed) + lived.fault +
                    QStringLiteral("\nthe files damaged: %1.damage, the server's answers: %1.server").arg(base);
                break;
            }
        }
        return outcome;
    }

private:
    // What one life of the program is given.
    struct Life
    {
        Life(const Run& r, const QString& b, const QDir& d, QFile& s, QFile& p)
            : run(r)
            , base(b)
            , dir(d)
            , sent(s)
            , printed(p)
        {
        }
        const Run& run;
        QString base;
        QDir dir;
        QFile& sent;
        QFile& printed;
        QString project;
        Targets targets;
        quint64 seed = 0;
        //! Lines to send instead of made ones, or null.
        const QStringList* lines = nullptr;
        //! Layer mode: the layers' full names, and the lines that open the life.
        QStringList layers;
        QStringList opening;
        std::function<void()> betweenBatches;
    };

    // Starts the broker and the program on \a life's project, sends it lines for \a durationMs (or
    // the recorded ones), makes the broker go and sees the program end.
    void live(Life& life, qint64 durationMs, Outcome& outcome)
    {
        const Run& run = life.run;
        const QString& base = life.base;
        const QDir& dir = life.dir;
        QFile& sent = life.sent;
        QFile& printed = life.printed;
        QFile errors(base + QStringLiteral(".stderr"));
        if (!errors.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            outcome.fault = QStringLiteral("cannot write the logs in ") + logDir;
            return;
        }

        QProcess broker;
        broker.setProcessChannelMode(QProcess::SeparateChannels);
        // Whatever it writes there must not fill a pipe nobody reads.
        broker.setStandardErrorFile(base + QStringLiteral(".broker-errors"));
        broker.start(brokerPath, {"--port", "0", "--date", QString::number(life.targets.startJd, 'f', 8), "--ratio",
                                  "60", "--period", "500", "--keep"});
        QString brokerLine;
        const auto readBroker = [&](int waitMs) {
            if (!broker.canReadLine())
                broker.waitForReadyRead(waitMs);
            while (broker.canReadLine()) {
                const QByteArray bytes = broker.readLine();
                printed.write(bytes);
                const QString line = QString::fromLatin1(bytes).trimmed();
                if (line.startsWith(QLatin1String("client ")) &&
                    line.endsWith(QLatin1String("CMD SERVICE Synchronized")))
                    ++outcome.answers;
                brokerLine = line;
            }
        };
        QElapsedTimer limit;
        limit.start();
        quint16 port = 0;
        while (!port && limit.elapsed() < 10000 && broker.state() != QProcess::NotRunning) {
            readBroker(100);
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("^listening on port (\\d+)$")).match(brokerLine);
            if (m.hasMatch())
                port = quint16(m.captured(1).toUInt());
        }
        if (!port) {
            outcome.fault = QStringLiteral("the broker did not start");
            return;
        }

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A report ends the program, so that the harness sees it at once; leaks are looked for
        // only when asked (the end of a Qt program leaves some by design).
        // After those given to the harness, which they override.
        const QString given = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           (given.isEmpty() ? QString() : given + QLatin1Char(':')) +
                               QStringLiteral("abort_on_error=1:detect_leaks=%1").arg(leaks ? 1 : 0));
        environment.insert(QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("print_stacktrace=1:halt_on_error=1"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.setStandardOutputFile(QProcess::nullDevice());
        // Straight into the log: a pipe read only between two waits on the broker would fill up
        // with the program's warnings (one hostile line can make one of some 100 kB) and stop it.
        errors.close();
        program.setStandardErrorFile(errors.fileName(), QIODevice::Truncate);
        program.start(programPath, {life.project, QString::number(run.client), "--serverport", QString::number(port),
                                    "--mode", run.mode, "--closeondisconnected", "--tempdir", dir.path()});
        QFile errorLog(errors.fileName());
        QByteArray errorText; // what was read of the log and not yet looked at, with some before
        QString reported;     // the first report seen
        const auto drainErrors = [&] {
            if (!errorLog.isOpen() && !errorLog.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                return;
            const QByteArray more = errorLog.readAll();
            if (more.isEmpty() || !reported.isEmpty())
                return;
            errorText += more;
            const QString text = QString::fromLatin1(errorText);
            for (const QString& marker : reportMarkers) {
                const int at = text.indexOf(marker);
                if (at >= 0) {
                    // The report's lines come a little later: what there is of it now, and the log.
                    reported = text.mid(std::max(0, at - 200), 3000);
                    return;
                }
            }
            // Keep the end, where a marker may have begun.
            errorText = errorText.right(64);
        };
        const auto report = [&]() -> QString { return reported; };
        const auto notePeak = [&] { outcome.peakKb = std::max(outcome.peakKb, peakMemoryKb(program.processId())); };

        // Connected when the broker prints the program's introduction.
        limit.restart();
        bool connected = false;
        while (!connected && limit.elapsed() < 60000 && program.state() != QProcess::NotRunning) {
            readBroker(100);
            drainErrors();
            connected = brokerLine.startsWith(QLatin1String("client ")) && brokerLine.contains(QLatin1String("INIT"));
        }
        if (!connected) {
            drainErrors();
            outcome.fault =
                QStringLiteral("the program did not connect; its errors end with:\n") + excerpt(errors.fileName());
            broker.write("quit\n");
            broker.waitForFinished(10000);
            program.kill();
            program.waitForFinished(10000);
            return;
        }

        LineMaker maker(life.seed, life.targets, dir.path(), life.layers);
        qint64 expected = 0;
        QStringList recent;
        QStringList batchLines; // the lines since the last answer asked for
        const auto send = [&](const QString& line) {
            batchLines << line.left(300);
            broker.write(line.toLatin1() + '\n');
            // As a script of the broker, which sends a line trimmed and skips an empty one.
            const QByteArray trimmed = line.toLatin1().trimmed();
            if (!trimmed.isEmpty())
                sent.write("0 " + trimmed + '\n');
            recent << line.left(300);
            if (recent.size() > 20)
                recent.removeFirst();
        };
        QElapsedTimer clock;
        clock.start();
        const QString probe = QStringLiteral("CMD SERVICE SynchroRequested");
        int replayed = 0;
        QStringList opening = life.lines ? QStringList() : life.opening;
        while (outcome.fault.isEmpty() &&
               (!life.lines ? clock.elapsed() < durationMs : replayed < life.lines->size())) {
            if (!opening.isEmpty()) {
                // The opening lines, then an answer asked for, before the first batch.
                for (const QString& line : qAsConst(opening)) {
                    send(line);
                    ++outcome.lines;
                    if (asksForAnswer(line))
                        ++expected;
                }
                opening.clear();
                send(probe);
                ++expected;
            } else if (!life.lines) {
                for (int i = 0; i < batch; ++i) {
                    bool synchro = false;
                    const QString line = maker.next(&synchro);
                    send(line);
                    ++outcome.lines;
                    if (synchro)
                        ++expected;
                }
                send(probe);
                ++expected;
            } else {
                // The recorded lines up to the next of the harness's own requests for an answer.
                while (replayed < life.lines->size()) {
                    const QString line = life.lines->at(replayed++);
                    send(line);
                    ++outcome.lines;
                    if (asksForAnswer(line))
                        ++expected;
                    if (line == probe)
                        break;
                }
            }
            QElapsedTimer wait;
            wait.start();
            while (outcome.answers < expected && wait.elapsed() < answerMs && program.state() != QProcess::NotRunning) {
                readBroker(20);
                drainErrors();
            }
            if (wait.elapsed() > outcome.slowestMs) {
                outcome.slowestMs = wait.elapsed();
                // The slowest answer's lines: what to look at when it comes near the limit.
                QFile slowest(base + QStringLiteral(".slowest"));
                if (slowest.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    slowest.write(QStringLiteral("%1 ms for the answer to:\n").arg(wait.elapsed()).toUtf8() +
                                  batchLines.join(QLatin1Char('\n')).toLatin1() + '\n');
            }
            const qint64 peakBefore = outcome.peakKb;
            notePeak();
            if (outcome.peakKb - peakBefore > 100 * 1024) {
                // A jump of the peak memory: the lines that made it, with the life's seed.
                QFile memory(base + QStringLiteral(".memory"));
                if (memory.open(QIODevice::WriteOnly | QIODevice::Append))
                    memory.write(QStringLiteral("life seed %1: peak memory %2 MB, then %3 MB after:\n")
                                     .arg(life.seed)
                                     .arg(peakBefore / 1024)
                                     .arg(outcome.peakKb / 1024)
                                     .toUtf8() +
                                 batchLines.join(QLatin1Char('\n')).toLatin1() + "\n\n");
            }
            batchLines.clear();
            sent.flush();
            drainErrors();
            const QString found = report();
            if (!found.isEmpty())
                outcome.fault = QStringLiteral("a report");
            else if (program.state() == QProcess::NotRunning)
                outcome.fault = QStringLiteral("the program ended (exit code %1, %2)")
                                    .arg(program.exitCode())
                                    .arg(program.exitStatus() == QProcess::CrashExit ? "crashed" : "exited");
            else if (outcome.answers < expected) {
                // How late, if at all: the report says whether the program came back.
                while (outcome.answers < expected && wait.elapsed() < 3 * answerMs &&
                       program.state() != QProcess::NotRunning)
                    readBroker(20);
                if (outcome.answers < expected)
                    dumpStacks(program.processId(), base + QStringLiteral(".stacks"));
                outcome.fault = outcome.answers < expected
                                    ? QStringLiteral("no answer within %1 ms (%2 of %3 answers)")
                                          .arg(3 * answerMs)
                                          .arg(outcome.answers)
                                          .arg(expected)
                                    : QStringLiteral("an answer came after %1 ms, more than %2 ms")
                                          .arg(wait.elapsed())
                                          .arg(answerMs);
            } else if (memoryLimitKb > 0 && outcome.peakKb > memoryLimitKb)
                outcome.fault = QStringLiteral("peak memory of %1 MB, more than %2 MB")
                                    .arg(outcome.peakKb / 1024)
                                    .arg(memoryLimitKb / 1024);
            if (outcome.fault.isEmpty() && life.betweenBatches)
                life.betweenBatches();
        }

        // The broker goes: the program must end with 1, and nothing may be reported on the way.
        notePeak();
        broker.write("quit\n");
        broker.waitForFinished(10000);
        if (!program.waitForFinished(60000) && outcome.fault.isEmpty()) {
            outcome.fault = QStringLiteral("the program did not end when the broker went");
            dumpStacks(program.processId(), base + QStringLiteral(".stacks"));
        }
        drainErrors();
        if (outcome.fault.isEmpty()) {
            const QString found = report();
            if (!found.isEmpty())
                outcome.fault = QStringLiteral("a report at the end");
            else if (program.exitStatus() == QProcess::CrashExit || program.exitCode() != 1)
                outcome.fault =
                    QStringLiteral("the program ended with %1 when the broker went").arg(program.exitCode());
        }
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
        if (!outcome.fault.isEmpty())
            outcome.fault += QStringLiteral(", the program's errors:\n") + excerpt(errors.fileName()) +
                             QStringLiteral("\nlast lines sent:\n  ") + recent.join(QStringLiteral("\n  ")) +
                             QStringLiteral("\nevery line sent: %1\nthe program's errors: %2")
                                 .arg(sent.fileName(), errors.fileName()) +
                             (QFileInfo::exists(base + QStringLiteral(".stacks"))
                                  ? QStringLiteral("\nits threads when it hung: %1.stacks").arg(base)
                                  : QString());
    }
};

quint64 runSeed(quint64 seed, const Run& run)
{
    // Each run its own stream, the same whichever runs go with it.
    return seed ^ (quint64(qHash(run.label())) * 0x9E3779B97F4A7C15ull);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Hostile broker lines against the built program."));
    parser.addHelpOption();
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Seed of the lines (default: the clock)."), QStringLiteral("n"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
                                           QStringLiteral("Duration of each run in seconds (default 120)."),
                                           QStringLiteral("s"), QStringLiteral("120"));
    const QCommandLineOption runsOption(
        QStringLiteral("runs"),
        QStringLiteral("Client and mode of each run (default 1:surface,2:surface,3:surface,4:zenith,5:sky,5:nadir,"
                       "6:sensor, the demo mission's views; with --layers 1:surface,2:surface,3:surface, the views "
                       "that draw the Earth's layers)."),
        QStringLiteral("list"));
    const QCommandLineOption projectOption(QStringLiteral("project"),
                                           QStringLiteral("Project file (default: the demo mission)."),
                                           QStringLiteral("file"), QStringLiteral(ORBISCAN_DEMO_PROJECT));
    const QCommandLineOption programOption(QStringLiteral("program"),
                                           QStringLiteral("The program (default: this build's)."),
                                           QStringLiteral("path"), QStringLiteral(ORBISCAN_PATH));
    const QCommandLineOption brokerOption(QStringLiteral("broker"),
                                          QStringLiteral("The stand-in broker (default: this build's)."),
                                          QStringLiteral("path"), QStringLiteral(WUXBROKER_PATH));
    const QCommandLineOption logOption(QStringLiteral("log"),
                                       QStringLiteral("Directory of the lines sent and the program's errors "
                                                      "(default: fuzz-logs in the build)."),
                                       QStringLiteral("dir"), QStringLiteral(ORBISCAN_BINARY_DIR "/fuzz-logs"));
    const QCommandLineOption batchOption(QStringLiteral("batch"),
                                         QStringLiteral("Lines between two answers asked for (default 40)."),
                                         QStringLiteral("n"), QStringLiteral("40"));
    const QCommandLineOption replayOption(
        QStringLiteral("replay"),
        QStringLiteral("Send the lines of a run's .lines file instead of made ones, waiting for the answers "
                       "where the run did (one run only)."),
        QStringLiteral("file"));
    const QCommandLineOption leaksOption(QStringLiteral("leaks"),
                                         QStringLiteral("Let LeakSanitizer report leaks at the end of each run."));
    const QCommandLineOption layersOption(
        QStringLiteral("layers"),
        QStringLiteral("The layer mode: the project's first body gets two damaged local pyramids and three web layers "
                       "on a tile server of the harness's own (127.0.0.1) that answers badly at random, all shown; "
                       "each run is lives of the program, each on a world of its own seed."));
    const QCommandLineOption lifeOption(QStringLiteral("life"),
                                        QStringLiteral("Layer mode: the longest life of the program in seconds "
                                                       "(default 60)."),
                                        QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption memoryOption(
        QStringLiteral("max-memory"),
        QStringLiteral("A peak resident memory of the program above this many MB is a "
                       "fault (default: none is)."),
        QStringLiteral("MB"), QStringLiteral("0"));
    parser.addOptions({seedOption, secondsOption, runsOption, projectOption, programOption, brokerOption, logOption,
                       batchOption, replayOption, leaksOption, layersOption, lifeOption, memoryOption});
    parser.process(app);

    bool ok = true;
    const quint64 seed =
        parser.isSet(seedOption) ? parser.value(seedOption).toULongLong(&ok) : quint64(MyTime::now().toJD1950() * 1e9);
    Harness harness;
    harness.seconds = parser.value(secondsOption).toLongLong(&ok);
    harness.batch = std::max(1, parser.value(batchOption).toInt());
    harness.brokerPath = parser.value(brokerOption);
    harness.programPath = parser.value(programOption);
    harness.projectPath = QFileInfo(parser.value(projectOption)).absoluteFilePath();
    harness.logDir = QFileInfo(parser.value(logOption)).absoluteFilePath();
    harness.leaks = parser.isSet(leaksOption);
    harness.layers = parser.isSet(layersOption);
    harness.lifeSeconds = std::max<qint64>(10, parser.value(lifeOption).toLongLong());
    harness.memoryLimitKb = parser.value(memoryOption).toLongLong() * 1024;
    const QString runList = parser.isSet(runsOption) ? parser.value(runsOption)
                            : harness.layers
                                ? QStringLiteral("1:surface,2:surface,3:surface")
                                : QStringLiteral("1:surface,2:surface,3:surface,4:zenith,5:sky,5:nadir,6:sensor");
    QList<Run> runs;
    for (const QString& item : runList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        Run run;
        run.client = parts.value(0).toInt(&ok);
        run.mode = parts.value(1);
        if (!ok || run.mode.isEmpty()) {
            out() << "bad run: " << item << Qt::endl;
            return 2;
        }
        runs << run;
    }
    if (parser.isSet(replayOption)) {
        QFile file(parser.value(replayOption));
        if (!file.open(QIODevice::ReadOnly)) {
            out() << "cannot read " << file.fileName() << Qt::endl;
            return 2;
        }
        harness.replay = readRecording(file.readAll());
        if (harness.replay.isEmpty()) {
            out() << "no lines in " << file.fileName() << Qt::endl;
            return 2;
        }
        // Lives with their seeds are the layer mode's.
        if (harness.replay.first().seeded)
            harness.layers = true;
        if (runs.size() != 1) {
            out() << "a replay is one run: give --runs client:mode" << Qt::endl;
            return 2;
        }
    }
    QDir().mkpath(harness.logDir);
    try {
        harness.targets = readTargets(harness.projectPath);
    } catch (const MyException& e) {
        out() << "cannot read the project: " << e.getText() << Qt::endl;
        return 2;
    }

    out() << "seed " << seed << ", " << harness.seconds << " s a run, project " << harness.projectPath << Qt::endl;
    if (parser.isSet(replayOption))
        out() << "replaying " << parser.value(replayOption) << Qt::endl;
    else
        out() << "replay: " << QCoreApplication::arguments().first() << " --seed " << seed << " --seconds "
              << harness.seconds << " --runs " << runList
              << (harness.layers ? QStringLiteral(" --layers --life %1").arg(harness.lifeSeconds) : QString())
              << Qt::endl;
    int faults = 0;
    for (const Run& run : runs) {
        out() << "run " << run.label() << " (seed " << runSeed(seed, run) << ") ..." << Qt::endl;
        const Outcome outcome = harness.play(run, runSeed(seed, run));
        out() << "  " << (harness.layers ? QStringLiteral("%1 lives, ").arg(outcome.lives) : QString()) << outcome.lines
              << " lines, " << outcome.answers << " answers, slowest " << outcome.slowestMs << " ms, peak memory "
              << outcome.peakKb / 1024
              << " MB: " << (outcome.fault.isEmpty() ? QStringLiteral("no fault") : outcome.fault) << Qt::endl;
        if (!outcome.fault.isEmpty())
            ++faults;
    }
    out() << (faults ? QStringLiteral("%1 of %2 runs found a fault").arg(faults).arg(runs.size())
                     : QStringLiteral("no fault in %1 runs").arg(runs.size()))
          << Qt::endl;
    return faults ? 1 : 0;
}
