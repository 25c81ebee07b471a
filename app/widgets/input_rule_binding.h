#pragma once

#include "utils/input_formatter.h"
#include "widgets/text_holder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// Ties a text field to its text holder and its ordered input rules. Every
// edit the pilot makes (typing, deleting, pasting, cutting, undo) passes
// through the rules before the field shows it; text that the program writes
// into the holder is shown as written.
class InputRuleBinding : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* field READ field WRITE setField NOTIFY fieldChanged)
  Q_PROPERTY(skyquill::TextHolder* holder READ holder WRITE setHolder NOTIFY holderChanged)
  Q_PROPERTY(QQmlListProperty<skyquill::InputFormatter> rules READ rules)

 public:
  using QObject::QObject;

  QQuickItem* field() const { return field_; }
  void setField(QQuickItem* field);
  TextHolder* holder() const { return holder_; }
  void setHolder(TextHolder* holder);
  QQmlListProperty<InputFormatter> rules();

 Q_SIGNALS:
  void fieldChanged();
  void holderChanged();

 private Q_SLOTS:
  void onFieldTextChanged();
  void onFieldSelectionChanged();
  void showHolderValue();

 private:
  EditValue readField() const;
  void writeField(const EditValue& value);

  QPointer<QQuickItem> field_;
  QPointer<TextHolder> holder_;
  QList<InputFormatter*> rules_;
  QList<QMetaObject::Connection> fieldConnections_;
  QMetaObject::Connection holderConnection_;
  bool writing_ = false;
};

}  // namespace skyquill
