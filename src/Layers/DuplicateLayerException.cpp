/*
 * Carries the message of a refused duplicate layer to the world scene's addLayer(), which logs it
 * through getText().
 */
#include "Layers/DuplicateLayerException.h"

namespace Orbiscan {
namespace Layers {

DuplicateLayerException::DuplicateLayerException(const QString& text)
    : MyException(text)
{
}

DuplicateLayerException::~DuplicateLayerException() = default;

const char* DuplicateLayerException::what() const noexcept
{
    return "DuplicateLayerException";
}

} // namespace Layers
} // namespace Orbiscan
