#pragma once

#include "widgets/input_formatter.h"
#include "widgets/text_holder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace skyquill {

// Ties a text field to its text holder and its ordered input rules. Every
// edit the pilot makes (typing, deleting, pasting, cutting) passes through
// the rules before the field shows it; text that the program writes into the
// holder is shown as written.
//
// The binding also keeps the field's undo history, one step per change of
// its text: a text field forgets its own history whenever the text is set,
// which every edit reshaped by a rule does. Undo and redo bring back values
// the field showed, so they need no rule. The field's undo and redo keys
// reach this history instead of the field's.
class InputRuleBinding : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* field READ field WRITE setField NOTIFY fieldChanged)
  Q_PROPERTY(skyquill::TextHolder* holder READ holder WRITE setHolder NOTIFY holderChanged)
  Q_PROPERTY(QQmlListProperty<skyquill::InputFormatter> rules READ rules)
  Q_PROPERTY(bool canUndo READ canUndo NOTIFY historyChanged)
  Q_PROPERTY(bool canRedo READ canRedo NOTIFY historyChanged)

 public:
  using QObject::QObject;

  QQuickItem* field() const { return field_; }
  void setField(QQuickItem* field);
  TextHolder* holder() const { return holder_; }
  void setHolder(TextHolder* holder);
  QQmlListProperty<InputFormatter> rules();

  bool canUndo() const { return !undoSteps_.isEmpty(); }
  bool canRedo() const { return !redoSteps_.isEmpty(); }
  Q_INVOKABLE void undo();
  Q_INVOKABLE void redo();

 Q_SIGNALS:
  void fieldChanged();
  void holderChanged();
  void historyChanged();
  // The rules dropped some of what an edit put in (`typed`): a screen
  // reader user hears the key but would not hear that it was refused.
  void refused(const QString& typed);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private Q_SLOTS:
  void onFieldTextChanged();
  void onFieldSelectionChanged();
  void showHolderValue();
  void onReplacedByProgram();

 private:
  // Before the text changes from `before`: one step back, and no way forward.
  void recordStep(const EditValue& before);
  void clearHistory();
  // Shows a value of the history in the field and the holder.
  void restore(const EditValue& value);
  EditValue readField() const;
  void writeField(const EditValue& value);

  QPointer<QQuickItem> field_;
  QPointer<TextHolder> holder_;
  QList<InputFormatter*> rules_;
  QList<QMetaObject::Connection> fieldConnections_;
  QMetaObject::Connection holderConnection_;
  QList<EditValue> undoSteps_;
  QList<EditValue> redoSteps_;
  // What the field showed after the last change of its text, for the step
  // that a change by the program records.
  EditValue shown_;
  bool writing_ = false;
};

}  // namespace skyquill
