/*
 * Builds a project from an XML file in two steps. loadProject walks the document with one stream
 * reader, and the read methods create parts, attach them to their owners and fill them from the
 * attributes that expectAttributes puts in shared state. Names that point at other objects are
 * recorded with their line on the way, so they may refer to something further down. Once the
 * document ends, resolveReferences and resolveEvents look those names up and apply them. A fault
 * found while reading throws with file and line, and the half-built project is deleted.
 */
#include "CommonXmlReader.h"

#include "BuiltinLayer.h"
#include "ChoiceHandler_t.h"
#include "CommonAltAzCoordinate.h"
#include "CommonAngle.h"
#include "CommonApplication.h"
#include "CommonAxis.h"
#include "CommonAxisAngle.h"
#include "CommonBody.h"
#include "CommonCluster.h"
#include "CommonComponent.h"
#include "CommonDirection.h"
#include "CommonEclipseCircle.h"
#include "CommonEntity.h"
#include "CommonEulerAngle.h"
#include "CommonEventDecoration.h"
#include "CommonEventType.h"
#include "CommonEventTypeManager.h"
#include "CommonFactory.h"
#include "CommonFileCcsds.h"
#include "CommonFrame.h"
#include "CommonGeometry.h"
#include "CommonGlobalEventManager.h"
#include "CommonGroundStation.h"
#include "CommonIcon.h"
#include "CommonLatLongAlt.h"
#include "CommonLineStyle.h"
#include "CommonMaskLine.h"
#include "CommonMaskPoint.h"
#include "CommonMaskSurface.h"
#include "CommonOrientation.h"
#include "CommonPOI.h"
#include "CommonPosition.h"
#include "CommonProject.h"
#include "CommonProjectTime.h"
#include "CommonProp2d.h"
#include "CommonQuaternion.h"
#include "CommonROI.h"
#include "CommonSatellite.h"
#include "CommonSensorProp.h"
#include "CommonSensorSatellite.h"
#include "CommonSensorStation.h"
#include "CommonSky.h"
#include "CommonStarCatalog.h"
#include "CommonSymbolFile.h"
#include "CommonVisibilityCircle.h"
#include "CyclicTimedTextureLayer.h"
#include "ImageIconLayer.h"
#include "LayerManager.h"
#include "Link.h"
#include "LocalTileMapLayer.h"
#include "ProjectDefaults.h"
#include "ProjectEntityHelper.h"
#include "ShapeIconLayer.h"
#include "SinglePrecision.h"
#include "State.h"
#include "StateInstant.h"
#include "StateProp.h"
#include "TextureLayer.h"
#include "TimedTextureLayer.h"
#include "Visualizer.h"
#include "WMSTileMapLayer.h"
#include <MyDuration.h>
#include <MyException.h>
#include <MyTime.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuaternion>
#include <QSet>
#include <QVariant>
#include <QVector3D>
#include <QVector>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {
// Translates under the fixed context "CommonXmlReader". When n is given, %n in the text becomes
// that number, as in the "%n number(s)" messages; the default of -1 is for texts without a count.
QString tr(const char* text, const char* disambiguation = nullptr, int n = -1)
{
    return QCoreApplication::translate("CommonXmlReader", text, disambiguation, n);
}

// Kind masks of references.
constexpr int kBodies = CommonNamedObject::eBodyWithoutGeometry | CommonNamedObject::eBody;
// The kinds accepted as the second end of a link. The first end takes satellites alone, so this
// wider mask must not be used there.
constexpr int kEntities = kBodies | CommonNamedObject::eSatellite | CommonNamedObject::eComponent |
                          CommonNamedObject::eSensorSatellite | CommonNamedObject::eGroundStation |
                          CommonNamedObject::eSensorStation | CommonNamedObject::ePOI | CommonNamedObject::eCluster;

// The attributes shared by satellite and station sensors. Callers pass the list to
// expectAttributes before readSensorContent reads the values; an attribute read there but not
// listed here, or added by the caller, would be refused as unknown.
const QStringList kSensorAttributes{"name",       "aperture",    "halfAngle1",    "halfAngle2",
                                    "azimuthMin", "azimuthMax",  "elevationMin",  "elevationMax",
                                    "fillColor",  "fillOpacity", "traceDuration", "traceOpacity"};
// The position in this list is the number given to ShapeIconLayer::setShape, so the order matters:
// "circle" gives 0 and "triangle" gives 2.
const QStringList kShapeNames{"circle", "square", "triangle", "diamond", "cross"};
} // namespace

CommonXmlReader::CommonXmlReader()
    : MessageHandler(QStringLiteral("CommonXmlReader"))
{
}

CommonXmlReader::~CommonXmlReader() = default;

// The returned project belongs to the caller. The containers are emptied first, so one reader can
// load several files in turn without the names or application ids of an earlier file counting as
// duplicates.
CommonProject* CommonXmlReader::loadProject(const QString& path, CommonFactory* factory)
{
    const QFileInfo info(path);
    fileLabel_ = QDir::toNativeSeparators(info.absoluteFilePath());
    references_.clear();
    eventFiles_.clear();
    shownTypes_.clear();
    names_.clear();
    typeNames_.clear();
    applicationIds_.clear();
    project_ = nullptr;

    if (!factory)
        throw MyException(tr("%1: no factory to build the project with").arg(fileLabel_));
    if (!info.exists())
        throw MyException(tr("%1: the project file does not exist").arg(fileLabel_));
    QFile file(info.absoluteFilePath());
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        throw MyException(tr("%1: cannot read the project file: %2")
                              .arg(fileLabel_, info.isDir() ? tr("it is a directory") : file.errorString()));

    factory_ = factory;
    std::unique_ptr<CommonProject> project(factory->newProject());
    if (!project)
        throw MyException(tr("%1: the factory created no project").arg(fileLabel_));
    // project_ is a plain pointer lent to the read methods; ownership stays with the local
    // unique_ptr until release() at the end.
    project_ = project.get();
    project_->setProjectFileInfo(info);

    xml_.clear();
    // The parser keeps a pointer to the local QFile, so it is cleared on the way out, before that
    // file object goes.
    xml_.setDevice(&file);
    try {
        if (!xml_.readNextStartElement()) {
            if (xml_.hasError())
                fail(tr("malformed XML: %1").arg(xml_.errorString()));
            fail(tr("the file holds no element"));
        }
        if (xml_.name() != QLatin1String("project"))
            fail(tr("the root element must be <project>, not <%1>").arg(xml_.name().toString()));
        // Reads up to the end tag of the root; the loop after it takes in what follows, such as
        // comments, or a second root element, which is an XML error.
        readProject();
        // Anything after the root element must still be well-formed.
        while (!xml_.atEnd())
            xml_.readNext();
        if (xml_.hasError())
            fail(tr("malformed XML: %1").arg(xml_.errorString()));
        ProjectDefaults::completeProject(project_);
        // Look-ups wait until the whole tree stands, which is what lets a link name a satellite
        // written further down. Events come last and use the finished satellite list.
        resolveReferences();
        resolveEvents();
    } catch (const MyException& e) {
        // Taken before clear(), which resets the parser and its line count with it.
        const qint64 line = xml_.lineNumber();
        xml_.clear();
        references_.clear(); // parts still waiting for their reference go before the project
        project_ = nullptr;
        // The reader's own texts are located already; a factory's (a constructor that threw,
        // a null part) gets the place in the file where it happened.
        if (e.getText().startsWith(fileLabel_ + QLatin1Char(':')))
            throw;
        throw MyException(QStringLiteral("%1:%2: %3").arg(fileLabel_).arg(line).arg(e.getText()));
    } catch (...) {
        xml_.clear();
        references_.clear();
        project_ = nullptr;
        throw; // the unique_ptr deletes the half-built project
    }
    xml_.clear();
    references_.clear();
    project_ = nullptr;
    return project.release();
}

// ---------------------------------------------------------------------------------------------
// Failures

void CommonXmlReader::fail(const QString& fault) const
{
    failAt(xml_.lineNumber(), fault);
}

// For faults noticed after the parser has moved on, such as a missing child or an unresolved name:
// the caller saves the line of the start tag and passes it here. fail uses the parser's present
// line and suits faults of the element just opened.
void CommonXmlReader::failAt(qint64 line, const QString& fault) const
{
    throw MyException(QStringLiteral("%1:%2: %3").arg(fileLabel_).arg(line).arg(fault));
}

void CommonXmlReader::unknownElement(const QString& parent) const
{
    fail(tr("unknown element <%1> in <%2>").arg(xml_.name().toString(), parent));
}

// Quotes the attribute from attributes_ and the element from element_, so it must be called while
// the faulty element is still the last one given to expectAttributes. After a child was read, the
// message would name the child.
void CommonXmlReader::badValue(const QString& name, const QString& kind) const
{
    fail(
        tr("bad %1 \"%2\" for attribute \"%3\" of <%4>").arg(kind, attributes_.value(name).toString(), name, element_));
}

// ---------------------------------------------------------------------------------------------
// Attributes

void CommonXmlReader::expectAttributes(const QStringList& allowed, const QStringList& mandatory)
{
    // This state is shared by has, text, number and the other getters, and the next call replaces
    // it. A read method must therefore fetch its own attributes before its child loop, and copy
    // element_ if it needs the name after that.
    element_ = xml_.name().toString();
    attributes_ = xml_.attributes();
    // Unknown attributes are looked for first, so a misspelt mandatory one, say "nmae" for "name",
    // is reported as unknown under the spelling in the file and not as a missing "name".
    for (const QXmlStreamAttribute& attribute : attributes_) {
        const QString name = attribute.qualifiedName().toString();
        if (!allowed.contains(name) && !mandatory.contains(name))
            fail(tr("unknown attribute \"%1\" in <%2>").arg(name, element_));
    }
    // Tests presence alone: name="" passes here. Empty text is refused later by the getters or
    // callers that care, such as objectName and dataFile.
    for (const QString& name : mandatory) {
        if (!attributes_.hasAttribute(name))
            fail(tr("missing attribute \"%1\" in <%2>").arg(name, element_));
    }
}

bool CommonXmlReader::has(const QString& name) const
{
    return attributes_.hasAttribute(name);
}

QString CommonXmlReader::text(const QString& name, const QString& fallback) const
{
    return has(name) ? attributes_.value(name).toString() : fallback;
}

// The separator joins the names of nested objects into a full name. If a name could hold it, "A|B"
// might mean one object or B inside A, and look-ups by full name would be ambiguous.
QString CommonXmlReader::objectName() const
{
    const QString name = text(QStringLiteral("name"));
    if (name.isEmpty() || name.contains(CommonNamedObject::_fullNameSeparator__))
        fail(tr("bad name \"%1\" in <%2>: a name is not empty and has no \"|\"").arg(name, element_));
    return name;
}

// Conversion ignores the user's locale: "1.5" is read and "1,5" fails. "nan" and "inf" do convert,
// hence the test for a finite value. The fallback is returned as it is.
double CommonXmlReader::number(const QString& name, double fallback) const
{
    if (!has(name))
        return fallback;
    bool ok = false;
    const double value = attributes_.value(name).toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        badValue(name, tr("number"));
    return value;
}

// A double can be finite and still overflow a float: 1e39 passes number() but would become
// infinite in the cast, so it is refused here.
float CommonXmlReader::singleNumber(const QString& name, double fallback) const
{
    const double value = number(name, fallback);
    if (!fitsSinglePrecision(value))
        badValue(name, tr("number within single precision (about 3.4e38)"));
    return float(value);
}

// Both bounds are inclusive. They apply to a value written in the file, not to the fallback, so a
// caller's default may lie outside them.
int CommonXmlReader::integer(const QString& name, int fallback, int min, int max) const
{
    if (!has(name))
        return fallback;
    bool ok = false;
    const int value = attributes_.value(name).toString().trimmed().toInt(&ok);
    if (!ok)
        badValue(name, tr("number"));
    if (value < min || value > max)
        badValue(name, tr("value (from %1 to %2)").arg(min).arg(max));
    return value;
}

// Case counts: "true", "1", "false" and "0" are accepted, "True" or "yes" is not. No return
// follows badValue because it ends in failAt, which throws.
bool CommonXmlReader::boolean(const QString& name, bool fallback) const
{
    if (!has(name))
        return fallback;
    const QString value = attributes_.value(name).toString().trimmed();
    if (value == QLatin1String("true") || value == QLatin1String("1"))
        return true;
    if (value == QLatin1String("false") || value == QLatin1String("0"))
        return false;
    badValue(name, tr("boolean"));
}

// Takes what QColor parses from text, such as "red" or "#ff0000". An absent attribute gives the
// fallback without a check, so a caller may pass an invalid QColor to mean no colour.
QColor CommonXmlReader::color(const QString& name, const QColor& fallback) const
{
    if (!has(name))
        return fallback;
    const QColor value(attributes_.value(name).toString().trimmed());
    if (!value.isValid())
        badValue(name, tr("colour"));
    return value;
}

// There is no fallback, unlike in the other getters: the callers list their date attributes as
// mandatory, so expectAttributes has already made sure that the attribute is there.
MyTime CommonXmlReader::date(const QString& name) const
{
    bool ok = false;
    const MyTime value = MyTime::fromCcsdsString(attributes_.value(name).toString().trimmed(), &ok);
    if (!ok || !value.isValid())
        badValue(name, tr("date"));
    return value;
}

// The returned file has not been handed to an owner yet, so callers pass it straight to a setter.
// Only a blank path is refused here; whether the file can be read is not looked at in this method.
CommonFileCcsds* CommonXmlReader::dataFile(const QString& name) const
{
    const QString path = text(name);
    if (path.trimmed().isEmpty())
        badValue(name, tr("file name"));
    CommonFileCcsds* file = ProjectDefaults::checked(factory_->newFileCcsds(project_), "newFileCcsds");
    file->setFileInfo(QFileInfo(path));
    return file;
}

// Also moves the parser past the end tag of a leaf element, so it is needed even where no child is
// expected. Without it the caller's next readNextStartElement would stop at the leaf's own end
// tag, return false and end the parent's loop too early.
void CommonXmlReader::noChildren()
{
    const QString parent = element_;
    if (xml_.readNextStartElement())
        unknownElement(parent);
}

// Names a part and refuses a name already used under the same holder. Pass a null parent when the
// part was already attached by a setter or add method. It reads the name from attributes_, so it
// must run before the part's children are read.
void CommonXmlReader::setNamed(CommonNamedObject* named, CommonProjectPart* parent)
{
    const qint64 line = xml_.lineNumber();
    // Attached first: a bad name must not leave the new part outside the tree.
    if (parent && named->getParentPart() != parent)
        named->setParentPart(parent);
    named->setName(objectName());
    // Names hold no separator, and every named part passes here: two full names are the same
    // exactly when the names and the nearest named holders are. A full name is as long as the
    // tree is deep, so it is only spelt out for the message.
    const CommonNamedObject* holder = nullptr;
    for (const CommonProjectPart* p = named->getParentPart(); p && !holder; p = p->getParentPart())
        holder = dynamic_cast<const CommonNamedObject*>(p);
    // The nearest named ancestor and the short name stand for the full name. A satellite "A" under
    // "Earth" and one under "Mars" have different holders and can coexist; a satellite and a
    // ground station both called "A" under "Earth" clash, since the kind is not part of the key.
    const NameKey key(holder, named->getShortName());
    const auto first = names_.constFind(key);
    if (first != names_.constEnd())
        failAt(line, tr("duplicate name \"%1\" (first used on line %2)").arg(named->getFullName()).arg(first.value()));
    names_.insert(key, line);
}

// Records a name to look up later, with the line, element and attribute needed for a message once
// the parser has moved on. apply receives the object found and returns false to refuse it. What it
// captures must live until resolveReferences; parts attached to the project do.
void CommonXmlReader::refer(const QString& attribute, int mask, const QString& kindText,
                            std::function<bool(CommonNamedObject*)> apply)
{
    references_.append(
        Reference{xml_.lineNumber(), element_, attribute, text(attribute), mask, kindText, std::move(apply), nullptr});
}

// Runs once, after the document is read. A reference without a find function is looked up by full
// name and kind mask; then apply connects the two parts. File order is kept within each of the two
// groups.
void CommonXmlReader::resolveReferences()
{
    const ProjectEntityHelper helper(project_);
    // References by a look-up of their own (a geometry's frame) go last: they check what the
    // others set (the frame's centre).
    std::stable_partition(references_.begin(), references_.end(), [](const Reference& ref) { return !ref.find; });
    for (const Reference& ref : references_) {
        CommonNamedObject* target =
            ref.find ? ref.find(ref.fullName) : helper.getNamedObjectByFullName(ref.fullName, ref.mask);
        bool applied = false;
        try {
            applied = target && ref.apply(target);
        } catch (const MyException& e) {
            // A fault of the reference itself, or of a factory called to complete it.
            if (e.getText().startsWith(fileLabel_ + QLatin1Char(':')))
                throw;
            // The parser is at the end of the document by now, so a bare text gets the line saved
            // with the reference.
            failAt(ref.line, e.getText());
        }
        // An unknown name and a target refused by apply end in the same message, which names the
        // expected kind.
        if (!applied)
            failAt(ref.line, tr("no %1 called \"%2\" (attribute \"%3\" of <%4>)")
                                 .arg(ref.kindText, ref.fullName, ref.attribute, ref.element));
    }
}

// ---------------------------------------------------------------------------------------------
// Elements

void CommonXmlReader::readProject()
{
    expectAttributes({"version"});
    // The version may be left out, but when written it must be exactly "1".
    if (has("version") && text("version") != QLatin1String("1"))
        badValue("version", tr("version"));
    bool haveTime = false;
    bool haveSky = false;
    bool haveStates = false;
    bool haveEvents = false;
    // Children may come in any order. Those that may appear once have a flag, tested before the
    // element is read, so that a second <sky> or <time> fails instead of replacing the first.
    // Bodies, frames, links, visualizers and applications may repeat.
    while (xml_.readNextStartElement()) {
        const QStringRef name = xml_.name();
        if (name == QLatin1String("time")) {
            if (haveTime)
                fail(tr("element <time> appears twice in <project>"));
            haveTime = true;
            readTime();
        } else if (name == QLatin1String("application")) {
            readApplication();
        } else if (name == QLatin1String("initialState")) {
            if (haveStates)
                fail(tr("element <initialState> appears twice in <project>"));
            haveStates = true;
            readInitialState();
        } else if (name == QLatin1String("sky")) {
            if (haveSky)
                fail(tr("element <sky> appears twice in <project>"));
            haveSky = true;
            readSky();
        } else if (name == QLatin1String("body")) {
            readBody(project_, false);
        } else if (name == QLatin1String("frame")) {
            readFrame();
        } else if (name == QLatin1String("link")) {
            readLink();
        } else if (name == QLatin1String("visualizer")) {
            readVisualizer();
        } else if (name == QLatin1String("events")) {
            if (haveEvents)
                fail(tr("element <events> appears twice in <project>"));
            haveEvents = true;
            readEvents();
        } else {
            unknownElement(QStringLiteral("project"));
        }
    }
    // readNextStartElement returns false both at an end tag and on a parse error. This test must
    // precede the ones for missing elements, or a file cut off early would be reported as having
    // no <sky>.
    if (xml_.hasError())
        fail(tr("malformed XML: %1").arg(xml_.errorString()));
    if (!haveTime)
        fail(tr("missing element <time> in <project>"));
    if (!haveSky)
        fail(tr("missing element <sky> in <project>"));
}

// Attaches the time object first and fills it afterwards, so that a bad date leaves it with the
// project. Start and end are mandatory; the two flags default to false.
void CommonXmlReader::readTime()
{
    expectAttributes({"realTime", "unbounded"}, {"start", "end"});
    CommonProjectTime* time = ProjectDefaults::checked(factory_->newProjectTime(project_), "newProjectTime");
    project_->setProjectTime(time);
    time->setStartTime(date("start"));
    time->setEndTime(date("end"));
    // Equal dates pass: only an end strictly before the start is refused.
    if (time->getEndTime() < time->getStartTime())
        fail(tr("the end of the project (%1) is before its start (%2)").arg(text("end"), text("start")));
    time->setRealTime(boolean("realTime", false));
    time->setUnbounded(boolean("unbounded", false));
    noChildren();
}

// The id is the key by which a <state> names its application, so it must be unique and not
// negative. The line of its first use is kept for the message about a duplicate.
void CommonXmlReader::readApplication()
{
    expectAttributes({"type", "name", "titleIndex"}, {"id"});
    CommonApplication* application = ProjectDefaults::checked(factory_->newApplication(project_), "newApplication");
    project_->addApplication(application);
    const int id = integer("id", -1, 0, INT_MAX);
    if (applicationIds_.contains(id))
        fail(tr("duplicate application id %1 (first used on line %2)").arg(id).arg(applicationIds_.value(id)));
    applicationIds_.insert(id, xml_.lineNumber());
    application->setId(id);
    application->setApplicationType(integer("type", 0, INT_MIN, INT_MAX));
    application->setAppName(text("name"));
    application->setTitleIndex(integer("titleIndex", -1, -1, INT_MAX));
    // Saved before the titles are read: the check on the index can come only after the loop, when
    // the parser stands at the end tag.
    const qint64 line = xml_.lineNumber();
    QStringList titles;
    while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("title"))
            unknownElement(QStringLiteral("application"));
        expectAttributes({}, {"text"});
        titles.append(text("text"));
        noChildren();
    }
    application->setTitles(titles);
    // With two titles, indexes 0 and 1 are valid and 2 fails. The default of -1 passes whatever
    // the count, also when there are no titles.
    if (application->getTitleIndex() >= titles.size())
        failAt(line, tr("title index %1 of application %2, which has %n title(s)", nullptr, int(titles.size()))
                         .arg(application->getTitleIndex())
                         .arg(id));
}

void CommonXmlReader::readInitialState()
{
    expectAttributes({});
    while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("state"))
            unknownElement(QStringLiteral("initialState"));
        readState();
    }
}

// Reads the properties of one application's initial state. The element name of a property chooses
// the type stored in its QVariant, so the same text "1" becomes a bool in <bool>, a double in
// <double> and a string in <text>.
void CommonXmlReader::readState()
{
    expectAttributes({}, {"application"});
    const int id = integer("application", -1, 0, INT_MAX);
    StateInstant* instant = project_->getInitStateInstant();
    // One state per application id: findState looks in the shared initial instant, which holds the
    // states read so far.
    if (instant->findState(id))
        fail(tr("two states for application %1").arg(id));
    auto* state = new State(project_, id);
    instant->addState(state);
    while (xml_.readNextStartElement()) {
        const QString kind = xml_.name().toString();
        QVariant value;
        if (kind == QLatin1String("choice")) {
            expectAttributes({}, {"name", "type", "value"});
            value = QVariant::fromValue(ChoiceHandler_t(integer("type", 0, INT_MIN, INT_MAX), text("value")));
        } else if (kind == QLatin1String("bool")) {
            expectAttributes({}, {"name", "value"});
            value = boolean("value", false);
        } else if (kind == QLatin1String("double")) {
            expectAttributes({}, {"name", "value"});
            value = number("value");
        } else if (kind == QLatin1String("int")) {
            expectAttributes({}, {"name", "value"});
            bool ok = false;
            // Parsed as 64 bits, unlike integer(), so values beyond the range of int are kept.
            const qlonglong v = text("value").trimmed().toLongLong(&ok);
            if (!ok)
                badValue("value", tr("number"));
            value = v;
        } else if (kind == QLatin1String("uint")) {
            expectAttributes({}, {"name", "value"});
            bool ok = false;
            const qulonglong v = text("value").trimmed().toULongLong(&ok);
            // A leading minus is refused explicitly, whatever the conversion says of it, so that
            // "-1" cannot end up as a huge unsigned number.
            if (!ok || text("value").trimmed().startsWith(QLatin1Char('-')))
                badValue("value", tr("number"));
            value = v;
        } else if (kind == QLatin1String("text")) {
            expectAttributes({}, {"name", "value"});
            value = text("value");
        } else {
            unknownElement(QStringLiteral("state"));
        }
        const QString name = text("name");
        if (name.isEmpty())
            badValue("name", tr("name"));
        // Names are unique within one state; two applications may each have a property of the same
        // name.
        if (state->findProp(name))
            fail(tr("two properties \"%1\" in the state of application %2").arg(name).arg(id));
        state->addProp(new StateProp(project_, name, value));
        noChildren();
    }
}

void CommonXmlReader::readSky()
{
    expectAttributes({});
    CommonSky* sky = ProjectDefaults::checked(factory_->newSky(project_), "newSky");
    // Set before the children are read: readStarCatalog gets the sky back through
    // project_->getSky().
    project_->setSky(sky);
    bool haveSun = false;
    bool haveStars = false;
    while (xml_.readNextStartElement()) {
        if (xml_.name() == QLatin1String("sun")) {
            if (haveSun)
                fail(tr("element <sun> appears twice in <sky>"));
            haveSun = true;
            // The sun is read as a body held by the sky. The second argument makes startBody
            // attach it through setSun, and makes readBody refuse bodies inside it.
            readBody(sky, true);
        } else if (xml_.name() == QLatin1String("starCatalog")) {
            if (haveStars)
                fail(tr("element <starCatalog> appears twice in <sky>"));
            haveStars = true;
            readStarCatalog();
        } else {
            unknownElement(QStringLiteral("sky"));
        }
    }
    if (!haveSun)
        fail(tr("missing element <sun> in <sky>"));
}

void CommonXmlReader::readStarCatalog()
{
    expectAttributes({"mode", "file"});
    CommonStarCatalog* catalog = ProjectDefaults::checked(factory_->newStarCatalog(project_), "newStarCatalog");
    project_->getSky()->setStarCatalog(catalog);
    // Without the attribute the built-in mode is used. The range is the whole of int, so this
    // reader does not limit the modes.
    catalog->setStarCatalogMode(integer("mode", CommonStarCatalog::eBuiltin, INT_MIN, INT_MAX));
    if (has("file"))
        catalog->setStarCatalogFile(dataFile("file"));
    while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("starTrack"))
            unknownElement(QStringLiteral("starCatalog"));
        CommonLineStyle* style = ProjectDefaults::checked(factory_->newLineStyle(project_), "newLineStyle");
        catalog->setStarTrack(style);
        readLineStyle(style);
    }
}

// Creates one body from its start tag and leaves its children to readBody. When isSun is true the
// holder must be the sky, because it is cast without a check; readSky is the caller that does so.
CommonBody* CommonXmlReader::startBody(CommonProjectPart* holder, bool isSun)
{
    expectAttributes({"kind", "ellipsoid", "ephemeris", "texture"}, {"name", "radius"});
    CommonBody* body = ProjectDefaults::checked(factory_->newBody(project_), "newBody");
    if (isSun) {
        static_cast<CommonSky*>(holder)->setSun(body);
        // setSun has attached the body already, hence the null parent. Naming comes after
        // attaching because the duplicate check walks up from the part to its nearest named
        // holder.
        setNamed(body, nullptr);
    } else {
        setNamed(body, holder);
    }
    // The bounds 1 and 2 keep the cast to the enumeration within the two kinds of body; without
    // the attribute a body is an eBody.
    const int kind = integer("kind", CommonNamedObject::eBody, 1, 2);
    body->setBodyType(static_cast<CommonNamedObject::WuxObjectTypeEnum_t>(kind));
    const double radius = number("radius");
    // Zero is accepted, a negative radius is not.
    if (radius < 0.0)
        badValue("radius", tr("radius"));
    body->setRadius(radius);
    body->setEllipsoid(boolean("ellipsoid", false));
    // Must be set here, before the children: readBody asks for the mode when it meets <geometry>
    // and refuses that element unless the mode is the custom one.
    body->setEphemerisMode(integer("ephemeris", CommonBody::eEphemerisDefault, 0, 2));
    body->setBuiltinTextureFile(text("texture"));
    return body;
}

// Reads a body with everything nested in it and returns the outermost one. For a body "Earth" that
// holds a body "Moon", the stack grows from one entry to two, falls to one at the inner end tag
// and to zero at the outer one, which ends the loop.
CommonBody* CommonXmlReader::readBody(CommonProjectPart* holder, bool isSun)
{
    // Bodies nest as deep as the file does: the open ones are kept here, the innermost last,
    // rather than on the call stack.
    struct OpenBody
    {
        CommonBody* body;
        // Kept per body, so that a nested body may have its own <layers> although its parent has
        // had one.
        bool haveLayers;
    };
    std::vector<OpenBody> open{{startBody(holder, isSun), false}};
    CommonBody* const outer = open.front().body;
    const QString me = isSun ? QStringLiteral("sun") : QStringLiteral("body");
    while (!open.empty()) {
        // False means that the innermost open body has ended, so the next element belongs to its
        // parent. After a parse error it stays false, the stack empties and readProject reports
        // the error.
        if (!xml_.readNextStartElement()) {
            open.pop_back();
            continue;
        }
        // A copy of the pointer, not a reference into the vector, whose entries may move when a
        // nested body is pushed.
        CommonBody* body = open.back().body;
        const QStringRef name = xml_.name();
        if (name == QLatin1String("icon")) {
            CommonProp2d* prop = ProjectDefaults::checked(factory_->newProp2d(project_), "newProp2d");
            // The new part goes to its owner before its content is read. If readIcon throws, the
            // part is already in the tree; the other branches follow the same order.
            body->setProp2d(prop);
            prop->setIcon(readIcon());
        } else if (name == QLatin1String("geometry")) {
            // Only a customised body reads its own data: the others take the catalogue's.
            if (body->getEphemerisMode() != CommonBody::eEphemerisCustom)
                fail(tr("<geometry> of body \"%1\" needs ephemeris=\"2\" (the project's own data)")
                         .arg(body->getFullName()));
            readGeometry(body, false);
        } else if (name == QLatin1String("track")) {
            CommonLineStyle* style = ProjectDefaults::checked(factory_->newLineStyle(project_), "newLineStyle");
            body->setTrack(style);
            readLineStyle(style);
        } else if (name == QLatin1String("visibilityCircle")) {
            CommonVisibilityCircle* circle =
                ProjectDefaults::checked(factory_->newVisibilityCircle(project_), "newVisibilityCircle");
            body->setVisibilityCircle(circle);
            readCircle(circle);
        } else if (name == QLatin1String("layers")) {
            if (open.back().haveLayers)
                fail(tr("element <layers> appears twice in <%1>").arg(me));
            open.back().haveLayers = true;
            readLayers(body->getLayerManager());
        } else if (name == QLatin1String("satellite")) {
            readSatellite(body);
        } else if (name == QLatin1String("cluster")) {
            readCluster(body);
        } else if (name == QLatin1String("body") && !isSun) {
            // The nested body's attributes are read at once and its children in the next turns of
            // the loop. Inside the sun this branch is skipped, so a <body> there is reported as
            // unknown.
            open.push_back({startBody(body, false), false});
        } else if (name == QLatin1String("groundStation")) {
            readGroundStation(body);
        } else if (name == QLatin1String("poi")) {
            readPOI(body);
        } else if (name == QLatin1String("roi")) {
            readROI(body);
        } else {
            unknownElement(me);
        }
    }
    return outer;
}

// Makes one layer per child, the element name choosing the factory method and the attributes
// allowed. The shared steps after the chain attach the layer, name it and read its projection.
void CommonXmlReader::readLayers(Structure::Layers::LayerManager* manager)
{
    using namespace Structure::Layers;
    expectAttributes({});
    while (xml_.readNextStartElement()) {
        const QStringRef kind = xml_.name();
        Layer* layer = nullptr;
        if (kind == QLatin1String("builtin")) {
            expectAttributes({"projection"}, {"name"});
            // Created with an empty name, like the other layers here; setNamed gives the real one
            // below, once the layer is attached and the name can be checked for duplicates.
            layer = ProjectDefaults::checked(factory_->newBuiltinLayer(project_, QString()), "newBuiltinLayer");
        } else if (kind == QLatin1String("texture")) {
            expectAttributes({"projection"}, {"name", "path"});
            layer = ProjectDefaults::checked(factory_->newTextureLayer(project_, QString(), text("path")),
                                             "newTextureLayer");
        } else if (kind == QLatin1String("timedTexture")) {
            expectAttributes({"projection"}, {"name"});
            layer =
                ProjectDefaults::checked(factory_->newTimedTextureLayer(project_, QString()), "newTimedTextureLayer");
        } else if (kind == QLatin1String("cyclicTexture")) {
            expectAttributes({"projection"}, {"name", "start", "period"});
            const double period = number("period");
            // A cycle needs a positive length in seconds; zero is refused as well.
            if (period <= 0.0)
                badValue("period", tr("period"));
            layer =
                ProjectDefaults::checked(factory_->newCyclicTimedTextureLayer(project_, QString(), date("start"),
                                                                              MyDuration(period, MyDuration::SECOND)),
                                         "newCyclicTimedTextureLayer");
        } else if (kind == QLatin1String("localTiles")) {
            expectAttributes({"projection"}, {"name", "path"});
            layer = ProjectDefaults::checked(factory_->newLocalTileMapLayer(project_, QString(), text("path")),
                                             "newLocalTileMapLayer");
        } else if (kind == QLatin1String("webTiles")) {
            expectAttributes({"projection"}, {"name", "url"});
            layer = ProjectDefaults::checked(factory_->newWMSTileMapLayer(project_, QString(), text("url")),
                                             "newWMSTileMapLayer");
        } else {
            unknownElement(QStringLiteral("layers"));
        }
        // Attached first, then named. The projection must also be read before readTimedFrames,
        // whose first <frame> replaces the shared attributes.
        manager->addLayer(layer);
        setNamed(layer, nullptr);
        layer->setProjectionName(text("projection"));
        // The class of the object made, not the element name, decides whether <frame> children are
        // read; for other layers a child is a fault.
        if (auto* timed = dynamic_cast<TimedTextureLayer*>(layer))
            readTimedFrames(timed);
        else
            noChildren();
    }
}

// Reads the dated textures of a layer, which may have none. The layer's element name is copied
// first because each <frame> overwrites element_, and the message about a wrong child must name
// the parent.
void CommonXmlReader::readTimedFrames(Structure::Layers::TimedTextureLayer* layer)
{
    const QString parent = element_;
    while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("frame"))
            unknownElement(parent);
        expectAttributes({}, {"from", "to", "path"});
        const MyTime from = date("from");
        const MyTime to = date("to");
        // The start must lie strictly before the end: an interval that begins and ends at the same
        // time is refused.
        if (!(from < to))
            fail(tr("the texture interval of <frame> ends (%1) before it starts (%2)").arg(text("to"), text("from")));
        layer->addTexture(from, to, text("path"));
        noChildren();
    }
}

// Named under its body, so satellites of different bodies may share a short name. Each child part
// is attached to the satellite and then filled by the read method for its kind.
void CommonXmlReader::readSatellite(CommonBody* body)
{
    expectAttributes({}, {"name"});
    CommonSatellite* satellite = ProjectDefaults::checked(factory_->newSatellite(project_), "newSatellite");
    setNamed(satellite, body);
    while (xml_.readNextStartElement()) {
        const QStringRef name = xml_.name();
        if (name == QLatin1String("icon")) {
            CommonProp2d* prop = ProjectDefaults::checked(factory_->newProp2d(project_), "newProp2d");
            satellite->setProp2d(prop);
            prop->setIcon(readIcon());
        } else if (name == QLatin1String("track")) {
            CommonLineStyle* style = ProjectDefaults::checked(factory_->newLineStyle(project_), "newLineStyle");
            satellite->setTrack(style);
            readLineStyle(style);
        } else if (name == QLatin1String("visibilityCircle")) {
            CommonVisibilityCircle* circle =
                ProjectDefaults::checked(factory_->newVisibilityCircle(project_), "newVisibilityCircle");
            satellite->setVisibilityCircle(circle);
            readCircle(circle);
        } else if (name == QLatin1String("eclipseCircle")) {
            CommonEclipseCircle* circle =
                ProjectDefaults::checked(factory_->newEclipseCircle(project_), "newEclipseCircle");
            satellite->setEclipseCircle(circle);
            readCircle(circle);
        } else if (name == QLatin1String("component")) {
            // readComponent sets the main component as soon as it starts, so a second <component>
            // at this level is caught here. Further components belong inside the first.
            if (satellite->getMainComponent())
                fail(tr("a satellite has one main component at most"));
            readComponent(satellite);
        } else {
            unknownElement(QStringLiteral("satellite"));
        }
    }
}

// Reads the main component and the tree of sub-components below it. A component is completed when
// its end tag is reached, so children are finished before their parent.
void CommonXmlReader::readComponent(CommonSatellite* satellite)
{
    // Sub-components nest as deep as the file does: the open ones are kept here, the innermost
    // last, rather than on the call stack.
    struct OpenComponent
    {
        CommonComponent* component;
        // Line of the start tag, for faults that show only at the end tag.
        qint64 line;
        // Whether positionInKm was written at all. finishComponent must tell an explicit "false"
        // from an absent attribute, which the stored boolean cannot do.
        bool unitGiven;
    };
    // Exactly one of the two arguments is non-null: owner for the main component, parent for a
    // sub-component. It decides where the new component is attached, which must happen before it
    // is named.
    auto start = [this](CommonSatellite* owner, CommonComponent* parent) {
        expectAttributes({"cogX", "cogY", "cogZ", "positionInKm"}, {"name"});
        CommonComponent* component = ProjectDefaults::checked(factory_->newComponent(project_), "newComponent");
        if (owner)
            owner->setMainComponent(component);
        else
            parent->addSubComponent(component);
        setNamed(component, nullptr);
        component->setCenterOfGravity(QVector3D(singleNumber("cogX"), singleNumber("cogY"), singleNumber("cogZ")));
        // Taken while attributes_ still belongs to this component; the first child replaces it.
        const OpenComponent opened{component, xml_.lineNumber(), has("positionInKm")};
        component->setPositionInKm(boolean("positionInKm", false));
        return opened;
    };
    std::vector<OpenComponent> open{start(satellite, nullptr)};
    while (!open.empty()) {
        CommonComponent* component = open.back().component;
        if (!xml_.readNextStartElement()) {
            // Called at the end tag, since the choice of unit depends on the position inside
            // <geometry>, unknown when the component was opened.
            finishComponent(component, open.back().line, open.back().unitGiven);
            open.pop_back();
            continue;
        }
        const QStringRef name = xml_.name();
        if (name == QLatin1String("geometry")) {
            // Just the outermost component, at stack size one, may give a frame and a geographic
            // position; a sub-component or a sensor may not.
            readGeometry(component, open.size() == 1);
        } else if (name == QLatin1String("component")) {
            open.push_back(start(nullptr, component));
        } else if (name == QLatin1String("sensor")) {
            expectAttributes(kSensorAttributes, {"name"});
            CommonSensorSatellite* sensor =
                ProjectDefaults::checked(factory_->newSensorSatellite(project_), "newSensorSatellite");
            component->addSensor(sensor);
            setNamed(sensor, nullptr);
            readSensorContent(sensor, nullptr);
        } else {
            unknownElement(QStringLiteral("component"));
        }
    }
}

// Settles the unit of a component's position. Without positionInKm, a position from a file or a
// geographic one is set to km, and a cartesian constant or stream stays in the default unit. With
// it, the written value stands, except that "false" on a geographic position is a fault.
void CommonXmlReader::finishComponent(CommonComponent* component, qint64 line, bool unitGiven)
{
    // Orbit files hold km, and geographic positions are rewritten in km of the body: unless the
    // file says otherwise, such a position is in km.
    const CommonPosition* position = component->getGeometry() ? component->getGeometry()->getPosition() : nullptr;
    // False when the component has no geometry or the geometry no position; such a component
    // passes through unchanged.
    const bool geographic = position && position->getCoordinateKind() == CommonPosition::GEOGRAPHIC;
    if (geographic && unitGiven && !component->isPositionInKm())
        failAt(line, tr("component \"%1\" has a geographic position, which is in km: "
                        "positionInKm cannot be false")
                         .arg(component->getFullName()));
    if (!unitGiven && position && (geographic || position->getDataKind() == CommonValue::FILE))
        component->setPositionInKm(true);
}

// Fills a sensor whose attributes the caller has just passed to expectAttributes. For a station
// sensor both arguments are the same object; a null second one means a satellite sensor, for which
// the altitude settings are skipped and <linkedSatellite> is unknown.
void CommonXmlReader::readSensorContent(CommonSensor* sensor, CommonSensorStation* stationSensor)
{
    // Attributes were checked by the caller (they differ for station sensors).
    CommonSensorProp* prop = ProjectDefaults::checked(factory_->newSensorProp(project_), "newSensorProp");
    sensor->setSensorProp(prop);
    prop->setApertureType(integer("aperture", CommonSensorProp::eElliptical, 0, 2));
    prop->setHalfAngles(number("halfAngle1"), number("halfAngle2"));
    prop->setAzimuthRange(number("azimuthMin"), number("azimuthMax"));
    prop->setElevationRange(number("elevationMin"), number("elevationMax"));
    // The fresh object's own colour is the fallback, so an absent attribute keeps the default of
    // its class. The opacities below, and the masks further on, work the same way.
    prop->setFillColor(color("fillColor", prop->getFillColor()));
    prop->setFillOpacity(integer("fillOpacity", prop->getFillOpacity(), 0, 100));
    const double trace = number("traceDuration", 0.0);
    if (trace < 0.0)
        badValue("traceDuration", tr("duration"));
    prop->setTraceDuration(MyDuration(trace, MyDuration::SECOND));
    prop->setTraceOpacity(integer("traceOpacity", prop->getTraceOpacity(), 0, 100));
    if (stationSensor) {
        stationSensor->altitudeMode_ = integer("altitudeMode", CommonSensorStation::eFixedAltitude, 0, 1);
        stationSensor->fixedAltitude_ = number("fixedAltitude", 0.0);
    }
    // Copied after the last attribute is read and before the first child, because the loop needs
    // the sensor's own element name, "sensor" or "mainSensor", for its message.
    const QString me = element_;
    while (xml_.readNextStartElement()) {
        const QStringRef name = xml_.name();
        if (name == QLatin1String("line")) {
            CommonLineStyle* style = ProjectDefaults::checked(factory_->newLineStyle(project_), "newLineStyle");
            prop->setLineStyle(style);
            readLineStyle(style);
        } else if (name == QLatin1String("geometry")) {
            readGeometry(sensor, false);
        } else if (name == QLatin1String("traceColor")) {
            expectAttributes({"color"}, {"from"});
            // Without a colour an invalid QColor is passed on for that date.
            prop->setTraceColorFrom(date("from"), color("color", QColor()));
            noChildren();
        } else if (name == QLatin1String("maskPoint")) {
            expectAttributes({}, {"name", "file"});
            CommonMaskPoint* mask = ProjectDefaults::checked(factory_->newMaskPoint(project_), "newMaskPoint");
            sensor->addMaskPoint(mask);
            setNamed(mask, nullptr);
            mask->setDataFile(dataFile("file"));
            // A mask point may hold icons, so it has a loop of its own, which also takes the
            // parser past its end tag; the other masks end with noChildren.
            while (xml_.readNextStartElement()) {
                if (xml_.name() != QLatin1String("icon"))
                    unknownElement(QStringLiteral("maskPoint"));
                mask->setIcon(readIcon());
            }
        } else if (name == QLatin1String("maskLine")) {
            expectAttributes({"color", "thickness"}, {"name", "file"});
            CommonMaskLine* mask = ProjectDefaults::checked(factory_->newMaskLine(project_), "newMaskLine");
            sensor->addMaskLine(mask);
            setNamed(mask, nullptr);
            mask->setDataFile(dataFile("file"));
            mask->setColor(color("color", mask->getColor()));
            mask->setThickness(float(number("thickness", double(mask->getThickness()))));
            noChildren();
        } else if (name == QLatin1String("maskSurface")) {
            expectAttributes({"outlineColor", "outlineThickness", "fillColor", "fillOpacity"}, {"name", "file"});
            CommonMaskSurface* mask = ProjectDefaults::checked(factory_->newMaskSurface(project_), "newMaskSurface");
            sensor->addMaskSurface(mask);
            setNamed(mask, nullptr);
            mask->setDataFile(dataFile("file"));
            mask->setOutlineColor(color("outlineColor", mask->getOutlineColor()));
            mask->setOutlineThickness(float(number("outlineThickness", double(mask->getOutlineThickness()))));
            mask->setFillColor(color("fillColor", mask->getFillColor()));
            mask->setFillOpacity(integer("fillOpacity", mask->getFillOpacity(), 0, 100));
            noChildren();
        } else if (name == QLatin1String("linkedSatellite") && stationSensor) {
            expectAttributes({}, {"ref"});
            // Kept in file order: the links are made in this order.
            const int slot = stationSensor->satellites_.size();
            stationSensor->satellites_.append(nullptr);
            refer("ref", CommonNamedObject::eSatellite, tr("satellite"),
                  [stationSensor, slot](CommonNamedObject* target) {
                      stationSensor->satellites_[slot] = dynamic_cast<CommonSatellite*>(target);
                      return stationSensor->satellites_[slot] != nullptr;
                  });
            noChildren();
        } else {
            unknownElement(me);
        }
    }
}

// Creates a station on a body, with its position given by attributes. It has one main sensor at
// most and a list of others; both kinds are read the same way and differ in how they are attached.
void CommonXmlReader::readGroundStation(CommonBody* body)
{
    expectAttributes({"altitude"}, {"name", "latitude", "longitude"});
    CommonGroundStation* station = ProjectDefaults::checked(factory_->newGroundStation(project_), "newGroundStation");
    setNamed(station, body);
    const double latitude = number("latitude");
    // Tested as a double before the cast to float. Longitude and altitude are limited just by
    // single precision.
    if (latitude < -90.0 || latitude > 90.0)
        badValue("latitude", tr("latitude"));
    // The order inside the vector is latitude, longitude, altitude. readPosition relies on the
    // same order when it takes the latitude from x().
    station->setGeoPosition(
        QVariant::fromValue(QVector3D(float(latitude), singleNumber("longitude"), singleNumber("altitude", 0.0))));
    // A copy of the shared list with two more names, so that the altitude attributes stay refused
    // on satellite sensors.
    QStringList stationSensorAttributes = kSensorAttributes;
    stationSensorAttributes << "altitudeMode"
                            << "fixedAltitude";
    while (xml_.readNextStartElement()) {
        const QStringRef name = xml_.name();
        if (name == QLatin1String("icon")) {
            CommonProp2d* prop = ProjectDefaults::checked(factory_->newProp2d(project_), "newProp2d");
            station->setProp2d(prop);
            prop->setIcon(readIcon());
        } else if (name == QLatin1String("mainSensor") || name == QLatin1String("sensor")) {
            const bool main = name == QLatin1String("mainSensor");
            // Tested before the new sensor is made: afterwards getMainSensor would return the
            // sensor being read.
            if (main && station->getMainSensor())
                fail(tr("a ground station has one main sensor at most"));
            expectAttributes(stationSensorAttributes, {"name"});
            CommonSensorStation* sensor =
                ProjectDefaults::checked(factory_->newSensorStation(project_), "newSensorStation");
            if (main)
                station->setMainSensor(sensor);
            else
                station->addSensor(sensor);
            setNamed(sensor, nullptr);
            readSensorContent(sensor, sensor);
        } else {
            unknownElement(QStringLiteral("groundStation"));
        }
    }
}

void CommonXmlReader::readPOI(CommonBody* body)
{
    expectAttributes({}, {"name", "file"});
    CommonPOI* poi = ProjectDefaults::checked(factory_->newPOI(project_), "newPOI");
    setNamed(poi, body);
    poi->setDataFile(dataFile("file"));
    while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("icon"))
            unknownElement(QStringLiteral("poi"));
        poi->setIcon(readIcon());
    }
}

// Open and closed regions come from different factory methods, so the attribute is read before the
// object is created; a region is closed unless the file says otherwise.
void CommonXmlReader::readROI(CommonBody* body)
{
    expectAttributes({"closed", "contourColor", "fillOpacity", "contourWidth"}, {"name", "file"});
    const bool closed = boolean("closed", true);
    CommonROI* roi = closed ? ProjectDefaults::checked(factory_->newClosedROI(project_), "newClosedROI")
                            : ProjectDefaults::checked(factory_->newOpenROI(project_), "newOpenROI");
    body->addROI(roi, -1);
    setNamed(roi, nullptr);
    roi->setCoordinatesFile(dataFile("file"));
    roi->setContourColor(color("contourColor", roi->getContourColor()));
    roi->setFillOpacity(integer("fillOpacity", roi->getFillOpacity(), 0, 100));
    // The default passes through double and back to float unchanged. Zero is allowed, a negative
    // width is not.
    const double width = number("contourWidth", double(roi->getContourWidth()));
    if (width < 0.0)
        badValue("contourWidth", tr("width"));
    roi->setContourWidth(float(width));
    noChildren();
}

// Reads a cluster and its objects. An object is a name with a data file inside the cluster, not a
// part that goes through setNamed, so its name is checked here, against the cluster's own objects.
void CommonXmlReader::readCluster(CommonBody* body)
{
    expectAttributes({}, {"name"});
    CommonCluster* cluster = ProjectDefaults::checked(factory_->newCluster(project_), "newCluster");
    setNamed(cluster, body);
    while (xml_.readNextStartElement()) {
        const QStringRef name = xml_.name();
        if (name == QLatin1String("icon")) {
            CommonProp2d* prop = ProjectDefaults::checked(factory_->newProp2d(project_), "newProp2d");
            cluster->setProp2d(prop);
            prop->setIcon(readIcon());
        } else if (name == QLatin1String("track")) {
            CommonLineStyle* style = ProjectDefaults::checked(factory_->newLineStyle(project_), "newLineStyle");
            cluster->setTrack(style);
            readLineStyle(style);
        } else if (name == QLatin1String("object")) {
            expectAttributes({}, {"name", "file"});
            // Read with text(), not objectName(), so the separator is allowed in it; it must just
            // not be empty.
            const QString objectName = text("name");
            if (objectName.isEmpty())
                badValue("name", tr("name"));
            if (cluster->getObjects().contains(objectName))
                fail(tr("duplicate object \"%1\" in cluster \"%2\"").arg(objectName, cluster->getFullName()));
            cluster->addObject(objectName, dataFile("file"));
            noChildren();
        } else {
            unknownElement(QStringLiteral("cluster"));
        }
    }
}

// Makes a frame held directly by the project, which is where readGeometry looks for it. Its centre
// may be written later in the file, so it is recorded as a reference.
void CommonXmlReader::readFrame()
{
    expectAttributes({"type"}, {"name", "center"});
    CommonFrame* frame = ProjectDefaults::checked(factory_->newFrame(project_), "newFrame");
    project_->addFrame(frame);
    setNamed(frame, nullptr);
    frame->setFrameType(integer("type", CommonFrame::eCenterTranslation, 0, 3));
    // The mask already limits the target to bodies and components, so apply has nothing left to
    // refuse and returns true.
    refer("center", kBodies | CommonNamedObject::eComponent, tr("body or component"),
          [frame](CommonNamedObject* target) {
              frame->setCenter(target);
              return true;
          });
    noChildren();
}

// A link is made as a visualizer of type 0 and kept with the other visualizers of the project. Its
// two ends are recorded as references, so links may come before the bodies that hold their
// satellites.
void CommonXmlReader::readLink()
{
    expectAttributes({}, {"name", "first", "second"});
    Structure::Visualizers::Visualizer* visualizer = ProjectDefaults::checked(
        factory_->newVisualizer(Structure::Visualizers::VisualizerType(0), project_), "newVisualizer");
    project_->addVisualizer(visualizer);
    setNamed(visualizer, nullptr);
    // Added to the project before this test, so that an object of the wrong class is not left
    // outside the tree when the test fails.
    auto* link = dynamic_cast<Structure::Visualizers::Link*>(visualizer);
    if (!link)
        fail(tr("the factory made no link for <link>"));
    // The cast gives null for a target that is no CommonEntity. Reading the end back and returning
    // false then turns this into a message with the line of the link.
    refer("first", CommonNamedObject::eSatellite, tr("satellite"), [link](CommonNamedObject* target) {
        link->setFirstEntity(dynamic_cast<CommonEntity*>(target));
        return link->getFirstEntity() != nullptr;
    });
    refer("second", kEntities, tr("entity"), [link](CommonNamedObject* target) {
        link->setSecondEntity(dynamic_cast<CommonEntity*>(target));
        return link->getSecondEntity() != nullptr;
    });
    while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("line"))
            unknownElement(QStringLiteral("link"));
        auto* style = ProjectDefaults::checked(factory_->newLineStyle(project_), "newLineStyle");
        link->setLineStyle(style);
        readLineStyle(style);
    }
}

void CommonXmlReader::readVisualizer()
{
    expectAttributes({}, {"name", "type"});
    // Starts at 1 because type 0 is the link, which readLink makes together with its ends.
    const int type = integer("type", 1, 1, INT_MAX);
    Structure::Visualizers::Visualizer* visualizer = ProjectDefaults::checked(
        factory_->newVisualizer(Structure::Visualizers::VisualizerType(type), project_), "newVisualizer");
    project_->addVisualizer(visualizer);
    setNamed(visualizer, nullptr);
    noChildren();
}

// Returns an icon that its caller must attach at once. While the children are read the guard owns
// it; release() hands it over as the last step.
CommonIcon* CommonXmlReader::readIcon()
{
    expectAttributes({"alignment", "textColor", "textSize", "niceColor"});
    CommonIcon* icon = ProjectDefaults::checked(factory_->newIcon(project_), "newIcon");
    // Attached by the caller right after; until then a failure must not leak it.
    std::unique_ptr<CommonIcon> guard(icon);
    icon->setAlignment(integer("alignment", CommonIcon::eCenter, 0, 8));
    icon->setTextColor(color("textColor", icon->getTextColor()));
    icon->setTextPointSize(integer("textSize", icon->getTextPointSize(), 1, 1000));
    // Set only when written: there is no current colour to fall back on here, unlike for the text
    // colour.
    if (has("niceColor"))
        icon->setNiceColor(color("niceColor", QColor()));
    while (xml_.readNextStartElement()) {
        const QStringRef name = xml_.name();
        if (name == QLatin1String("shape")) {
            expectAttributes({"color", "size"}, {"symbol"});
            // The symbol's place in kShapeNames is the shape number, and -1 means an unknown name.
            // "diamond" gives 3.
            const int shape = kShapeNames.indexOf(text("symbol"));
            if (shape < 0)
                badValue("symbol", tr("symbol (circle, square, triangle, diamond or cross)"));
            auto* layer = new ShapeIconLayer(project_);
            // Layers are added in file order, each before its colour and size are read, so that a
            // bad value does not leave the layer outside the icon.
            icon->addLayer(layer);
            layer->setShape(shape);
            layer->setColor(color("color", layer->getColor()));
            layer->setSymbolSize(integer("size", layer->getSymbolSize(), 1, 1024));
            noChildren();
        } else if (name == QLatin1String("image")) {
            expectAttributes({}, {"file"});
            if (text("file").trimmed().isEmpty())
                badValue("file", tr("file name"));
            auto* layer = new ImageIconLayer(project_);
            icon->addLayer(layer);
            CommonSymbolFile* file = ProjectDefaults::checked(factory_->newSymbolFile(project_), "newSymbolFile");
            layer->setSymbolFile(file);
            file->setFileInfo(QFileInfo(text("file")));
            noChildren();
        } else {
            unknownElement(QStringLiteral("icon"));
        }
    }
    return guard.release();
}

// Fills a style the caller has already attached. Each fallback is the style's present value, so an
// empty element leaves it as it was made. It ends the element itself, so callers must not call
// noChildren after it.
void CommonXmlReader::readLineStyle(CommonLineStyle* style)
{
    expectAttributes({"color", "style", "width"});
    style->setColor(color("color", style->getColor()));
    style->setStyle(integer("style", style->getStyle(), 0, CommonLineStyle::eNone));
    style->setWidth(integer("width", style->getWidth(), 0, 1000));
    noChildren();
}

// Shared by visibility and eclipse circles, which offer the same setters. A <line> gives the
// circle a newly made style instead of changing the one it has, so attributes left out of it take
// the defaults of a new style.
template <typename Circle>
void CommonXmlReader::readCircle(Circle* circle)
{
    expectAttributes({"fillColor", "fillOpacity"});
    circle->setFillColor(color("fillColor", circle->getFillColor()));
    circle->setFillOpacity(integer("fillOpacity", circle->getFillOpacity(), 0, 100));
    const QString me = element_;
    while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("line"))
            unknownElement(me);
        CommonLineStyle* style = ProjectDefaults::checked(factory_->newLineStyle(project_), "newLineStyle");
        circle->setLineStyle(style);
        readLineStyle(style);
    }
}

// ---------------------------------------------------------------------------------------------
// Geometry

template <typename Holder>
void CommonXmlReader::readGeometry(Holder* holder, bool mainComponent)
{
    // The frame attribute is allowed for the main component of a satellite alone, so elsewhere it
    // is reported as unknown.
    if (mainComponent)
        expectAttributes({"frame"});
    else
        expectAttributes({});
    // The holder itself tells whether a geometry was read, which spares the callers a flag. For
    // this to work it must run before setGeometry.
    if (holder->getGeometry())
        fail(tr("element <geometry> appears twice in \"%1\"").arg(holder->getFullName()));
    CommonGeometry* geometry = ProjectDefaults::checked(factory_->newGeometry(project_), "newGeometry");
    holder->setGeometry(geometry);
    if (mainComponent && has("frame")) {
        CommonProject* project = project_;
        CommonNamedObject* self = holder;
        // Built by hand because refer has no place for a look-up function. The mask is 0 as it
        // goes unused: resolveReferences calls find instead, and puts such references after the
        // ordinary ones, when frames have their centres.
        Reference ref{
            xml_.lineNumber(),
            element_,
            QStringLiteral("frame"),
            text("frame"),
            0,
            tr("frame"),
            [geometry, self](CommonNamedObject* target) {
                // Returning false reports that there is no such frame. A frame that exists but is
                // centred on this part throws instead, to give its own message. If the centre is a
                // sub-component of the part, the walk up its parents reaches the part and the
                // frame is refused.
                auto* frame = dynamic_cast<CommonFrame*>(target);
                if (!frame)
                    return false;
                // A centre on the part, or inside it, would place the part relative to itself.
                for (const CommonProjectPart* p = frame->getCenter(); p; p = p->getParentPart())
                    if (p == self)
                        throw MyException(tr("frame \"%1\" is centred on \"%2\", which it would place")
                                              .arg(frame->getFullName(), frame->getCenter()->getFullName()));
                geometry->setFrame(frame);
                return true;
            },
            [project](const QString& fullName) -> CommonNamedObject* {
                // One of the project's frames, which the project holds itself.
                return project->getNamedObjectIndex().first(fullName, [project](const CommonNamedObject* named) {
                    return named->getParentPart() == project && dynamic_cast<const CommonFrame*>(named) != nullptr;
                });
            }};
        references_.append(ref);
    }
    bool havePosition = false;
    bool haveOrientation = false;
    while (xml_.readNextStartElement()) {
        const QStringRef name = xml_.name();
        if (name == QLatin1String("position")) {
            if (havePosition)
                fail(tr("element <position> appears twice in <geometry>"));
            havePosition = true;
            readPosition(geometry, mainComponent);
        } else if (name == QLatin1String("orientation")) {
            if (haveOrientation)
                fail(tr("element <orientation> appears twice in <geometry>"));
            haveOrientation = true;
            readOrientation(geometry);
        } else {
            unknownElement(QStringLiteral("geometry"));
        }
    }
}

// Creates the position class that fits the coordinates, then lets readValueSource choose between
// constant, file and stream. The attributes stay valid through that call, since it does not move
// the parser, so colorFile can still be read after it.
void CommonXmlReader::readPosition(CommonGeometry* geometry, bool geographicAllowed)
{
    expectAttributes({"value", "file", "stream", "coordinates", "colorFile"});
    const int coordinates = integer("coordinates", CommonPosition::CARTESIAN, 0, 1);
    // Only a satellite's position is turned into cartesian coordinates on its body.
    if (coordinates == CommonPosition::GEOGRAPHIC && !geographicAllowed)
        fail(tr("a geographic position is only for the main component of a satellite"));
    CommonPosition* position = nullptr;
    if (coordinates == CommonPosition::GEOGRAPHIC)
        position = ProjectDefaults::checked(factory_->newLatLongAlt(project_), "newLatLongAlt");
    else
        position = ProjectDefaults::checked(factory_->newPosition(project_), "newPosition");
    geometry->setPosition(position);
    position->setCoordinateKind(coordinates);
    readValueSource(position);
    // Only a constant can be checked now. It was stored as a QVector3D with the latitude in x, so
    // "95 10 0" fails while "45 10 0" passes.
    if (coordinates == CommonPosition::GEOGRAPHIC && position->getDataKind() == CommonValue::CONSTANT) {
        const float latitude = position->getConstantValue().value<QVector3D>().x();
        if (latitude < -90.0f || latitude > 90.0f)
            badValue("value", tr("latitude, longitude and altitude"));
    }
    if (has("colorFile"))
        position->setColorFile(dataFile("colorFile"));
    noChildren();
}

// Accepts one value, or an axis followed by an angle. first holds the value read so far: a
// quaternion alone, or an axis and then an angle, passes; two quaternions, an angle alone or an
// axis alone fail with the same usage text.
void CommonXmlReader::readOrientation(CommonGeometry* geometry)
{
    expectAttributes({});
    CommonOrientation* orientation = ProjectDefaults::checked(factory_->newOrientation(project_), "newOrientation");
    geometry->setOrientation(orientation);
    const QString usage = tr("an <orientation> holds one value, or an <axis> followed by an <angle>");
    CommonValue* first = nullptr;
    while (xml_.readNextStartElement()) {
        const QStringRef name = xml_.name();
        static const QStringList kValues{"quaternion", "eulerAngles", "axis", "angle",
                                         "axisAngle",  "direction",   "altAz"};
        // The place in kValues is also the case number in the switch below and the 3 that marks
        // the angle, so the list cannot be reordered on its own.
        const int which = kValues.indexOf(name.toString());
        if (which < 0)
            unknownElement(QStringLiteral("orientation"));
        const bool angle = which == 3;
        // The angle is the only second value, and only after an axis.
        if (angle ? (!dynamic_cast<CommonAxis*>(first) || orientation->getSecond()) : first != nullptr)
            fail(usage);
        CommonValue* value = nullptr;
        // Right for axis, angle and axisAngle, which leave it unchanged; the other cases set their
        // own kind.
        int kind = CommonOrientation::AXIS_ANGLE;
        switch (which) {
        case 0:
            value = ProjectDefaults::checked(factory_->newQuaternion(project_), "newQuaternion");
            kind = CommonOrientation::QUATERNION;
            break;
        case 1:
            value = ProjectDefaults::checked(factory_->newEulerAngle(project_), "newEulerAngle");
            kind = CommonOrientation::EULER_ANGLE;
            break;
        case 2:
            value = ProjectDefaults::checked(factory_->newAxis(project_), "newAxis");
            break;
        case 3:
            value = ProjectDefaults::checked(factory_->newAngle(project_), "newAngle");
            break;
        case 4:
            value = ProjectDefaults::checked(factory_->newAxisAngle(project_), "newAxisAngle");
            break;
        case 5:
            value = ProjectDefaults::checked(factory_->newDirection(project_), "newDirection");
            kind = CommonOrientation::DIRECTION;
            break;
        default:
            value = ProjectDefaults::checked(factory_->newAltAzCoordinate(project_), "newAltAzCoordinate");
            kind = CommonOrientation::ALT_AZ;
            break;
        }
        // Attached at once, so that a fault in its attributes leaves nothing outside the tree.
        if (angle) {
            // The axis stays the first value and the angle joins it as the second, which is what
            // getSecond() tests above and after the loop.
            orientation->setValues(first, value);
        } else {
            first = value;
            orientation->setValues(first);
        }
        orientation->setKind(kind);
        expectAttributes({"value", "file", "stream"});
        readValueSource(value);
        noChildren();
    }
    // No child at all: an empty <orientation> is refused, not read as the identity.
    if (!first)
        fail(usage);
    // An axis needs its angle, and only here, after the last child, is it certain that none
    // follows.
    if (dynamic_cast<CommonAxis*>(first) && !orientation->getSecond())
        fail(usage);
}

// Sets the data kind of a value and the matching source. File and stream are only named here; a
// constant is parsed, checked and stored in the type its class needs. The caller still has to end
// the element.
void CommonXmlReader::readValueSource(CommonValue* value)
{
    // Attributes were checked by the caller; exactly one of the three gives the data kind.
    const int sources = int(has("value")) + int(has("file")) + int(has("stream"));
    if (sources != 1)
        fail(tr("<%1> has exactly one of the attributes \"value\", \"file\" and \"stream\"").arg(element_));
    if (has("file")) {
        value->setDataKind(CommonValue::FILE);
        value->setFile(dataFile("file"));
        return;
    }
    if (has("stream")) {
        if (text("stream").trimmed().isEmpty())
            badValue("stream", tr("stream identifier"));
        value->setDataKind(CommonValue::STREAM);
        value->setStreamId(text("stream").trimmed());
        return;
    }
    // The count expected in the text is that of one streamed datum, so a constant and a stream of
    // the same value have the same layout: three numbers for a position, four for a quaternion.
    const int dim = value->getStreamDimension();
    const QStringList tokens = text("value").simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString kind = tr("list of %n number(s)", nullptr, dim);
    if (tokens.size() != dim)
        badValue("value", kind);
    QVector<double> n;
    for (const QString& token : tokens) {
        bool ok = false;
        n.append(token.toDouble(&ok));
        // As for streamed data, "nan" and "inf" convert and so need the test for a finite value.
        if (!ok || !std::isfinite(n.last()))
            badValue("value", kind);
    }
    // Positions and quaternions are held in single precision: past its range a number would
    // become infinite, and the entity would have no place.
    const bool single = dynamic_cast<CommonPosition*>(value) || dynamic_cast<CommonQuaternion*>(value);
    if (single && !std::all_of(n.cbegin(), n.cend(), fitsSinglePrecision))
        badValue("value", tr("list of %n number(s) within single precision (about 3.4e38)", nullptr, dim));
    value->setDataKind(CommonValue::CONSTANT);
    if (dynamic_cast<CommonPosition*>(value)) {
        value->setConstantValue(QVariant::fromValue(QVector3D(float(n[0]), float(n[1]), float(n[2]))));
    } else if (dynamic_cast<CommonQuaternion*>(value)) {
        // The text gives w first, then x, y and z, which is the argument order of QQuaternion. "1
        // 0 0 0" is the identity; "0 0 0 0" has no length and stands for no rotation, so it is
        // refused below.
        const QQuaternion q(static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]),
                            static_cast<float>(n[3]));
        if (q.length() <= 0.0f)
            badValue("value", tr("quaternion (w x y z, not of zero norm)"));
        value->setConstantValue(QVariant::fromValue(q));
    } else {
        // An axis or a direction of zero length turns nowhere: surely a slip.
        if ((dynamic_cast<CommonAxis*>(value) || dynamic_cast<CommonAxisAngle*>(value) ||
             dynamic_cast<CommonDirection*>(value)) &&
            n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0)
            badValue("value", tr("direction (not the zero vector)"));
        // The remaining kinds keep double precision as a list. The zero test above reads n[1] and
        // n[2] only after a cast has matched, so a value with fewer numbers, such as a single
        // angle, does not reach them.
        QVariantList list;
        for (double x : n)
            list.append(x);
        value->setConstantValue(list);
    }
}

// ---------------------------------------------------------------------------------------------
// Events

void CommonXmlReader::readEvents()
{
    // Event types are built straight away, while visible types and event files are only recorded
    // for resolveEvents, because the satellites they name may come later in the document.
    expectAttributes({});
    // The type tree needs its manager now; the defaults keep what is made here.
    if (!project_->getGlobalEventManager())
        project_->setGlobalEventManager(
            ProjectDefaults::checked(factory_->newGlobalEventManager(project_), "newGlobalEventManager"));
    if (!project_->getEventTypeManager())
        project_->setEventTypeManager(ProjectDefaults::checked(
            factory_->newEventTypeManager(project_, project_->getGlobalEventManager()), "newEventTypeManager"));
    // New top-level types hang below this root. Its name is taken as well, so an <eventType> with
    // the same name as the root fails as a duplicate.
    CommonEventType* root = project_->getEventTypeManager()->getRootType();
    // The types the manager holds already (its root) take their names too.
    root->forEachType([this](CommonEventType* type) { typeNames_.insert(type->getTypeName()); });
    while (xml_.readNextStartElement()) {
        const QStringRef name = xml_.name();
        if (name == QLatin1String("eventType")) {
            readEventType(root);
        } else if (name == QLatin1String("visibleTypes")) {
            readShownTypes();
        } else if (name == QLatin1String("eventFile")) {
            expectAttributes({"satellite"}, {"file"});
            if (text("file").trimmed().isEmpty())
                badValue("file", tr("file name"));
            // The satellite is optional. An empty name is kept as it is, and resolveEvents then
            // skips the look-up.
            eventFiles_.append(EventFile{xml_.lineNumber(), text("file"), text("satellite")});
            noChildren();
        } else {
            unknownElement(QStringLiteral("events"));
        }
    }
}

// Reads a type with its sub-types and decorations. As in readBody, each start tag pushes an entry
// and each end tag removes one, so a decoration belongs to the innermost open type.
void CommonXmlReader::readEventType(CommonEventType* parent)
{
    // Sub-types nest as deep as the file does: the open ones are kept here, the innermost last,
    // rather than on the call stack.
    struct OpenType
    {
        CommonEventType* type;
        // Whether the decoration without a satellite was read for this type.
        bool haveDefault;
        // Satellite names that already have a decoration on this type; another type may decorate
        // the same satellite.
        QSet<QString> decorated;
    };
    // Opens one type below holder. The name is checked before the factory is called, so a
    // duplicate creates nothing.
    auto start = [this](CommonEventType* holder) {
        expectAttributes({}, {"name"});
        const QString name = text("name");
        if (name.isEmpty())
            badValue("name", tr("name"));
        // Files name types by their name alone, so a name is unique in the whole tree.
        if (typeNames_.contains(name))
            fail(tr("duplicate event type \"%1\"").arg(name));
        CommonEventType* type =
            ProjectDefaults::checked(factory_->newEventType(name, holder, project_), "newEventType");
        // The factory was given the holder and may have attached the type already; it is attached
        // here only if not.
        if (type->getParentPart() != holder)
            type->setParentPart(holder);
        typeNames_.insert(name);
        return OpenType{type, false, {}};
    };
    std::vector<OpenType> open;
    open.push_back(start(parent));
    while (!open.empty()) {
        if (!xml_.readNextStartElement()) {
            open.pop_back();
            continue;
        }
        const QStringRef element = xml_.name();
        if (element == QLatin1String("eventType")) {
            open.push_back(start(open.back().type));
        } else if (element == QLatin1String("decoration")) {
            // The pointers lead into the last stack entry. They stay valid because readDecoration
            // does not touch the stack.
            readDecoration(open.back().type, &open.back().haveDefault, &open.back().decorated);
        } else {
            unknownElement(QStringLiteral("eventType"));
        }
    }
}

// Without a satellite the decoration is made at once and stands for every satellite. With one,
// only the icon is read now, and the decoration is made when the name is resolved. Either way
// exactly one <icon> is needed.
void CommonXmlReader::readDecoration(CommonEventType* type, bool* haveDefault, QSet<QString>* decorated)
{
    const QString& name = type->getTypeName();
    expectAttributes({"satellite"});
    const QString satellite = text("satellite");
    const qint64 line = xml_.lineNumber();
    bool haveIcon = false;
    // Holds the icon between reading and resolving. std::function needs a copyable callable, which
    // a captured unique_ptr would prevent, so a shared pointer holds it. It also lets the loop
    // below fill the icon after the callback was recorded. If loading fails first, clearing
    // references_ frees the icon.
    std::shared_ptr<std::unique_ptr<CommonIcon>> icon;
    CommonEventDecoration* decoration = nullptr;
    if (!has("satellite")) {
        if (*haveDefault)
            fail(tr("event type \"%1\" has one decoration for every satellite at most").arg(name));
        *haveDefault = true;
        decoration = ProjectDefaults::checked(factory_->newEventDecoration(nullptr, type), "newEventDecoration");
        type->addDecoration(decoration);
    } else {
        // Compared by the full name as written, since the satellite itself may not have been read
        // yet.
        if (decorated->contains(satellite))
            fail(tr("event type \"%1\" has two decorations for \"%2\"").arg(name, satellite));
        decorated->insert(satellite);
        icon = std::make_shared<std::unique_ptr<CommonIcon>>();
        // The decoration is made for its satellite once every satellite is read.
        refer("satellite", CommonNamedObject::eSatellite, tr("satellite"),
              [this, type, icon](CommonNamedObject* target) {
                  auto* entity = dynamic_cast<CommonSatellite*>(target);
                  if (!entity)
                      return false;
                  CommonEventDecoration* d =
                      ProjectDefaults::checked(factory_->newEventDecoration(entity, type), "newEventDecoration");
                  type->addDecoration(d);
                  // release() gives the icon to the new decoration and leaves the shared holder
                  // empty. This works because each reference is applied once.
                  d->setCustomIcon(icon->release());
                  return true;
              });
    }
    while (xml_.readNextStartElement()) {
        // A second <icon> is refused in the same way as an unknown element.
        if (xml_.name() != QLatin1String("icon") || haveIcon)
            unknownElement(QStringLiteral("decoration"));
        haveIcon = true;
        if (decoration)
            decoration->setCustomIcon(readIcon());
        else
            icon->reset(readIcon());
    }
    // Reported at the start tag of the decoration, saved above. The test also makes sure that the
    // callback recorded for a satellite finds an icon to release.
    if (!haveIcon)
        failAt(line, tr("missing element <icon> in <decoration>"));
}

// Records which event types a satellite shows, without checking either name: the types may be
// declared further down and the satellites are looked up at the end. Each type keeps its own line,
// so an unknown one is reported at its <show>.
void CommonXmlReader::readShownTypes()
{
    expectAttributes({}, {"satellite"});
    ShownTypes shown{xml_.lineNumber(), text("satellite"), {}};
    while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("show"))
            unknownElement(QStringLiteral("visibleTypes"));
        expectAttributes({}, {"type"});
        shown.types.append(qMakePair(xml_.lineNumber(), text("type")));
        noChildren();
    }
    shownTypes_.append(shown);
}

// Applies what readEvents recorded. The loops use the event managers only when there is something
// recorded, and in that case readEvents has made sure that both managers exist.
void CommonXmlReader::resolveEvents()
{
    const ProjectEntityHelper helper(project_);
    CommonEventTypeManager* types = project_->getEventTypeManager();
    // Taken once the document is complete, since a satellite's place in this list is the column
    // used below: the second satellite gives column 1.
    const QList<CommonSatellite*> satellites = project_->getSatelliteList();
    // Maps each satellite handled to the line of its <visibleTypes>, so that a second one fails
    // with both places instead of replacing the first list.
    QHash<QString, qint64> seen;
    for (const ShownTypes& shown : shownTypes_) {
        CommonSatellite* satellite = helper.getSatelliteByFullName(shown.satellite);
        if (!satellite)
            failAt(shown.line,
                   tr("no satellite called \"%1\" (attribute \"satellite\" of <visibleTypes>)").arg(shown.satellite));
        if (seen.contains(shown.satellite))
            failAt(shown.line, tr("two <visibleTypes> for \"%1\" (first on line %2)")
                                   .arg(shown.satellite)
                                   .arg(seen.value(shown.satellite)));
        seen.insert(shown.satellite, shown.line);
        // Filled in file order and passed on in one call after each name is found in the type
        // tree. A <visibleTypes> without children passes an empty list.
        QStringList names;
        for (const auto& type : shown.types) {
            if (!types->findType(type.second))
                failAt(type.first, tr("no event type called \"%1\" (attribute \"type\" of <show>)").arg(type.second));
            names.append(type.second);
        }
        // The visibility column of a satellite is its index in the project's satellite list.
        types->setVisibleTypes(int(satellites.indexOf(satellite)), 0, names);
    }
    // Files are added in the order of the document. One with an unknown satellite fails at its own
    // line before it is added; an empty satellite name goes on as it is.
    for (const EventFile& file : eventFiles_) {
        if (!file.satellite.isEmpty() && !helper.getSatelliteByFullName(file.satellite))
            failAt(file.line,
                   tr("no satellite called \"%1\" (attribute \"satellite\" of <eventFile>)").arg(file.satellite));
        project_->getGlobalEventManager()->addProjectEventFile(file.path, file.satellite);
    }
}
