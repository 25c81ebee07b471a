#include "widgets/input_rule_binding.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace skyquill {

void InputRuleBinding::setField(QQuickItem* field) {
  if (field == field_) return;
  for (const QMetaObject::Connection& connection : std::as_const(fieldConnections_)) QObject::disconnect(connection);
  fieldConnections_.clear();
  if (field_) field_->removeEventFilter(this);
  field_ = field;
  if (field_) field_->installEventFilter(this);
  clearHistory();
  // Text fields of every style share QQuickTextInput's textChanged signal;
  // the string form avoids depending on its private header.
  if (field_) {
    fieldConnections_ = {
        connect(field_, SIGNAL(textChanged()), this, SLOT(onFieldTextChanged())),
        connect(field_, SIGNAL(cursorPositionChanged()), this, SLOT(onFieldSelectionChanged())),
        connect(field_, SIGNAL(selectionStartChanged()), this, SLOT(onFieldSelectionChanged())),
        connect(field_, SIGNAL(selectionEndChanged()), this, SLOT(onFieldSelectionChanged())),
    };
  }
  showHolderValue();
  Q_EMIT fieldChanged();
}

void InputRuleBinding::setHolder(TextHolder* holder) {
  if (holder == holder_) return;
  QObject::disconnect(holderConnection_);
  holder_ = holder;
  if (holder_)
    holderConnection_ = connect(holder_, &TextHolder::replacedByProgram, this, &InputRuleBinding::onReplacedByProgram);
  clearHistory();
  showHolderValue();
  Q_EMIT holderChanged();
}

QQmlListProperty<InputFormatter> InputRuleBinding::rules() { return {this, &rules_}; }

void InputRuleBinding::onFieldTextChanged() {
  if (writing_ || !field_ || !holder_) return;
  const EditValue proposed = readField();
  // The holder has followed every caret and selection move, so this is what
  // the field showed just before the edit. The field reports a text change
  // before the caret and selection moves that come with it.
  const EditValue previous = holder_->value();
  EditValue shaped = proposed;
  for (const InputFormatter* rule : std::as_const(rules_))
    if (rule != nullptr) shaped = rule->formatEdit(previous, shaped);
  if (shaped.text != previous.text) recordStep(previous);
  holder_->acceptEdit(shaped);
  shown_ = shaped;
  if (proposed.text.size() > previous.text.size() && shaped.text.size() < proposed.text.size()) {
    qsizetype same = 0;
    while (same < previous.text.size() && previous.text.at(same) == proposed.text.at(same)) ++same;
    Q_EMIT refused(proposed.text.mid(same, proposed.text.size() - previous.text.size()));
  }
  if (shaped.text != proposed.text || shaped.selectionBase != proposed.selectionBase ||
      shaped.selectionExtent != proposed.selectionExtent)
    writeField(shaped);
}

void InputRuleBinding::onFieldSelectionChanged() {
  if (!field_ || !holder_) return;
  // While the texts differ, the move belongs to an edit not yet judged.
  const EditValue shown = readField();
  if (shown.text != holder_->text()) return;
  holder_->followSelection(shown.selectionBase, shown.selectionExtent);
  shown_ = holder_->value();
}

void InputRuleBinding::showHolderValue() {
  if (!field_ || !holder_) return;
  shown_ = holder_->value();
  writeField(shown_);
}

void InputRuleBinding::onReplacedByProgram() {
  // A copied value or a completed altitude can be taken back like an edit.
  if (holder_ && holder_->text() != shown_.text) recordStep(shown_);
  showHolderValue();
}

void InputRuleBinding::recordStep(const EditValue& before) {
  undoSteps_.append(before);
  redoSteps_.clear();
  Q_EMIT historyChanged();
}

void InputRuleBinding::clearHistory() {
  if (undoSteps_.isEmpty() && redoSteps_.isEmpty()) return;
  undoSteps_.clear();
  redoSteps_.clear();
  Q_EMIT historyChanged();
}

void InputRuleBinding::undo() {
  if (!field_ || !holder_ || undoSteps_.isEmpty()) return;
  redoSteps_.append(holder_->value());
  restore(undoSteps_.takeLast());
  Q_EMIT historyChanged();
}

void InputRuleBinding::redo() {
  if (!field_ || !holder_ || redoSteps_.isEmpty()) return;
  undoSteps_.append(holder_->value());
  restore(redoSteps_.takeLast());
  Q_EMIT historyChanged();
}

void InputRuleBinding::restore(const EditValue& value) {
  holder_->acceptEdit(value);
  shown_ = value;
  writeField(value);
}

bool InputRuleBinding::eventFilter(QObject* watched, QEvent* event) {
  if (watched != field_ || field_->property("readOnly").toBool()) return false;
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const bool isUndo = key->matches(QKeySequence::Undo);
  // Ctrl+Y is Redo on Windows and in many Linux editors, beside the
  // platform's own sequence.
  const bool isRedo =
      key->matches(QKeySequence::Redo) || key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
  if (!isUndo && !isRedo) return false;
  // Claimed before any shortcut; acted on when the key itself arrives.
  key->accept();
  if (event->type() == QEvent::KeyPress) isUndo ? undo() : redo();
  return true;
}

EditValue InputRuleBinding::readField() const {
  EditValue value;
  value.text = field_->property("text").toString();
  // The extent is where the cursor stands, the base the other end of the
  // selection. The selectionStart and selectionEnd properties lag behind
  // while the field reports a text change; the cursor and the anchor that
  // the field tells input methods are always current.
  value.selectionExtent = field_->property("cursorPosition").toInt();
  value.selectionBase = field_->inputMethodQuery(Qt::ImAnchorPosition).toInt();
  // An input method's unfinished composition is shown beside the text, not
  // in it, so the text itself holds no composing range.
  value.composing = {};
  return value;
}

void InputRuleBinding::writeField(const EditValue& value) {
  writing_ = true;
  if (field_->property("text").toString() != value.text) field_->setProperty("text", value.text);
  const int length = static_cast<int>(value.text.size());
  const int base = qBound(0, value.selectionBase, length);
  const int extent = qBound(0, value.selectionExtent, length);
  if (base == extent) {
    // Only a move: a field tells a screen reader of every caret it is given,
    // and one told of a field's caret while the field takes the focus (the
    // first field of a new screen) takes it for the focus without a word.
    if (field_->property("cursorPosition").toInt() != extent ||
        field_->property("selectionStart").toInt() != field_->property("selectionEnd").toInt())
      field_->setProperty("cursorPosition", extent);
  } else {
    QMetaObject::invokeMethod(field_, "select", Q_ARG(int, base), Q_ARG(int, extent));
  }
  writing_ = false;
}

}  // namespace skyquill
