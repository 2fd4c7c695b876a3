#pragma once

#include "Deadline.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

/*!
 * Debian's mapproxy as a child process on a free loopback port, serving WMS 1.3.0 (EPSG:4326,
 * CRS:84, EPSG:3857) and WMTS 1.0.0 KVP from a tile pyramid on disk.
 *
 * The pyramid is a TMS one (origin south-west, EPSG:4326, 256-pixel tiles, 2 x 1 tiles at
 * level 0). By default the fixture paints it itself: each pixel's colour encodes its place
 * (red the longitude, green the latitude), so a test can tell from a colour where on the
 * globe a shown pixel came from. WMTS offers the layer "ne2" in the matrix sets "geodetic"
 * (origin north-west, 2 x 1, 4 x 2, 8 x 4) and "GLOBAL_WEBMERCATOR".
 *
 * This mapproxy stretches the geographic tiles into web Mercator linearly in latitude rather
 * than reprojecting them: in Mercator its pictures are right in longitude and on the equator.
 */
class MapproxyServer
{
public:
    static constexpr int generousMs = Deadline::generousMs;
    static constexpr int levels = 4;

    ~MapproxyServer() { stop(); }

    //! Blue is constant; red and green run from 0 to 255 across longitude and latitude.
    static QColor gradientColour(double latitude, double longitude)
    {
        return QColor(int((longitude + 180.0) / 360.0 * 255.0), int((latitude + 90.0) / 180.0 * 255.0), 128);
    }

    /*!
     * Writes the painted TMS pyramid to dir/level/column/row.png unless it is there already.
     * Tests that run side by side share it: it is written into a directory of its own and
     * renamed into place whole, so that no server reads a tile another test is writing.
     */
    static bool writeGradientPyramid(const QString& dir)
    {
        auto done = [&dir] { return QFile::exists(QStringLiteral("%1/%2/done").arg(dir).arg(levels - 1)); };
        if (done())
            return true;
        const QString parent = QFileInfo(dir).absolutePath();
        if (!QDir().mkpath(parent))
            return false;
        QTemporaryDir writing(QStringLiteral("%1/.%2-XXXXXX").arg(parent, QFileInfo(dir).fileName()));
        if (!writing.isValid())
            return false;
        for (int z = 0; z < levels; ++z) {
            const int cols = 2 << z;
            const int rows = 1 << z;
            const double span = 180.0 / double(1 << z);
            for (int x = 0; x < cols; ++x) {
                for (int y = 0; y < rows; ++y) {
                    QImage image(256, 256, QImage::Format_RGB32);
                    for (int j = 0; j < 256; ++j) {
                        auto* line = reinterpret_cast<QRgb*>(image.scanLine(j));
                        // TMS rows count from the south.
                        const double lat = -90.0 + (y + (255 - j + 0.5) / 256.0) * span;
                        for (int i = 0; i < 256; ++i) {
                            const double lon = -180.0 + (x + (i + 0.5) / 256.0) * span;
                            line[i] = gradientColour(lat, lon).rgb();
                        }
                    }
                    const QString column = QStringLiteral("%1/%2/%3").arg(writing.path()).arg(z).arg(x);
                    if (!QDir().mkpath(column) || !image.save(QStringLiteral("%1/%2.png").arg(column).arg(y)))
                        return false;
                }
            }
        }
        QFile mark(QStringLiteral("%1/%2/done").arg(writing.path()).arg(levels - 1));
        if (!mark.open(QIODevice::WriteOnly))
            return false;
        mark.close();
        // A pyramid left unfinished by an older writer gives way; one renamed in meanwhile by
        // another test is as good as this one, which then goes with its temporary directory.
        if (QDir(dir).exists() && !done())
            QDir(dir).removeRecursively();
        if (QDir().rename(writing.path(), dir))
            writing.setAutoRemove(false);
        return done();
    }

    /*!
     * Starts mapproxy on the painted pyramid and waits until it answers. On failure, error()
     * says why.
     */
    bool start() { return start(QString(), levels); }

    /*!
     * The port the server will use, chosen now: a test can hand out the URL of a server that
     * starts later (start then keeps it).
     */
    quint16 reservePort()
    {
        if (port_ == 0)
            port_ = freePort();
        return port_;
    }

    /*!
     * Stops the server and starts it again on the same port and pyramid; with coarserLevel the
     * "geodetic" matrix set gains a coarser first matrix (one 256-pixel tile for 360 degrees), so
     * that every matrix after it moves up one place under the same identifiers as before.
     */
    bool restart(bool coarserLevel)
    {
        stop();
        coarserLevel_ = coarserLevel;
        return start(tmsDirectory_, levelCount_);
    }

    /*!
     * Starts mapproxy on a TMS pyramid of JPEG files (dir/level/column/row.jpg, levelCount
     * levels), such as the Natural Earth II tiles as shipped.
     */
    bool startOnJpegPyramid(const QString& dir, int levelCount)
    {
        // mapproxy names JPEG tiles ".jpeg": give it copies under that name.
        const QString tiles = work_.filePath(QStringLiteral("jpeg-tms"));
        for (int z = 0; z < levelCount; ++z)
            for (int x = 0; x < (2 << z); ++x)
                for (int y = 0; y < (1 << z); ++y) {
                    const QString from = QStringLiteral("%1/%2/%3/%4.jpg").arg(dir).arg(z).arg(x).arg(y);
                    const QString column = QStringLiteral("%1/%2/%3").arg(tiles).arg(z).arg(x);
                    if (!QDir().mkpath(column) || !QFile::copy(from, QStringLiteral("%1/%2.jpeg").arg(column).arg(y))) {
                        error_ = QStringLiteral("could not copy ") + from;
                        return false;
                    }
                }
        tileFormat_ = QStringLiteral("image/jpeg");
        return start(tiles, levelCount);
    }

private:
    bool start(const QString& tmsDirectory, int levelCount)
    {
        levelCount_ = levelCount;
        tmsDirectory_ = tmsDirectory;
        const QString program = QStandardPaths::findExecutable(QStringLiteral("mapproxy-util"));
        if (program.isEmpty()) {
            error_ = QStringLiteral("mapproxy-util is not installed (scripts/install-deps.sh installs Debian's "
                                    "mapproxy)");
            return false;
        }
        if (!work_.isValid()) {
            error_ = QStringLiteral("no temporary directory");
            return false;
        }
        QString tiles = tmsDirectory;
        if (tiles.isEmpty()) {
            tiles = QStringLiteral(ORBISCAN_BINARY_DIR "/test-data/gradient-tms");
            if (!writeGradientPyramid(tiles)) {
                error_ = QStringLiteral("could not write the tile pyramid in ") + tiles;
                return false;
            }
        }
        reservePort();
        const QString config = work_.filePath(QStringLiteral("mapproxy.yaml"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write(configuration(tiles).toUtf8()) < 0) {
            error_ = QStringLiteral("could not write ") + config;
            return false;
        }
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Runs the server in this one process: without it the development server forks a
        // reloading child that would outlive a killed parent.
        env.insert(QStringLiteral("WERKZEUG_RUN_MAIN"), QStringLiteral("true"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setWorkingDirectory(work_.path());
        process_.start(program, {QStringLiteral("serve-develop"), QStringLiteral("-b"),
                                 QStringLiteral("127.0.0.1:%1").arg(port_), config});
        if (!process_.waitForStarted(generousMs)) {
            error_ = QStringLiteral("mapproxy-util did not start");
            return false;
        }
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < generousMs) {
            if (process_.state() == QProcess::NotRunning) {
                error_ = QStringLiteral("mapproxy-util ended: ") + QString::fromLocal8Bit(process_.readAll());
                return false;
            }
            if (answersAsThisServer())
                return true;
            QTest::qWait(50);
        }
        error_ = QStringLiteral("mapproxy did not answer on port %1").arg(port_);
        return false;
    }

    /*!
     * Whether the server on the port is this one: its WMS capabilities carry the title given
     * in its configuration, the path of its own working directory. Another test's server that
     * got the port (a mapproxy of its own) is not mistaken for it.
     */
    bool answersAsThisServer()
    {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), port_);
        if (!probe.waitForConnected(200))
            return false;
        probe.write(QStringLiteral("GET /service?SERVICE=WMS&REQUEST=GetCapabilities HTTP/1.0\r\nHost: 127.0.0.1:%1"
                                   "\r\n\r\n")
                        .arg(port_)
                        .toLatin1());
        const QByteArray title = work_.path().toUtf8();
        QByteArray answer;
        // Once connected, it answers (or closes) however long a busy machine makes it take.
        while (!answer.contains(title) && probe.waitForReadyRead(generousMs))
            answer += probe.readAll();
        return answer.contains(title);
    }

public:
    void stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(generousMs)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }

    //! How many requests the server has logged whose line contains text (any case), so far.
    int countRequests(const QString& text)
    {
        log_ += QString::fromLocal8Bit(process_.readAll());
        int n = 0;
        for (const QString& line : log_.split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("\"GET "), Qt::CaseInsensitive) && line.contains(text, Qt::CaseInsensitive))
                ++n;
        return n;
    }

    quint16 port() const { return port_; }
    const QString& error() const { return error_; }
    //! The service URL, to which a test adds its SERVICE and layer items.
    QString url(const QString& query) const
    {
        return QStringLiteral("http://127.0.0.1:%1/service?%2").arg(port_).arg(query);
    }

private:
    /*!
     * A free port below the range the system hands out for port 0 and for the local end of
     * outgoing connections: between this choice and the server's start no test's own server
     * or client can be given it (a port from that range, free a moment ago, could be).
     */
    static quint16 freePort()
    {
        QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
        const int first =
            range.open(QIODevice::ReadOnly)
                ? QString::fromLatin1(range.readAll()).simplified().section(QLatin1Char(' '), 0, 0).toInt()
                : 0;
        if (first > 12000) {
            for (int attempt = 0; attempt < 100; ++attempt) {
                const quint16 port = quint16(first - 10000 + int(QRandomGenerator::global()->bounded(10000)));
                QTcpServer probe;
                if (probe.listen(QHostAddress::LocalHost, port))
                    return port;
            }
        }
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    QString configuration(const QString& tiles) const
    {
        return QStringLiteral(R"(services:
  wms:
    md:
      title: '%7'
    srs: ['EPSG:4326', 'CRS:84', 'EPSG:3857']
    versions: ['1.3.0']
  wmts:
    restful: false
    kvp: true
layers:
  - name: ne2
    title: NE2
    sources: [ne2_cache]
caches:
  ne2_tiles:
    grids: [tms_geodetic]
    sources: []
    format: %4
    cache:
      type: file
      directory_layout: tms
      directory: %1
  ne2_cache:
    grids: [geodetic, GLOBAL_WEBMERCATOR, geodetic84]
    sources: [ne2_tiles]
    format: image/png
    disable_storage: true
grids:
  # Without a grid of its own, this mapproxy fails WMS requests in CRS:84.
  geodetic84:
    base: geodetic
    srs: 'CRS:84'
  tms_geodetic:
    srs: 'EPSG:4326'
    bbox: [-180, -90, 180, 90]
    origin: sw
    tile_size: [256, 256]
    min_res: 0.703125
    num_levels: %2
  geodetic:
    srs: 'EPSG:4326'
    bbox: [-180, -90, 180, 90]
    origin: nw
    tile_size: [256, 256]
    min_res: %5
    num_levels: %6
globals:
  cache:
    base_dir: %3/cache
    lock_dir: %3/locks
  image:
    paletted: false
)")
            .arg(tiles)
            .arg(levelCount_)
            .arg(work_.path())
            .arg(tileFormat_)
            .arg(coarserLevel_ ? QStringLiteral("1.40625") : QStringLiteral("0.703125"))
            .arg(coarserLevel_ ? 4 : 3)
            .arg(work_.path());
    }

    QTemporaryDir work_;
    QProcess process_;
    quint16 port_ = 0;
    QString error_;
    QString log_;
    QString tileFormat_ = QStringLiteral("image/png");
    int levelCount_ = levels;
    QString tmsDirectory_;
    bool coarserLevel_ = false;
};
