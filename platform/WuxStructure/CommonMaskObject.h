#pragma once

#include "CommonNamedObject.h"

class CommonFileCcsds;
class CommonSensor;

//! \brief What the masks of a sensor (its parent part) share: a name and a data file.
class CommonMaskObject : public CommonNamedObject
{
public:
    explicit CommonMaskObject(CommonProject* project);

    //! \brief The sensor the mask belongs to, or null.
    CommonSensor* getSensor() const;
    //! \brief The data file, or null.
    CommonFileCcsds* getDataFile() const;
    void setDataFile(CommonFileCcsds* file);

private:
    enum Role_t { eRoleFile = 1 };
};
