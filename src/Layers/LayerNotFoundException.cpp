/*
 * Hands the message to MyException for keeping, while what() returns a string literal that stays
 * valid after the exception.
 */
#include "Layers/LayerNotFoundException.h"

namespace Orbiscan {
namespace Layers {

LayerNotFoundException::LayerNotFoundException(const QString& text)
    : MyException(text)
{
}

LayerNotFoundException::~LayerNotFoundException() = default;

const char* LayerNotFoundException::what() const noexcept
{
    return "LayerNotFoundException";
}

} // namespace Layers
} // namespace Orbiscan
