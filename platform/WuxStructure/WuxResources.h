#pragma once

#include <QString>

/*!
 * \brief Where the suite's shared files live. The environment variables WUX_LIBS_DIR and
 * WUX_CATALOG_DIR choose the directories; without them they sit beside the program's
 * directory ("../lib" and "../catalog").
 */
class WuxResources
{
public:
    //! \brief The suite's library (plug-in) directory, absolute.
    static QString libsDirPath();
    //! \brief The root of the suite's catalogues (stars, bodies), absolute.
    static QString catalogDirPath();
};
