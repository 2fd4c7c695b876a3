#pragma once

#include <QtPlugin>

namespace Orbiscan {
namespace Graphics {

/*!
 * Mix-in of the items that the view may keep centred (icons, picked points): a click released
 * over one makes it the scene's selected item. Object-based items reach it by qobject_cast.
 */
class CentrableItem
{
public:
    virtual ~CentrableItem();
};

} // namespace Graphics
} // namespace Orbiscan

Q_DECLARE_INTERFACE(Orbiscan::Graphics::CentrableItem, "Graphics::CentrableItem")
