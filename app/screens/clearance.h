/*
 * Carries the clearance between screens as a value of plain texts, which QML reaches by property
 * name.
 */
#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// The five clearance items handed from screen to screen.
struct Clearance {
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(QString clearanceLimit MEMBER clearanceLimit)
  Q_PROPERTY(QString route MEMBER route)
  Q_PROPERTY(QString altitude MEMBER altitude)
  Q_PROPERTY(QString squawk MEMBER squawk)
  Q_PROPERTY(QString frequency MEMBER frequency)

 public:
  // The order counts: textsAsClearance() fills these by position, and two swapped members would
  // still compile.
  QString clearanceLimit;
  QString route;
  QString altitude;
  QString squawk;
  QString frequency;

  friend bool operator==(const Clearance&, const Clearance&) = default;
};

}  // namespace skyquill

Q_DECLARE_METATYPE(skyquill::Clearance)
