/*
 * Parses the shortcut text held by the root item and passes the result to the platform part when
 * it differs from the last one passed. News from the platform part goes the other way, as a call
 * by name to a root function without arguments, skipped when the root has none.
 */
#include "global_shortcut.h"

#include "handles.h"

#include <QKeySequence>
#include <QMetaObject>
#include <QQmlProperty>
#include <QQuickItem>

namespace skyquill::engine {
namespace {

class GlobalShortcutFollower : public QObject {
  Q_OBJECT

 public:
  GlobalShortcutFollower(SqEngine_& engine, QQuickItem& root)
      : QObject(&root), engine_(engine), wish_(&root, QStringLiteral("globalShortcut")) {
    if (!wish_.isValid()) return;
    // The notify signal tells only of later changes, so the starting value is read here.
    follow();
    wish_.connectNotifySignal(this, SLOT(follow()));
  }

 private Q_SLOTS:
  void follow() {
    const std::optional<QKeyCombination> shortcut = shortcutFromText(wish_.read().toString());
    if (shortcut == taken_) return;
    // Set before the call and kept even when the shortcut is refused, so the same wish is not
    // tried again until the property has named another.
    taken_ = shortcut;
    platform::takeGlobalShortcut(engine_, shortcut);
  }

 private:
  SqEngine_& engine_;
  QQmlProperty wish_;
  std::optional<QKeyCombination> taken_;
};

void callRoot(SqEngine_& engine, const char* function) {
  if (!engine.view || engine.view->rootObject() == nullptr) return;
  QObject* root = engine.view->rootObject();
  if (root->metaObject()->indexOfMethod(QByteArray(function) + "()") < 0) return;
  QMetaObject::invokeMethod(root, function);
}

}  // namespace

std::optional<QKeyCombination> shortcutFromText(const QString& text) {
  const QKeySequence sequence = QKeySequence::fromString(text.trimmed(), QKeySequence::PortableText);
  // Empty text gives 0 keys and "Ctrl+K, Ctrl+C" gives 2: both count as no shortcut.
  if (sequence.count() != 1) return std::nullopt;
  const QKeyCombination combination = sequence[0];
  if (combination.key() == Qt::Key_unknown || combination.key() == 0) return std::nullopt;
  return combination;
}

void followGlobalShortcut(SqEngine_& engine, QQuickItem& root) { new GlobalShortcutFollower(engine, root); }

void tellShortcutTaken(SqEngine_& engine) { callRoot(engine, "globalShortcutTaken"); }

void tellBroughtForward(SqEngine_& engine) { callRoot(engine, "broughtForward"); }

}  // namespace skyquill::engine

#include "global_shortcut.moc"
