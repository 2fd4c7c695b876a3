#pragma once

#include "Visualizer.h"

class CommonEntity;
class CommonLineStyle;

namespace Structure {
namespace Visualizers {

/*!
 * \brief A line between two entities (for instance a satellite and a ground station). It always
 * has a line style, created with the link, so a link made at run time can be drawn at once.
 * The ends are not owned.
 */
class Link : public Visualizer
{
public:
    explicit Link(CommonProject* project);

    CommonEntity* getFirstEntity() const { return first_; }
    CommonEntity* getSecondEntity() const { return second_; }
    void setFirstEntity(CommonEntity* entity) { first_ = entity; }
    void setSecondEntity(CommonEntity* entity) { second_ = entity; }

    //! \brief The link's line style, never null.
    CommonLineStyle* getLineStyle() const { return lineStyle_; }
    //! \brief Replaces the line style (the old one is deleted); null is ignored.
    void setLineStyle(CommonLineStyle* style);

private:
    CommonEntity* first_ = nullptr;
    CommonEntity* second_ = nullptr;
    CommonLineStyle* lineStyle_ = nullptr;
};

} // namespace Visualizers
} // namespace Structure
