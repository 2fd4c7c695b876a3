#include "Geometry/RootWalk.h"

#include "Geometry/RootTransform.h"
#include "Geometry/Rotation.h"
#include "Geometry/Translation.h"

namespace Orbiscan {
namespace Geometry {

bool RootWalk::take(const Transform& node)
{
    steps_.clear();
    placed_ = true;
    bool known = true;
    const bool linked = node.walkToRoot([this, &known](const Transform* through, bool inverse) {
        placed_ = placed_ && through->isPlaced();
        if (const auto* translation = dynamic_cast<const Translation*>(through)) {
            steps_.push_back(Step{inverse ? Kind::Untranslate : Kind::Translate, translation->getOffset(), {}});
        } else if (const auto* rotation = dynamic_cast<const Rotation*>(through)) {
            steps_.push_back(Step{inverse ? Kind::Unrotate : Kind::Rotate, {}, rotation->getQuaternion()});
        } else {
            // The identity at the top maps nothing; another kind would need its own map here.
            known = dynamic_cast<const RootTransform*>(through) != nullptr;
        }
        return known;
    });
    if (!linked || !known) {
        steps_.clear();
        placed_ = true;
        return false;
    }
    return true;
}

QVector3D RootWalk::toRoot(const QVector3D& point) const
{
    // The very operations of the nodes' own maps, so that the results are the same to the bit.
    QVector3D p = point;
    for (const Step& step : steps_) {
        switch (step.kind) {
        case Kind::Translate:
            p = p + step.offset;
            break;
        case Kind::Untranslate:
            p = p - step.offset;
            break;
        case Kind::Rotate:
            p = step.quaternion.rotatedVector(p);
            break;
        case Kind::Unrotate:
            p = step.quaternion.conjugated().rotatedVector(p);
            break;
        }
    }
    return p;
}

} // namespace Geometry
} // namespace Orbiscan
