#pragma once

#include <MyException.h>

namespace Orbiscan {
namespace Layers {

/*!
 * A tile-map layer could not build its tiled map.
 *
 * Carries the finished (translated) message as its text; what() names the class. Cloned or
 * re-raised through MyException it becomes a plain MyException with the same text.
 */
class InvalidTileMapException : public MyException
{
public:
    explicit InvalidTileMapException(const QString& text);
    ~InvalidTileMapException() override;

    const char* what() const noexcept override;
};

} // namespace Layers
} // namespace Orbiscan
