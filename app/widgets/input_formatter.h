#pragma once

#include "entry_rules/edit_value.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// An input rule, consulted by its text field on every edit the pilot makes.
class InputFormatter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("InputFormatter is the base of the input rules")

 public:
  using QObject::QObject;
  virtual EditValue formatEdit(const EditValue& previous, const EditValue& proposed) const = 0;
};

}  // namespace skyquill
