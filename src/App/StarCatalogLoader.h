#pragma once

namespace Orbiscan {
namespace Carto {
class StarCatalog;
}
namespace App {

/*!
 * Reads the star catalogue file into the catalogue, once: up to a given number of lines, one
 * star each (HIP number, right ascension, declination, magnitude). Made on the stack for one
 * reading. A missing or unreadable file is logged as critical and read as no star.
 */
class StarCatalogLoader
{
public:
    virtual ~StarCatalogLoader();

    //! \return false when the file is missing or cannot be read; true at once when already loaded
    bool load(Carto::StarCatalog* catalog, unsigned count);
};

} // namespace App
} // namespace Orbiscan
