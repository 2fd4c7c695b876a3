#pragma once

#include "CommonProjectPart.h"

#include <QFileInfo>

class CommonFileCcsds;
class CommonLineStyle;

/*!
 * \brief The star catalogue of the sky: where the stars come from (mode), the catalogue file
 * and the line style of star tracks.
 */
class CommonStarCatalog : public CommonProjectPart
{
public:
    //! Modes: 0 built-in, 1 the suite's catalogue file, any other value the project's file.
    enum StarCatalogMode_t { eBuiltin = 0, eCatalogFile = 1, eProjectFile = 2 };

    explicit CommonStarCatalog(CommonProject* project);

    int getStarCatalogMode() const { return mode_; }
    void setStarCatalogMode(int mode) { mode_ = mode; }
    //! \brief The catalogue file, or null.
    CommonFileCcsds* getStarCatalogFile() const;
    //! \brief Replaces the catalogue file (the old one is deleted).
    void setStarCatalogFile(CommonFileCcsds* file);
    /*!
     * \brief Points the catalogue at \a file, creating the catalogue file (through the
     * project's factory) when there is none yet.
     */
    void setStarCatalogFileInfo(const QFileInfo& file);
    //! \brief The star tracks' line style, or null.
    CommonLineStyle* getStarTrack() const;
    void setStarTrack(CommonLineStyle* style);

private:
    enum Role_t { eRoleFile = 1, eRoleTrack };
    int mode_ = eBuiltin;
};
