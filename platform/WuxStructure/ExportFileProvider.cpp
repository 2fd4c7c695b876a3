/*
 * Holds the out-of-line virtual destructor, the interface's only declared member.
 */
#include "ExportFileProvider.h"

namespace Structure {

ExportFileProvider::~ExportFileProvider() = default;

} // namespace Structure
