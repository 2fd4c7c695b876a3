/*
 * Fills a catalogue from its CCSDS file with one addStar call per line read, then releases the
 * file's data. loadStarCatalog lets Carto code start the reading without naming the loader class,
 * which keeps no state between calls.
 */
#include "App/StarCatalogLoader.h"

#include "Carto/Entities/StarCatalog.h"

#include <CommonDataCcsds.h>
#include <CommonFileCcsds.h>
#include <MyException.h>

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

namespace Orbiscan {
namespace App {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Orbiscan::App::StarCatalogLoader", text);
}

} // namespace

StarCatalogLoader::~StarCatalogLoader() = default;

bool StarCatalogLoader::load(Carto::StarCatalog* catalog, unsigned count)
{
    if (catalog->isLoaded()) {
        return true;
    }
    CommonFileCcsds* file = catalog->getStarCatalogFile();
    // A null file leaves an empty QFileInfo, so that case and a missing file share one message.
    const QFileInfo info = file ? file->getResolvedFileInfo() : QFileInfo();
    if (!file || !info.exists()) {
        qCritical().noquote() << tr("The star catalog file (%1) doesn't exist!").arg(info.absoluteFilePath());
        return false;
    }
    try {
        file->loadData(CommonFileCcsds::READ_MODE, false);
    } catch (const MyException& e) {
        qCritical().noquote() << e.getText();
        return false;
    }
    // With 120 lines and a count of 200, the count becomes 120, so the loop below asks for no line
    // past the end.
    if (file->getNbLines() < count) {
        qWarning().noquote() << tr("The number of stars to load is greater than the stars in the catalog (%1). Limit "
                                   "set tonumber of stars in the catalog.")
                                    .arg(info.absoluteFilePath());
        count = file->getNbLines();
    }
    CommonDataCcsds data;
    for (unsigned i = 0; i < count; ++i) {
        // A first column read as 11766.99999 becomes 11767.09999 and is cut to 11767.
        data.readData(file, i);
        // The numbers are whole; a hair below one must not lose a unit.
        catalog->addStar(int(data.toDouble(0) + 0.1), data.toDouble(1), data.toDouble(2), data.toDouble(3));
    }
    file->unloadData();
    return true;
}

} // namespace App

namespace Carto {

bool loadStarCatalog(StarCatalog* catalog, unsigned count)
{
    App::StarCatalogLoader loader;
    return loader.load(catalog, count);
}

} // namespace Carto
} // namespace Orbiscan
