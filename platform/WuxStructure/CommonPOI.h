#pragma once

#include "CommonEntity.h"

class CommonBody;
class CommonFileCcsds;
class CommonIcon;

//! \brief Points of interest on a body (its parent part), read from a data file, with an icon.
class CommonPOI : public CommonEntity
{
public:
    explicit CommonPOI(CommonProject* project);

    //! \brief ePOI.
    WuxObjectTypeEnum_t getType() const override;
    CommonBody* getBody() const;
    CommonIcon* getIcon() const;
    void setIcon(CommonIcon* icon);
    CommonFileCcsds* getDataFile() const;
    void setDataFile(CommonFileCcsds* file);

private:
    enum Role_t { eRoleIcon = 1, eRoleFile };
};
