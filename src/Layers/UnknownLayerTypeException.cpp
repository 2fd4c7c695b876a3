/*
 * Stores the message through the MyException constructor; what() returns a fixed literal, so it
 * can be called without risk of throwing.
 */
#include "Layers/UnknownLayerTypeException.h"

namespace Orbiscan {
namespace Layers {

UnknownLayerTypeException::UnknownLayerTypeException(const QString& text)
    : MyException(text)
{
}

UnknownLayerTypeException::~UnknownLayerTypeException() = default;

const char* UnknownLayerTypeException::what() const noexcept
{
    return "UnknownLayerTypeException";
}

} // namespace Layers
} // namespace Orbiscan
