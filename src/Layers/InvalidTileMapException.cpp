/*
 * Passes the message on to MyException and lets what() return a literal, so what() neither
 * allocates nor throws.
 */
#include "Layers/InvalidTileMapException.h"

namespace Orbiscan {
namespace Layers {

InvalidTileMapException::InvalidTileMapException(const QString& text)
    : MyException(text)
{
}

InvalidTileMapException::~InvalidTileMapException() = default;

const char* InvalidTileMapException::what() const noexcept
{
    return "InvalidTileMapException";
}

} // namespace Layers
} // namespace Orbiscan
