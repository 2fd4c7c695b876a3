#pragma once

namespace Orbiscan {
namespace Carto {

/*!
 * What a mask reads of the sensor it belongs to: the sensor-wide switches of its masks and of
 * their labels. A mask whose sensor does not answer them follows its own switches alone.
 */
class MaskSwitches
{
public:
    virtual ~MaskSwitches();

    //! The sensor's all-masks switch.
    virtual bool isMasksVisible() const = 0;
    //! The sensor's all-mask-labels switch.
    virtual bool isMaskTextsVisible() const = 0;
};

} // namespace Carto
} // namespace Orbiscan
