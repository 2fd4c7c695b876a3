#include "Carto/Factory.h"

#include "support/OffscreenMain.h"

#include <CommonProject.h>
#include <CommonXmlReader.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

// Reading a project and deleting it again with the program's factory, for bodies nested one in
// the other as deep as the argument: the reader's cost per body must not grow with the depth.

namespace {

QString nestedBodies(const QTemporaryDir& dir, int depth)
{
    const QString path = dir.filePath(QStringLiteral("nested-%1.xml").arg(depth));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        qFatal("cannot write %s", qPrintable(path));
    QTextStream out(&file);
    out << "<project version=\"1\">\n<time start=\"2026-06-21T00:00:00\" end=\"2026-06-22T00:00:00\"/>\n"
           "<sky><sun name=\"Sun\" kind=\"1\" radius=\"695700\"/></sky>\n"
           "<body name=\"Earth\" radius=\"6378.137\" ephemeris=\"1\">\n";
    for (int i = 0; i < depth; ++i)
        out << "<body name=\"b" << i << "\" radius=\"1\">\n";
    for (int i = 0; i < depth; ++i)
        out << "</body>\n";
    out << "</body>\n</project>\n";
    return path;
}

void BM_ReadNestedBodies(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = nestedBodies(dir, int(state.range(0)));
    Orbiscan::Carto::Factory factory;
    for (auto _ : state) {
        CommonXmlReader reader;
        std::unique_ptr<CommonProject> project(reader.loadProject(path, &factory));
        benchmark::DoNotOptimize(project.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadNestedBodies)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

ORBISCAN_OFFSCREEN_BENCHMARK_MAIN();
