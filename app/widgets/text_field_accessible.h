#pragma once

#include <QAccessibleInterface>
#include <QAccessibleObject>
#include <QList>
#include <QPointer>
#include <QQuickItem>

namespace skyquill {

// What a screen reader sees of a one-line text field (any Qt Quick text
// input): its name, description and role as the field's Accessible
// properties set them, its text, caret, selection and character boxes, and
// edits that pass through the field's input rules like typed ones.
//
// Qt's own interface for text inputs answers a word query at the very end of
// the text by looping for ever, and answers every query of text attributes
// with an empty range, after which a screen reader takes the field for empty
// and speaks only its label. This one splits the text with
// QTextBoundaryFinder itself and reports the whole text as one run.
class TextFieldAccessible : public QAccessibleObject,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface {
 public:
  explicit TextFieldAccessible(QQuickItem* field);

  QWindow* window() const override;
  QRect rect() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  QString text(QAccessible::Text kind) const override;
  void setText(QAccessible::Text kind, const QString& text) override;
  void* interface_cast(QAccessible::InterfaceType kind) override;

  void selection(int index, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int index) override;
  void setSelection(int index, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                          int* endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                       int* endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

 private:
  QQuickItem* field() const;
  QString fieldText() const;
  QObject* attached() const;
  QList<QQuickItem*> accessibleChildren() const;
  QRect toScreen(const QRectF& box) const;
  // The piece of text of the given kind that holds `offset` (index 0), or
  // the one before it (-1) or after it (1); -1 for both ends when there is
  // none.
  QString piece(int offset, QAccessible::TextBoundaryType boundary, int step, int* startOffset, int* endOffset) const;
};

// The interface above for every Qt Quick text input, nothing for any other
// object.
QAccessibleInterface* textFieldAccessibleFactory(const QString& key, QObject* object);

// Puts the factory before Qt Quick's, which must be installed already (it is
// once a Qt Quick window exists).
void installTextFieldAccessibility();

}  // namespace skyquill
