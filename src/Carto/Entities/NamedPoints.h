#pragma once

#include <QList>
#include <QString>
#include <QVector>

class CommonFileCcsds;
class CommonIcon;

namespace Orbiscan {
namespace Graphics {
class IconItem;
class Scene;
} // namespace Graphics
namespace Carto {

/*!
 * What points of interest and mask points share: their rows (two numbers and a name, read as
 * they are) and their icon items, whose titles, labels and tooltips follow one rule. Names are
 * shown as written: a title or tooltip is filled in one pass, so a "%1" in a name stays, and
 * the tooltip escapes them, so "<b>" is text, not markup.
 */
class NamedPoints
{
public:
    struct Row
    {
        double first = 0.0;
        double second = 0.0;
        QString name;
    };

    /*!
     * Columns 0, 1 and 2 of every data line of \a file, in one pass, without checks.
     * \throws MyException of the library when the file cannot be read
     */
    static QVector<Row> read(CommonFileCcsds* file);
    //! The part of \a name after its last "|" (the whole name without one).
    static QString lastPart(const QString& name);
    //! "owner : point" for a named point, the owner's short name alone otherwise.
    static QString title(const QString& ownerName, const QString& pointName);
    /*!
     * \a pattern with the escaped \a title for %1 and the two values, in fixed notation with
     * the geographic display precision, for %2 and %3.
     */
    static QString tooltip(const QString& pattern, const QString& title, double first, double second);
    /*!
     * One hidden icon item per row, in order (z 106), with its label (the last part of the
     * point's name, in \a icon's nice colour when \a niceLabelColour) and its tooltip, all added
     * to \a scene at the end; the scene owns them.
     */
    static QList<Graphics::IconItem*> createItems(Graphics::Scene* scene, CommonIcon* icon, const QString& ownerName,
                                                  const QVector<Row>& rows, const QString& pattern,
                                                  bool niceLabelColour);
};

} // namespace Carto
} // namespace Orbiscan
