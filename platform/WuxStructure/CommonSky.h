#pragma once

#include "CommonProjectPart.h"

class CommonBody;
class CommonStarCatalog;

/*!
 * \brief The sky: the sun (a body that hangs at the top of the geometric tree) and the star
 * catalogue. A project read from a file always has both.
 */
class CommonSky : public CommonProjectPart
{
public:
    explicit CommonSky(CommonProject* project);

    //! \brief The sun, or null before one is set.
    CommonBody* getSun() const;
    //! \brief Replaces the sun (the old one is deleted).
    void setSun(CommonBody* sun);
    //! \brief The star catalogue, or null before one is set.
    CommonStarCatalog* getStarCatalog() const;
    //! \brief Replaces the star catalogue (the old one is deleted).
    void setStarCatalog(CommonStarCatalog* catalog);

private:
    enum Role_t { eRoleSun = 1, eRoleStars };
};
