#pragma once

#include <MessageHandler.h>

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <functional>

class CommonBody;
class CommonComponent;
class CommonEventType;
class CommonFileCcsds;
class CommonFrame;
class CommonGeometry;
class CommonFactory;
class CommonIcon;
class CommonLineStyle;
class CommonNamedObject;
class CommonProject;
class CommonProjectPart;
class CommonSatellite;
class CommonSensor;
class CommonSensorStation;
class CommonValue;
class MyTime;
class QColor;

namespace Structure {
namespace Layers {
class LayerManager;
class TimedTextureLayer;
} // namespace Layers
} // namespace Structure

/*!
 * \brief Reads a project file (the XML format of docs/project-file.md) into a project tree.
 *
 * Every part is created through the factory given, attached to its parent as soon as it is
 * created, and completed with the parts the program relies on (ProjectDefaults). Cross
 * references (link ends, frame centres, a station sensor's satellites) are resolved once the
 * whole tree is read. Geometry (positions and orientations) is attached to its body, component
 * or sensor; the event types, their decorations and visibilities and the project's event files
 * are recorded for CommonGlobalEventManager::loadEvents, which alone creates events. Any fault ends the load with a MyException whose text names the file, the
 * line and the fault; the half-built project is deleted then. The reader never writes a file.
 * Relative paths in the file resolve against the file's directory.
 */
class CommonXmlReader : public MessageHandler
{
public:
    CommonXmlReader();
    ~CommonXmlReader() override;

    /*!
     * \brief Reads the project file \a path with \a factory.
     * \return the new project, owned by the caller (never null)
     * \throws MyException for a missing or unreadable file, malformed XML, an unknown element
     * or attribute, a missing mandatory attribute or element, a bad number or value, a
     * duplicate full name, or a reference to an entity that does not exist
     */
    CommonProject* loadProject(const QString& path, CommonFactory* factory);

private:
    struct Reference
    {
        qint64 line;
        QString element;
        QString attribute;
        QString fullName;
        int mask;
        QString kindText;
        std::function<bool(CommonNamedObject*)> apply;
        //! Finds the target; null: a look-up by full name with the mask.
        std::function<CommonNamedObject*(const QString&)> find;
    };
    struct EventFile
    {
        qint64 line;
        QString path;
        QString satellite;
    };
    struct ShownTypes
    {
        qint64 line;
        QString satellite;
        QList<QPair<qint64, QString>> types;
    };

    void readProject();
    void readTime();
    void readApplication();
    void readInitialState();
    void readState();
    void readSky();
    void readStarCatalog();
    CommonBody* readBody(CommonProjectPart* holder, bool isSun);
    //! Makes the body of the element just read (its attributes and name), under \a holder.
    CommonBody* startBody(CommonProjectPart* holder, bool isSun);
    void readLayers(Structure::Layers::LayerManager* manager);
    void readTimedFrames(Structure::Layers::TimedTextureLayer* layer);
    void readSatellite(CommonBody* body);
    //! Reads \a satellite's main component and its sub-components.
    void readComponent(CommonSatellite* satellite);
    //! The checks of a component once its element is read (\a line: its start).
    void finishComponent(CommonComponent* component, qint64 line, bool unitGiven);
    void readSensorContent(CommonSensor* sensor, CommonSensorStation* stationSensor);
    void readGroundStation(CommonBody* body);
    void readPOI(CommonBody* body);
    void readROI(CommonBody* body);
    void readCluster(CommonBody* body);
    void readFrame();
    void readLink();
    void readVisualizer();
    //! \a mainComponent: the geometry may name a frame and hold a geographic position.
    template <typename Holder>
    void readGeometry(Holder* holder, bool mainComponent);
    void readPosition(CommonGeometry* geometry, bool geographicAllowed);
    void readOrientation(CommonGeometry* geometry);
    //! Reads the source of \a value: a constant, a data file or a stream (one attribute of three).
    void readValueSource(CommonValue* value);
    void readEvents();
    void readEventType(CommonEventType* parent);
    void readDecoration(CommonEventType* type, bool* haveDefault, QSet<QString>* decorated);
    void readShownTypes();
    void resolveEvents();
    CommonIcon* readIcon();
    void readLineStyle(CommonLineStyle* style);
    template <typename Circle>
    void readCircle(Circle* circle);

    // Attribute helpers: each checks the element's attributes on first use.
    void expectAttributes(const QStringList& allowed, const QStringList& mandatory = {});
    bool has(const QString& name) const;
    QString text(const QString& name, const QString& fallback = QString()) const;
    QString objectName() const;
    double number(const QString& name, double fallback = 0.0) const;
    //! \brief A number held in single precision (a position, a centre of gravity): refused past its range.
    float singleNumber(const QString& name, double fallback = 0.0) const;
    int integer(const QString& name, int fallback, int min, int max) const;
    bool boolean(const QString& name, bool fallback) const;
    QColor color(const QString& name, const QColor& fallback) const;
    MyTime date(const QString& name) const;
    //! A new data file for the path in attribute \a name (the caller attaches it).
    CommonFileCcsds* dataFile(const QString& name) const;
    void noChildren();
    void setNamed(CommonNamedObject* named, CommonProjectPart* parent);
    void refer(const QString& attribute, int mask, const QString& kindText,
               std::function<bool(CommonNamedObject*)> apply);
    void resolveReferences();

    [[noreturn]] void fail(const QString& fault) const;
    [[noreturn]] void failAt(qint64 line, const QString& fault) const;
    [[noreturn]] void unknownElement(const QString& parent) const;
    [[noreturn]] void badValue(const QString& name, const QString& kind) const;

    QXmlStreamReader xml_;
    QString fileLabel_;
    CommonProject* project_ = nullptr;
    CommonFactory* factory_ = nullptr;
    QList<Reference> references_;
    QList<EventFile> eventFiles_;
    QList<ShownTypes> shownTypes_;
    //! A named part by its nearest named holder (null at the top) and its name.
    using NameKey = QPair<const CommonNamedObject*, QString>;
    //! The line each named part was read on.
    QHash<NameKey, qint64> names_;
    //! Event type names (unique in the whole type tree).
    QSet<QString> typeNames_;
    QHash<int, qint64> applicationIds_;
    QXmlStreamAttributes attributes_;
    QString element_;
};
