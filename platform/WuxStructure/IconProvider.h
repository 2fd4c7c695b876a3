#pragma once

class CommonNamedObject;
class CommonProp2d;

/*!
 * \brief An entity drawn with a 2-D icon (bodies, satellites, ground stations, clusters).
 */
class IconProvider
{
public:
    virtual ~IconProvider();

    //! \brief The 2-D display properties (they hold the icon), or null.
    virtual CommonProp2d* getProp2d() const = 0;
    //! \brief The entity itself, as a named object.
    virtual CommonNamedObject* getNamedObject() = 0;
    virtual const CommonNamedObject* getNamedObject() const = 0;
};
