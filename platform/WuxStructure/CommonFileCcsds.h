#pragma once

#include "CommonDataFile.h"

/*!
 * \brief Placeholder until the data classes land; only what the part tree refers to.
 */
class CommonFileCcsds : public CommonDataFile
{
public:
    explicit CommonFileCcsds(CommonProject* project) : CommonDataFile(project) {}
};
