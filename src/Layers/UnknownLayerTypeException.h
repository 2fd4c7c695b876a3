#pragma once

#include <MyException.h>

namespace Orbiscan {
namespace Layers {

/*!
 * The layer factory met a layer description of a type it does not know.
 *
 * Carries the finished (translated) message as its text; what() names the class. Cloned or
 * re-raised through MyException it becomes a plain MyException with the same text.
 */
class UnknownLayerTypeException : public MyException
{
public:
    explicit UnknownLayerTypeException(const QString& text);
    ~UnknownLayerTypeException() override;

    const char* what() const noexcept override;
};

} // namespace Layers
} // namespace Orbiscan
