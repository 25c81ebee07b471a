/*
 * Answers a screen reader's queries about a Qt Quick text input by reading the field's properties
 * afresh, and keeps no copy of the text or caret. The field's class is private to Qt, so its
 * properties and methods are reached by name. Reads by character, word or sentence go through
 * piece, which picks a stretch between two of the offsets that cuts returns; insertions and
 * deletions come down to replaceText, which writes the whole text back. The factory at the end
 * makes these objects for text inputs.
 */
#include "widgets/text_field_accessible.h"

#include <QQuickWindow>
#include <QTextBoundaryFinder>

namespace skyquill {
namespace {

// The class of the object that QML's Accessible attached properties live
// in; it is made a child of the item it describes.
constexpr const char* kAttachedClass = "QQuickAccessibleAttached";

QObject* accessibleAttached(const QObject* item) {
  for (QObject* child : item->children())
    if (qstrcmp(child->metaObject()->className(), kAttachedClass) == 0) return child;
  return nullptr;
}

// Items with Accessible properties are what Qt Quick shows to a screen
// reader; the ones between are skipped, as Qt Quick does.
void collectAccessible(const QQuickItem* item, QList<QQuickItem*>* found) {
  // The walk stops at an accessible child: what lies deeper belongs to that child's own children,
  // not to this item's.
  for (QQuickItem* child : item->childItems()) {
    if (accessibleAttached(child) != nullptr)
      found->append(child);
    else
      collectAccessible(child, found);
  }
}

// Where the pieces of the given kind begin and end: 0 first, the length last.
QList<int> cuts(const QString& text, QAccessible::TextBoundaryType boundary) {
  const int length = static_cast<int>(text.size());
  QTextBoundaryFinder::BoundaryType type;
  switch (boundary) {
    case QAccessible::CharBoundary:
      type = QTextBoundaryFinder::Grapheme;
      break;
    case QAccessible::WordBoundary:
      type = QTextBoundaryFinder::Word;
      break;
    case QAccessible::SentenceBoundary:
      type = QTextBoundaryFinder::Sentence;
      break;
    default:  // one line, one paragraph
      return {0, length};
  }
  QList<int> found{0};
  QTextBoundaryFinder finder(type, text);
  // Each step moves forward, and the end answers -1: the loop ends.
  for (qsizetype at = finder.toNextBoundary(); at > found.last() && at <= length; at = finder.toNextBoundary())
    found.append(static_cast<int>(at));
  // The length closes the list even when the finder stops early, so that neighbouring entries
  // enclose a piece: "one two" cut by words gives 0, 3, 4, 7, the space being a piece of its own.
  if (found.last() != length) found.append(length);
  return found;
}

}  // namespace

TextFieldAccessible::TextFieldAccessible(QQuickItem* field) : QAccessibleObject(field) {}

QQuickItem* TextFieldAccessible::field() const { return static_cast<QQuickItem*>(object()); }

QString TextFieldAccessible::fieldText() const { return field()->property("text").toString(); }

QObject* TextFieldAccessible::attached() const { return accessibleAttached(field()); }

QWindow* TextFieldAccessible::window() const { return field()->window(); }

// Maps the box to the scene, then through the window to the screen, where accessibility clients
// expect it. Without a window the result is an empty rectangle.
QRect TextFieldAccessible::toScreen(const QRectF& box) const {
  const QQuickWindow* shownIn = field()->window();
  if (shownIn == nullptr) return {};
  const QRectF inScene = field()->mapRectToScene(box);
  return QRect(shownIn->mapToGlobal(inScene.topLeft().toPoint()), inScene.size().toSize());
}

QRect TextFieldAccessible::rect() const { return toScreen(QRectF(0, 0, field()->width(), field()->height())); }

// The mirror of collectAccessible: climbs past items without Accessible properties to the nearest
// one that has them. The content item stands for the window, so it is tested first and answered
// with the window's interface.
QAccessibleInterface* TextFieldAccessible::parent() const {
  QQuickWindow* shownIn = field()->window();
  const QQuickItem* content = shownIn != nullptr ? shownIn->contentItem() : nullptr;
  for (QQuickItem* above = field()->parentItem(); above != nullptr; above = above->parentItem()) {
    if (above == content) return QAccessible::queryAccessibleInterface(shownIn);
    if (accessibleAttached(above) != nullptr) return QAccessible::queryAccessibleInterface(above);
  }
  return nullptr;
}

QList<QQuickItem*> TextFieldAccessible::accessibleChildren() const {
  QList<QQuickItem*> found;
  collectAccessible(field(), &found);
  return found;
}

// Builds the list again for each call, so an index holds only until the field's items change;
// indexOfChild searches the same list and so agrees with it.
QAccessibleInterface* TextFieldAccessible::child(int index) const {
  const QList<QQuickItem*> children = accessibleChildren();
  if (index < 0 || index >= children.size()) return nullptr;
  return QAccessible::queryAccessibleInterface(children.at(index));
}

int TextFieldAccessible::childCount() const { return static_cast<int>(accessibleChildren().size()); }

int TextFieldAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (child == nullptr) return -1;
  return static_cast<int>(accessibleChildren().indexOf(qobject_cast<QQuickItem*>(child->object())));
}

QAccessible::Role TextFieldAccessible::role() const {
  const QObject* properties = attached();
  const int set = properties != nullptr ? properties->property("role").toInt() : 0;
  // A missing set of properties and a role left unset both read as 0, NoRole, and fall back to
  // editable text.
  return set != QAccessible::NoRole ? static_cast<QAccessible::Role>(set) : QAccessible::EditableText;
}

QAccessible::State TextFieldAccessible::state() const {
  QAccessible::State state;
  const QQuickItem* item = field();
  const QQuickWindow* shownIn = item->window();
  state.invisible = !item->isVisible() || qFuzzyIsNull(item->opacity()) || shownIn == nullptr || !shownIn->isVisible();
  state.offscreen = shownIn == nullptr || !rect().intersects(shownIn->geometry());
  state.disabled = !item->isEnabled();
  state.focusable = item->isEnabled() && (item->activeFocusOnTab() || item->hasActiveFocus());
  state.focused = item->hasActiveFocus();
  const bool readOnly = item->property("readOnly").toBool();
  state.readOnly = readOnly;
  state.editable = !readOnly;
  state.selectableText = true;
  state.passwordEdit = item->property("echoMode").toInt() == 2;  // TextInput.Password
  return state;
}

QString TextFieldAccessible::text(QAccessible::Text kind) const {
  const QObject* properties = attached();
  switch (kind) {
    case QAccessible::Name:
      return properties != nullptr ? properties->property("name").toString() : QString();
    case QAccessible::Description:
      return properties != nullptr ? properties->property("description").toString() : QString();
    case QAccessible::Value:
      return fieldText();
    default:
      return {};
  }
}

void TextFieldAccessible::setText(QAccessible::Text kind, const QString& text) {
  if (kind == QAccessible::Value && !field()->property("readOnly").toBool()) field()->setProperty("text", text);
}

void* TextFieldAccessible::interface_cast(QAccessible::InterfaceType kind) {
  // The casts matter: with several base classes each interface lies at its own address within the
  // object, and the caller turns the void pointer straight back into the interface it asked for.
  if (kind == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (kind == QAccessible::EditableTextInterface && !field()->property("readOnly").toBool())
    return static_cast<QAccessibleEditableTextInterface*>(this);
  return QAccessibleObject::interface_cast(kind);
}

void TextFieldAccessible::selection(int index, int* startOffset, int* endOffset) const {
  const int start = field()->property("selectionStart").toInt();
  const int end = field()->property("selectionEnd").toInt();
  if (index != 0 || start == end) {
    *startOffset = *endOffset = 0;
    return;
  }
  *startOffset = start;
  *endOffset = end;
}

int TextFieldAccessible::selectionCount() const {
  return field()->property("selectionStart").toInt() != field()->property("selectionEnd").toInt() ? 1 : 0;
}

void TextFieldAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void TextFieldAccessible::removeSelection(int index) {
  if (index == 0) QMetaObject::invokeMethod(field(), "deselect");
}

void TextFieldAccessible::setSelection(int index, int startOffset, int endOffset) {
  if (index == 0) QMetaObject::invokeMethod(field(), "select", Q_ARG(int, startOffset), Q_ARG(int, endOffset));
}

int TextFieldAccessible::cursorPosition() const { return field()->property("cursorPosition").toInt(); }

void TextFieldAccessible::setCursorPosition(int position) { field()->setProperty("cursorPosition", position); }

QString TextFieldAccessible::text(int startOffset, int endOffset) const {
  const QString all = fieldText();
  // The start is clamped first, since it then bounds the end: in "hello", 1 to -1 gives "ello",
  // and 3 to 1 gives an empty string instead of a negative length.
  startOffset = qBound(0, startOffset, static_cast<int>(all.size()));
  endOffset =
      endOffset < 0 ? static_cast<int>(all.size()) : qBound(startOffset, endOffset, static_cast<int>(all.size()));
  return all.mid(startOffset, endOffset - startOffset);
}

QString TextFieldAccessible::piece(int offset, QAccessible::TextBoundaryType boundary, int step, int* startOffset,
                                   int* endOffset) const {
  *startOffset = *endOffset = -1;
  const QString all = fieldText();
  const int length = static_cast<int>(all.size());
  // Leaves both ends at -1: there is no piece in an empty text or for an offset outside it. The
  // offset just past the last character is let through, since the caret can stand there.
  if (offset < 0 || offset > length || length == 0) return {};
  const QList<int> at = cuts(all, boundary);
  // The piece that holds the offset; at the very end, the one past the last.
  int index = 0;
  while (index + 1 < at.size() && at.at(index + 1) <= offset) ++index;
  // Asked for the piece at the end: the last one.
  if (step == 0 && offset == length) index = static_cast<int>(at.size()) - 2;
  // With cuts 0, 3, 4, 7 for "one two", offset 4 finds index 2, "two"; step -1 gives the space at
  // 3 to 4, and step 1 runs off the list. At offset 7 the search stops at index 3, so step -1
  // gives "two", the last word.
  index += step;
  if (index < 0 || index + 1 >= at.size()) return {};
  *startOffset = at.at(index);
  *endOffset = at.at(index + 1);
  return all.mid(*startOffset, *endOffset - *startOffset);
}

QString TextFieldAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                                              int* endOffset) const {
  return piece(offset, boundary, -1, startOffset, endOffset);
}

QString TextFieldAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                                             int* endOffset) const {
  return piece(offset, boundary, 1, startOffset, endOffset);
}

QString TextFieldAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                                          int* endOffset) const {
  return piece(offset, boundary, 0, startOffset, endOffset);
}

int TextFieldAccessible::characterCount() const { return static_cast<int>(fieldText().size()); }

// A character's box runs from the caret position before it to the one after it, and is at least 1
// wide so that it doesn't vanish where the two coincide.
QRect TextFieldAccessible::characterRect(int offset) const {
  QRectF before;
  QRectF after;
  QMetaObject::invokeMethod(field(), "positionToRectangle", Q_RETURN_ARG(QRectF, before), Q_ARG(int, offset));
  QMetaObject::invokeMethod(field(), "positionToRectangle", Q_RETURN_ARG(QRectF, after), Q_ARG(int, offset + 1));
  return toScreen(QRectF(before.left(), before.top(), qMax<qreal>(1, after.left() - before.left()), before.height()));
}

// Tries the boxes in order and takes the first that holds the point, given in screen coordinates
// like the boxes; -1 when none does, as for an empty text.
int TextFieldAccessible::offsetAtPoint(const QPoint& point) const {
  const int length = characterCount();
  for (int offset = 0; offset < length; ++offset)
    if (characterRect(offset).contains(point)) return offset;
  return -1;
}

void TextFieldAccessible::scrollToSubstring(int startIndex, int endIndex) {
  Q_UNUSED(endIndex);
  setCursorPosition(startIndex);
}

QString TextFieldAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  // One run without attributes over the whole text.
  const int length = characterCount();
  if (offset < 0 || offset > length) {
    *startOffset = *endOffset = -1;
    return {};
  }
  *startOffset = 0;
  *endOffset = length;
  return {};
}

// Edits from a screen reader replace the field's text as a paste does, so
// they pass through the field's input rules.
void TextFieldAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, QString()); }

// An empty range removes nothing; replaceText clamps an offset past the end, so the new text is
// then appended.
void TextFieldAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void TextFieldAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  // Setting the text property works on a read-only field too, since readOnly holds back only the
  // user's input, so the refusal has to come here.
  if (field()->property("readOnly").toBool()) return;
  QString all = fieldText();
  startOffset = qBound(0, startOffset, static_cast<int>(all.size()));
  endOffset = qBound(startOffset, endOffset, static_cast<int>(all.size()));
  // Done on a copy and written back once, so the field sees a single change: 1 to 3 of "12345"
  // replaced by "x" gives "1x45".
  all.replace(startOffset, endOffset - startOffset, text);
  field()->setProperty("text", all);
}

QAccessibleInterface* textFieldAccessibleFactory(const QString& key, QObject* object) {
  Q_UNUSED(key);
  // Null passes the object on to the next factory. The test by class name also takes in types
  // derived from the text input, such as the TextField of Qt Quick Controls.
  if (object == nullptr || !object->inherits("QQuickTextInput")) return nullptr;
  return new TextFieldAccessible(static_cast<QQuickItem*>(object));
}

void installTextFieldAccessibility() {
  // Factories are asked last installed first: out and in again, so that this
  // one comes before Qt Quick's whenever that was installed.
  QAccessible::removeFactory(textFieldAccessibleFactory);
  QAccessible::installFactory(textFieldAccessibleFactory);
}

}  // namespace skyquill
