/*
 * Times how long a generated orbit file takes to load, how long a bare split of the same text
 * takes, and what single position and orientation look-ups cost at a date. The loading, splitting
 * and file look-up benchmarks share one temporary file, written when the first of them asks for
 * its path, before its timed loop. The catalogue benchmarks need no file and step through dates
 * from the same epoch. The ERFA benchmark times the bare series, to set against the catalogue's
 * cost.
 */
#include <CommonFileCcsds.h>
#include <CommonPosition.h>
#include <KnownBodyCatalog.h>
#include <KnownBodyPosition.h>
#include <KnownBodyQuaternion.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>
#include <erfa.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

// Orbit files are read once at start-up; getValueAt and the catalogue run dozens of times per
// painted frame (track samples, event dates, t + 1 s and t + 10 s look-ups).

namespace {
// Line k lies 10 k seconds after the epoch, so the last is at 999,990 s, which is 11 days
// 13:46:30. That is the STOP_TIME written in the header: a new count needs a new date there.
constexpr int oemLines = 100000;
const MyTime epoch = MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00"));

// A 100,000-line OEM (positions and velocities, 10 s apart) in a temporary directory.
const QString& oemPath()
{
    // Static, so that the directory and its file last until the program ends; it is removed with
    // the object.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("bench.oem"));
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
            qFatal("cannot write the benchmark file");
        QTextStream out(&f);
        out << "CCSDS_OEM_VERS = 2.0\nCREATION_DATE = 2024-01-01T00:00:00\nORIGINATOR = BENCH\n"
               "META_START\nOBJECT_NAME = BENCH\nOBJECT_ID = 2024-000A\nCENTER_NAME = EARTH\n"
               "REF_FRAME = EME2000\nTIME_SYSTEM = UTC\nSTART_TIME = 2024-01-01T00:00:00\n"
               "STOP_TIME = 2024-01-12T13:46:30\nMETA_STOP\n";
        // The angular rate of a circular orbit of radius 7000 km, about 0.001078 rad/s: one turn
        // takes some 5,830 s, or 583 lines.
        const double n = std::sqrt(398600.4418 / std::pow(7000.0, 3));
        for (int k = 0; k < oemLines; ++k) {
            const double t = 10.0 * k;
            const double c = std::cos(n * t), s = std::sin(n * t);
            const QString tag = (epoch + MyDuration(0, t)).toString();
            out << tag.left(tag.size() - 1) << ' ' << QString::number(7000 * c, 'f', 6) << ' '
                << QString::number(7000 * s, 'f', 6) << " 0.000000 " << QString::number(-7000 * n * s, 'f', 9) << ' '
                << QString::number(7000 * n * c, 'f', 9) << " 0.000000000\n";
        }
        // On return the stream is destroyed before the file, which flushes its buffer: the file is
        // complete when a caller gets the path.
        return p;
    }();
    return path;
}
} // namespace

static void BM_LoadOem100k(benchmark::State& state)
{
    // Asked for outside the loop, so that writing the file is never timed.
    const QString path = oemPath();
    for (auto _ : state) {
        // A new object for each pass, so that no pass can reuse lines read by the one before.
        CommonFileCcsds file(nullptr);
        file.setFileInfo(QFileInfo(path));
        file.loadData(CommonFileCcsds::READ_MODE, false);
        benchmark::DoNotOptimize(file.getNbLines());
    }
    state.SetItemsProcessed(state.iterations() * oemLines); // items/s = lines per second
}
BENCHMARK(BM_LoadOem100k)->Unit(benchmark::kMillisecond);

// The floor a loader can hope for: read the same file, split its lines and tokens, convert the
// numbers after each time tag with std::from_chars, and nothing else.
static void BM_SplitAndConvertOem100k(benchmark::State& state)
{
    const QString path = oemPath();
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("cannot read the benchmark file");
        const QByteArray bytes = f.readAll();
        const char* p = bytes.constData();
        const char* const end = p + bytes.size();
        double sum = 0.0;
        long lines = 0;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* e = nl ? nl : end;
            // Data lines start with the year's digit and header lines with a letter, so this test
            // alone skips the header and empty lines.
            if (p < e && *p >= '0' && *p <= '9') {
                ++lines;
                const char* q = p;
                bool tag = true;
                while (q < e) {
                    while (q < e && (*q == ' ' || *q == '\t'))
                        ++q;
                    const char* t = q;
                    while (q < e && *q != ' ' && *q != '\t')
                        ++q;
                    // Blanks at the end of a line leave an empty token (q == t), which is not a
                    // number. The first token is the time tag and is passed over.
                    if (q > t && !tag) {
                        double v = 0.0;
                        std::from_chars(t, q, v);
                        sum += v;
                    }
                    tag = false;
                }
            }
            // A last line without a newline ends the loop here.
            p = nl ? nl + 1 : end;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * oemLines);
}
BENCHMARK(BM_SplitAndConvertOem100k)->Unit(benchmark::kMillisecond);

static void BM_OemGetValueAt(benchmark::State& state)
{
    CommonPosition position(nullptr);
    position.setDataKind(CommonValue::FILE);
    auto* file = new CommonFileCcsds(nullptr);
    file->setFileInfo(QFileInfo(oemPath()));
    position.setFile(file);
    position.loadData(true);
    double t = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(position.getValueAt(epoch + MyDuration(0, t)));
        t = std::fmod(t + 97.3, 10.0 * (oemLines - 1));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OemGetValueAt);

static void BM_CatalogPosition(benchmark::State& state)
{
    const auto body = static_cast<KnownBodyCatalog::Body_t>(state.range(0));
    // The Moon is asked for relative to the Earth, the other bodies relative to the Sun.
    std::unique_ptr<CommonPosition> p(KnownBodyCatalog::instance().newCatalogPosition(
        nullptr, body, body == KnownBodyCatalog::eMoon ? KnownBodyCatalog::eEarth : KnownBodyCatalog::eSun));
    double t = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p->getValueAt(epoch + MyDuration(0, t)));
        // The time is never wound back: a million iterations reach 100 million seconds, over three
        // years past the epoch.
        t += 100.0; // a track sample
    }
    state.SetLabel(KnownBodyCatalog::instance().getName(body).toStdString());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CatalogPosition)
    ->Arg(KnownBodyCatalog::eEarth)
    ->Arg(KnownBodyCatalog::eMoon)
    ->Arg(KnownBodyCatalog::eMars)
    ->Arg(KnownBodyCatalog::ePluto);

// One evaluation of the series the catalogue samples on its grids: the Earth's (heliocentric)
// and the Moon's (geocentric).
static void BM_ErfaSeries(benchmark::State& state)
{
    const bool moon = state.range(0) != 0;
    double pv[2][3];
    double pvb[2][3];
    double day = 0.0;
    for (auto _ : state) {
        if (moon)
            eraMoon98(2460000.5, day, pv);
        else
            eraEpv00(2460000.5, day, pv, pvb);
        benchmark::DoNotOptimize(pv);
        // Six hours on, so that no two evaluations share a date.
        day += 0.25;
    }
    state.SetLabel(moon ? "Moon (eraMoon98)" : "Earth (eraEpv00)");
}
BENCHMARK(BM_ErfaSeries)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_CatalogOrientation(benchmark::State& state)
{
    const auto body = static_cast<KnownBodyCatalog::Body_t>(state.range(0));
    std::unique_ptr<CommonQuaternion> q(KnownBodyCatalog::instance().newCatalogQuaternion(nullptr, body));
    double t = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(q->getValueAt(epoch + MyDuration(0, t)));
        t += 100.0;
    }
    state.SetLabel(KnownBodyCatalog::instance().getName(body).toStdString());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CatalogOrientation)->Arg(KnownBodyCatalog::eEarth)->Arg(KnownBodyCatalog::eMoon);

BENCHMARK_MAIN();
