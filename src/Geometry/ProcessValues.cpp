/*
 * Holds the starting display precisions, used until the shell sets others.
 */
#include "Geometry/ProcessValues.h"

namespace Orbiscan {

int geographicPrecision = 4;
int cartesianPrecision = 2;

} // namespace Orbiscan
