#pragma once

#include "entry_rules/edit_value.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// Holds the current value of one text field, selection included, so that the
// input rules judge each edit against what the field really showed. What the
// program writes with setText is shown exactly as written; the pilot's edits
// arrive, already shaped by the field's input rules, through acceptEdit, and
// the caret and selection moves between them through followSelection.
class TextHolder : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

 public:
  using QObject::QObject;

  const EditValue& value() const { return value_; }
  QString text() const { return value_.text; }

  // A write by the program: bypasses every input rule, caret at the end.
  void setText(const QString& text);

  // An edit by the pilot after the rules have shaped it.
  void acceptEdit(const EditValue& value);

  // The pilot moved the caret or the selection; the text is unchanged.
  void followSelection(int base, int extent);

 Q_SIGNALS:
  void textChanged();
  // The program replaced the value; the field must show it as it is.
  void replacedByProgram();

 private:
  EditValue value_;
};

}  // namespace skyquill
