#pragma once

// The small project files that the mission model's tests write and read back through the
// library's reader: a day from 1 January 2024, one application (7) with its initial state,
// the sun far out on the y axis, and an Earth fixed in space (not turning) at the origin.

#include "Carto/Project.h"

#include <CommonXmlReader.h>

#include <QFile>
#include <QString>
#include <QtTest>

class CommonFactory;

//! The application the day projects hold, whose initial state they give.
constexpr int dayProjectApplication = 7;

//! Writes \a text as the file \a path, replacing it.
inline void writeTextFile(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
    file.write(text.toUtf8());
}

/*!
 * The project file up to the Earth's content: the scene reference of kind \a referenceKind
 * named \a reference, the map \a projection, \a earth the Earth's attributes besides its name
 * and ephemeris. The caller closes the body and the project.
 */
inline QString dayProjectOpening(int referenceKind, const QString& reference, const QString& projection,
                                 const QString& earth = QStringLiteral("radius=\"6378.137\""))
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<project version="1">
  <time start="2024-01-01T00:00:00" end="2024-01-02T00:00:00"/>
  <application id="7" type="2" name="Orbiscan"/>
  <initialState>
    <state application="7">
      <choice name="SceneReference" type="%1" value="%2"/>
      <choice name="MapProjection" type="0" value="%3"/>
      <bool name="ProjectionOnHorizon" value="true"/>
      <double name="FieldOfView" value="180"/>
      <int name="MinStarCount" value="10"/>
      <int name="MaxStarCount" value="100"/>
    </state>
  </initialState>
  <sky><sun name="Sun" radius="695700" ephemeris="2"><geometry><position value="0 150000000 0"/></geometry></sun></sky>
  <body name="Earth" %4 ephemeris="2">
    <geometry>
      <position value="0 0 0"/>
      <orientation><quaternion value="1 0 0 0"/></orientation>
    </geometry>
)")
        .arg(referenceKind)
        .arg(reference, projection, earth);
}

//! Reads the project file \a path through the library's reader with \a factory, as the program
//! does, for the day projects' application; null when the project is not the program's.
inline Orbiscan::Carto::Project* readDayProject(const QString& path, CommonFactory* factory)
{
    CommonXmlReader reader;
    auto* project = dynamic_cast<Orbiscan::Carto::Project*>(reader.loadProject(path, factory));
    if (project)
        project->setApplicationId(dayProjectApplication);
    return project;
}
