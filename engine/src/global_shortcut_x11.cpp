// The system-wide shortcut under X11: a key grab on the root window, for
// the key with its modifiers whatever the state of Caps Lock and Num Lock.
// Pressed, it brings the view's window to the front, or sends it back
// behind (and gives the keyboard back to the window that had it) when it is
// the active one. Under Wayland no program may grab keys: the desktop's own
// shortcut settings start the program, which brings the running one forward.
#include "global_shortcut.h"
#include "handles.h"
#include "platform.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace skyquill::engine::platform {
namespace {

// The modifier masks that locks add (Caps Lock, and Num Lock on Mod2 as
// every common keymap puts it): a grab for each combination of them.
constexpr uint16_t kLockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// The keysym a Qt key stands for: letters, digits, printable ASCII, F1-F24.
xcb_keysym_t keysymFor(Qt::Key key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<xcb_keysym_t>('a' + (key - Qt::Key_A));
  if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return static_cast<xcb_keysym_t>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<xcb_keysym_t>(0xffbe + (key - Qt::Key_F1));
  return 0;
}

uint16_t modifierMask(Qt::KeyboardModifiers modifiers) {
  uint16_t mask = 0;
  if (modifiers & Qt::ShiftModifier) mask |= XCB_MOD_MASK_SHIFT;
  if (modifiers & Qt::ControlModifier) mask |= XCB_MOD_MASK_CONTROL;
  if (modifiers & Qt::AltModifier) mask |= XCB_MOD_MASK_1;
  if (modifiers & Qt::MetaModifier) mask |= XCB_MOD_MASK_4;
  return mask;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
  const xcb_atom_t found = reply != nullptr ? reply->atom : XCB_ATOM_NONE;
  std::free(reply);
  return found;
}

class X11GlobalShortcut : public QAbstractNativeEventFilter {
 public:
  X11GlobalShortcut(SqEngine_& engine, xcb_connection_t* connection, xcb_window_t root)
      : engine_(engine), connection_(connection), root_(root) {}

  ~X11GlobalShortcut() override { release(); }

  // False when another client holds the key with these modifiers.
  bool grab(QKeyCombination shortcut) {
    modifiers_ = modifierMask(shortcut.keyboardModifiers());
    keycode_ = keycodeFor(keysymFor(shortcut.key()));
    if (keycode_ == 0) return true;  // no key of this keyboard makes it: nothing to take
    std::vector<xcb_void_cookie_t> cookies;
    for (const uint16_t locks : kLockMasks)
      cookies.push_back(xcb_grab_key_checked(connection_, 0, root_, modifiers_ | locks, keycode_, XCB_GRAB_MODE_ASYNC,
                                             XCB_GRAB_MODE_ASYNC));
    bool taken = true;
    for (const xcb_void_cookie_t cookie : cookies) {
      if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
        // BadAccess: another client holds it; any other error leaves it
        // untaken just the same.
        taken = false;
        std::free(error);
      }
    }
    if (!taken) release();
    return taken;
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t" || keycode_ == 0) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    // Release events have the press event's layout.
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (key->event != root_ || key->detail != keycode_) return false;
    if (type == XCB_KEY_RELEASE) {
      held_ = false;
      releasedAt_ = key->time;
      return true;
    }
    const uint16_t pressed = key->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2) & 0xff;
    if (pressed != modifiers_) return false;
    // Held down, it toggles once: the keyboard's repeats are presses while
    // held (detectable repeat, as Qt asks for it) or a release and a press
    // at the same moment.
    const bool repeat = held_ || key->time == releasedAt_;
    held_ = true;
    if (!repeat) toggle(key->time);
    return true;
  }

 private:
  xcb_keycode_t keycodeFor(xcb_keysym_t keysym) const {
    if (keysym == 0) return 0;
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
    if (mapping == nullptr) return 0;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perKeycode = mapping->keysyms_per_keycode;
    xcb_keycode_t found = 0;
    for (int code = 0; code < count && found == 0; ++code)
      for (int level = 0; level < perKeycode && level < 2; ++level)
        if (keysyms[code * perKeycode + level] == keysym) {
          found = static_cast<xcb_keycode_t>(setup->min_keycode + code);
          break;
        }
    std::free(mapping);
    return found;
  }

  void release() {
    if (keycode_ == 0) return;
    for (const uint16_t locks : kLockMasks) xcb_ungrab_key(connection_, keycode_, root_, modifiers_ | locks);
    xcb_flush(connection_);
    keycode_ = 0;
  }

  // The window manager's active window; none when it names none.
  std::optional<xcb_window_t> activeWindow() const {
    const xcb_atom_t property = atom(connection_, "_NET_ACTIVE_WINDOW");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    std::optional<xcb_window_t> active;
    if (reply != nullptr && xcb_get_property_value_length(reply) == sizeof(xcb_window_t))
      active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return active;
  }

  // Asks the window manager to activate the window, as a pager does at the
  // user's word: the shortcut is the user's own request.
  void activate(xcb_window_t window, xcb_timestamp_t time) const {
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = atom(connection_, "_NET_ACTIVE_WINDOW");
    request.data.data32[0] = 2;
    request.data.data32[1] = time;
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection_);
  }

  void toggle(xcb_timestamp_t time) {
    QQuickView* window = engine_.view;
    if (window == nullptr || !window->isVisible()) return;
    const auto own = static_cast<xcb_window_t>(window->winId());
    const std::optional<xcb_window_t> active = activeWindow();
    const bool minimised = window->windowStates().testFlag(Qt::WindowMinimized);
    const bool inFront = !minimised && (active ? *active == own : window->isActive());
    if (inFront) {
      // A window kept above stays above whatever is lowered: it goes down
      // to the task bar instead.
      if (window->flags().testFlag(Qt::WindowStaysOnTopHint))
        window->showMinimized();
      else
        window->lower();
      if (previous_ != 0 && previous_ != own) activate(previous_, time);
      previous_ = 0;
      return;
    }
    previous_ = active.value_or(0);
    if (minimised) window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->raise();
    if (active)
      activate(own, time);
    else
      window->requestActivate();
    tellBroughtForward(engine_);
  }

  SqEngine_& engine_;
  xcb_connection_t* connection_;
  xcb_window_t root_;
  uint16_t modifiers_ = 0;
  xcb_keycode_t keycode_ = 0;
  // The window that was active when the shortcut brought ours forward.
  xcb_window_t previous_ = 0;
  bool held_ = false;
  xcb_timestamp_t releasedAt_ = 0;
};

}  // namespace

void takeGlobalShortcut(SqEngine_& engine, std::optional<QKeyCombination> shortcut) {
  engine.platform.globalShortcut.reset();
  if (!shortcut || !engine.view || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  // The root of the screen that DISPLAY names, where Qt opens its windows.
  int screen = 0;
  char* host = nullptr;
  int display = 0;
  if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
  std::free(host);
  xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int skipped = 0; skipped < screen && roots.rem > 1; ++skipped) xcb_screen_next(&roots);
  const xcb_window_t root = roots.data->root;
  auto grab = std::make_unique<X11GlobalShortcut>(engine, connection, root);
  if (!grab->grab(*shortcut)) {
    tellShortcutTaken(engine);
    return;
  }
  QCoreApplication::instance()->installNativeEventFilter(grab.get());
  engine.platform.globalShortcut = std::move(grab);
}

}  // namespace skyquill::engine::platform
