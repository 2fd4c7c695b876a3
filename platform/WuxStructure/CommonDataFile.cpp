#include "CommonDataFile.h"

CommonDataFile::~CommonDataFile() = default;
