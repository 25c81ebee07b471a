// What reaches the view's window from outside its own input (Linux): a
// descriptor the host watches (a signal to end, a second start), the view
// closed or brought to the front at the host's word, and the window
// destroyed by another X client, after which the event loop ends as after a
// close.
#include "handles.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <memory>

namespace skyquill::engine::platform {

// Qt goes on as if the window were still there when another client destroys
// it; with it gone, nothing could ever close it.
class WindowDestroyedWatch : public QAbstractNativeEventFilter {
 public:
  explicit WindowDestroyedWatch(xcb_window_t window) : window_(window) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window != window_) return false;
    QCoreApplication::exit(0);
    return false;
  }

 private:
  xcb_window_t window_;
};

void watchWindowDestroyed(SqViewController_& controller) {
  if (controller.platform.destroyedWatch || QCoreApplication::instance() == nullptr) return;
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  controller.platform.destroyedWatch =
      std::make_unique<WindowDestroyedWatch>(static_cast<xcb_window_t>(controller.view->winId()));
  QCoreApplication::instance()->installNativeEventFilter(controller.platform.destroyedWatch.get());
}

}  // namespace skyquill::engine::platform

extern "C" {

SQ_ENGINE_API void SqViewWatchReadable(SqViewRef view, int fd, SqReadableCallback callback, void* userData) {
  if (view == nullptr || fd < 0 || callback == nullptr) return;
  auto* controller = reinterpret_cast<SqViewController_*>(view);
  auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                   [callback, userData] { callback(userData); });
  controller->platform.watches.push_back(std::move(notifier));
}

SQ_ENGINE_API void SqViewClose(SqViewRef view) {
  if (view == nullptr) return;
  reinterpret_cast<SqViewController_*>(view)->view->close();
  // A view never shown is no last window closed: the loop is ended here.
  QCoreApplication::exit(0);
}

SQ_ENGINE_API void SqViewActivate(SqViewRef view) {
  if (view == nullptr) return;
  QQuickView* window = reinterpret_cast<SqViewController_*>(view)->view.get();
  if (!window->isVisible()) return;
  if (window->windowStates().testFlag(Qt::WindowMinimized))
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
  window->raise();
  window->requestActivate();
}

}  // extern "C"
