#pragma once

#include <MyException.h>

namespace Orbiscan {
namespace Layers {

/*!
 * A by-name operation of the layer stack found no layer of that name.
 *
 * Carries the finished (translated) message as its text; what() names the class. Cloned or
 * re-raised through MyException it becomes a plain MyException with the same text.
 */
class LayerNotFoundException : public MyException
{
public:
    explicit LayerNotFoundException(const QString& text);
    ~LayerNotFoundException() override;

    const char* what() const noexcept override;
};

} // namespace Layers
} // namespace Orbiscan
