#include "widgets/input_rule_binding.h"

namespace skyquill {

void InputRuleBinding::setField(QQuickItem* field) {
  if (field == field_) return;
  QObject::disconnect(fieldConnection_);
  field_ = field;
  // Text fields of every style share QQuickTextInput's textChanged signal;
  // the string form avoids depending on its private header.
  if (field_) fieldConnection_ = connect(field_, SIGNAL(textChanged()), this, SLOT(onFieldTextChanged()));
  showHolderValue();
  Q_EMIT fieldChanged();
}

void InputRuleBinding::setHolder(TextHolder* holder) {
  if (holder == holder_) return;
  QObject::disconnect(holderConnection_);
  holder_ = holder;
  if (holder_) holderConnection_ = connect(holder_, &TextHolder::replacedByProgram, this, &InputRuleBinding::showHolderValue);
  showHolderValue();
  Q_EMIT holderChanged();
}

QQmlListProperty<InputFormatter> InputRuleBinding::rules() { return {this, &rules_}; }

void InputRuleBinding::onFieldTextChanged() {
  if (writing_ || !field_ || !holder_) return;
  const EditValue proposed = readField();
  const EditValue previous = holder_->value();
  EditValue shaped = proposed;
  for (const InputFormatter* rule : std::as_const(rules_))
    if (rule != nullptr) shaped = rule->formatEdit(previous, shaped);
  holder_->acceptEdit(shaped);
  if (shaped.text != proposed.text || shaped.selectionBase != proposed.selectionBase ||
      shaped.selectionExtent != proposed.selectionExtent)
    writeField(shaped);
}

void InputRuleBinding::showHolderValue() {
  if (!field_ || !holder_) return;
  writeField(holder_->value());
}

EditValue InputRuleBinding::readField() const {
  EditValue value;
  value.text = field_->property("text").toString();
  const int cursor = field_->property("cursorPosition").toInt();
  const int start = field_->property("selectionStart").toInt();
  const int end = field_->property("selectionEnd").toInt();
  if (start == end) {
    value.selectionBase = value.selectionExtent = cursor;
  } else {
    // The extent is where the cursor stands, the base the other end.
    value.selectionExtent = cursor;
    value.selectionBase = cursor == start ? end : start;
  }
  return value;
}

void InputRuleBinding::writeField(const EditValue& value) {
  writing_ = true;
  if (field_->property("text").toString() != value.text) field_->setProperty("text", value.text);
  const int length = static_cast<int>(value.text.size());
  const int base = qBound(0, value.selectionBase, length);
  const int extent = qBound(0, value.selectionExtent, length);
  if (base == extent) {
    field_->setProperty("cursorPosition", extent);
  } else {
    QMetaObject::invokeMethod(field_, "select", Q_ARG(int, base), Q_ARG(int, extent));
  }
  writing_ = false;
}

}  // namespace skyquill
