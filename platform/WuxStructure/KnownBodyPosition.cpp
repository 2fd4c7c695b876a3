#include "KnownBodyPosition.h"

KnownBodyPosition::KnownBodyPosition(CommonProject* project, KnownBodyCatalog::Body_t body,
                                     KnownBodyCatalog::Body_t parent)
    : CommonPosition(project)
    , body_(body)
    , parent_(parent)
{
    // Neither constant, file nor stream: the value is computed, and a constant read of it
    // would give zero, so it answers as a constant of its own.
    setDataKind(CONSTANT);
}

void KnownBodyPosition::positionAt(const MyTime& time, double out[3]) const
{
    ephemeris_.relative(body_, parent_, time, out);
}

QVector3D KnownBodyPosition::getValueAt(const MyTime& time) const
{
    double p[3];
    positionAt(time, p);
    return QVector3D(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
}
