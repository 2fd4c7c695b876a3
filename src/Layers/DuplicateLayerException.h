#pragma once

#include <MyException.h>

namespace Orbiscan {
namespace Layers {

/*!
 * The layer stack already holds a layer of the new layer's name.
 *
 * Carries the finished (translated) message as its text; what() names the class. Cloned or
 * re-raised through MyException it becomes a plain MyException with the same text.
 */
class DuplicateLayerException : public MyException
{
public:
    explicit DuplicateLayerException(const QString& text);
    ~DuplicateLayerException() override;

    const char* what() const noexcept override;
};

} // namespace Layers
} // namespace Orbiscan
