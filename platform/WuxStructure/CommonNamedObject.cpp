#include "CommonNamedObject.h"

#include <QStringList>

const QChar CommonNamedObject::_fullNameSeparator__ = QLatin1Char('|');

CommonNamedObject::CommonNamedObject(CommonProject* project)
    : CommonProjectPart(project)
{
}

QString CommonNamedObject::getFullName() const
{
    QStringList names{name_};
    for (CommonProjectPart* p = getParentPart(); p; p = p->getParentPart()) {
        if (auto* named = dynamic_cast<CommonNamedObject*>(p))
            names.prepend(named->name_);
    }
    return names.join(_fullNameSeparator__);
}

CommonNamedObject::WuxObjectTypeEnum_t CommonNamedObject::getType() const
{
    return eUnclassified;
}

QString CommonNamedObject::getViewerRefName() const
{
    return name_;
}

bool CommonNamedObject::isPositionInKm() const
{
    return false;
}
