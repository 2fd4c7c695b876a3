#pragma once

namespace Structure {
namespace Visualizers {

/*!
 * \brief The type of a visualizer: 0 is the link between two entities; other codes are
 * visualizers the library draws itself. Converts from the bare code, so newVisualizer(0, p) works.
 */
class VisualizerType
{
public:
    static constexpr int eLink = 0;
    static constexpr int eVector = 1; //!< a direction drawn from an entity

    //! \param code the type code (any value is kept; only 0 has a meaning of its own here)
    VisualizerType(int code = eLink)
        : code_(code)
    {
    } // NOLINT: implicit on purpose

    int getCode() const { return code_; }
    bool isLink() const { return code_ == eLink; }
    bool operator==(const VisualizerType& other) const { return code_ == other.code_; }
    bool operator!=(const VisualizerType& other) const { return code_ != other.code_; }

private:
    int code_;
};

} // namespace Visualizers
} // namespace Structure
