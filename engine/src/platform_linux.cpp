// The Linux part of the engine: the windowing system checked before Qt would
// abort on it, the view as the top-level window, and the calls of the Linux
// C API.
#include "handles.h"
#include "platform.h"

#include "platform/shader_cache.h"

#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QScreen>
#include <QStringList>

#include <dlfcn.h>
#include <malloc.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace skyquill::engine::platform {
namespace {

// QGuiApplication keeps references to argc and argv for its whole life.
struct ApplicationArguments {
  int argc = 1;
  char name[16] = "skyquill";
  char platformOption[16] = "-platform";
  char platform[16] = "";
  char* argv[4] = {name, nullptr, nullptr, nullptr};

  // Asks Qt for this platform, as -platform on a command line would.
  void askForPlatform(const QByteArray& wanted) {
    if (wanted.isEmpty() || static_cast<size_t>(wanted.size()) >= sizeof(platform)) return;
    std::memcpy(platform, wanted.constData(), static_cast<size_t>(wanted.size()) + 1);
    argv[1] = platformOption;
    argv[2] = platform;
    argc = 3;
  }
};

ApplicationArguments& applicationArguments() {
  static ApplicationArguments arguments;
  return arguments;
}

// Whether the X display that DISPLAY names opens and has the screen it names;
// else why not.
bool xDisplayOpens(const QByteArray& display, std::string& why) {
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen);
  const int error = xcb_connection_has_error(connection);
  bool opens = error == 0;
  if (error == XCB_CONN_CLOSED_INVALID_SCREEN) {
    why = "Cannot open the display " + display.toStdString() + ": its server has no such screen.";
  } else if (!opens) {
    why = "Cannot open the display " + display.toStdString() + ".";
  } else if (screen < 0 || screen >= xcb_setup_roots_length(xcb_get_setup(connection))) {
    why = "Cannot open the display " + display.toStdString() + ": it has no screen " + std::to_string(screen) + ".";
    opens = false;
  }
  xcb_disconnect(connection);
  return opens;
}

// Whether a Wayland compositor listens where WAYLAND_DISPLAY names (a socket
// in XDG_RUNTIME_DIR, or an absolute path) and Qt has its Wayland plugin;
// else why not.
bool waylandDisplayOpens(const QByteArray& name, std::string& why) {
  QByteArray path = name;
  if (!path.startsWith('/')) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) {
      why = "Cannot open the Wayland display " + name.toStdString() + ": XDG_RUNTIME_DIR is not set.";
      return false;
    }
    path = runtime + '/' + name;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  bool listening = static_cast<size_t>(path.size()) < sizeof(address.sun_path);
  if (listening) {
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    listening = probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (probe >= 0) ::close(probe);
  }
  if (!listening) {
    why = "Cannot open the Wayland display " + name.toStdString() + ".";
    return false;
  }
  QStringList folders{QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms")};
  if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty()) folders << own;
  for (const QString& folder : qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
    folders << folder + QStringLiteral("/platforms");
  for (const QString& folder : folders)
    if (!QDir(folder).entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty()) return true;
  why = "Cannot open the Wayland display " + name.toStdString() +
        ": Qt's Wayland platform plugin is not installed (qt6-wayland).";
  return false;
}

// Qt ends the process (abort) when no platform plugin starts, so the one it
// would open is tried first: the X display when QT_QPA_PLATFORM names none
// or xcb, else the Wayland display when WAYLAND_DISPLAY is set (as Qt picks
// Wayland in a Wayland session). False, with one line printed, when none
// opens; `platform` is then the platform to ask Qt for (empty: Qt's choice).
bool platformAvailable(QByteArray& platform) {
  const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
  const QByteArray display = qgetenv("DISPLAY");
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
  std::string why;
  if (asked.isEmpty() || asked == "xcb" || asked.startsWith("xcb:")) {
    if (!display.isEmpty() && xDisplayOpens(display, why)) return true;
    if (asked.isEmpty() && !wayland.isEmpty()) {
      std::string waylandWhy;
      if (waylandDisplayOpens(wayland, waylandWhy)) {
        platform = "wayland";
        return true;
      }
      why = display.isEmpty() ? waylandWhy : why + ' ' + waylandWhy;
    } else if (display.isEmpty()) {
      why = "Cannot open the display: DISPLAY is not set.";
    }
  } else if (asked.startsWith("wayland")) {
    if (!wayland.isEmpty() ? waylandDisplayOpens(wayland, why)
                           : waylandDisplayOpens(QByteArrayLiteral("wayland-0"), why))
      return true;
  } else {
    return true;  // another platform (offscreen, eglfs, ...): Qt's own choice
  }
  std::cerr << why << std::endl;
  return false;
}

QtMessageHandler& handlerBeforePlatformStart() {
  static QtMessageHandler handler = nullptr;
  return handler;
}

// A platform that still fails inside Qt ends the start with one line and
// exit code 1, never with an abort.
void exitOnFatalPlatformFailure(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (QtMessageHandler previous = handlerBeforePlatformStart())
      previous(type, context, message);
    else
      std::cerr << qPrintable(message) << std::endl;
    return;
  }
  std::cerr << qPrintable(message.section(QLatin1Char('\n'), 0, 0)) << '\n'
            << "Cannot open the display: no windowing system could be started." << std::endl;
  std::fflush(stdout);
  std::_Exit(1);
}

void followPlacement(SqViewController_* controller) {
  QQuickView* window = controller->view.get();
  const auto track = [controller, window] {
    const Qt::WindowStates states = window->windowStates();
    controller->platform.maximized = states.testFlag(Qt::WindowMaximized);
    if (!(states & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
      controller->platform.normalBox = window->geometry();
  };
  QObject::connect(window, &QWindow::xChanged, window, track);
  QObject::connect(window, &QWindow::yChanged, window, track);
  QObject::connect(window, &QWindow::widthChanged, window, track);
  QObject::connect(window, &QWindow::heightChanged, window, track);
  QObject::connect(window, &QWindow::windowStateChanged, window, track);
  track();
}

}  // namespace

std::unique_ptr<QGuiApplication> startApplication() {
  QByteArray platform;
  if (!platformAvailable(platform)) return nullptr;
  // Before Qt loads the graphics driver: on a full disk its shader cache
  // would crash every OpenGL start.
  skyquill::platform::keepShaderCacheOffWhenDiskIsShort();
  ApplicationArguments& arguments = applicationArguments();
  arguments.askForPlatform(platform);
  handlerBeforePlatformStart() = qInstallMessageHandler(&exitOnFatalPlatformFailure);
  auto application = std::make_unique<QGuiApplication>(arguments.argc, arguments.argv);
  qInstallMessageHandler(handlerBeforePlatformStart());
  return application;
}

QString fromPathChars(const SqPathChar* path) { return path != nullptr ? QString::fromUtf8(path) : QString(); }

QString engineLibraryPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&SqEngineCreate), &info) == 0 || info.dli_fname == nullptr) return {};
  return QString::fromLocal8Bit(info.dli_fname);
}

bool keepsFirstLook() { return true; }

// Under X11 a hidden window's offscreen frame is drawn unscaled (Qt 6.4,
// either renderer).
bool drawsHiddenFrameAtScale(qreal scale) { return qFuzzyCompare(scale, qreal(1)); }

bool drawsFirstFrameUnseen() { return QQuickWindow::sceneGraphBackend() != QLatin1String("software"); }

void releaseFreeHeap() { malloc_trim(0); }

// The view is the top-level window; the window manager keeps it above.
// The window list and task bar show it (_NET_WM_ICON): the sizes in the
// asset folder's icons, from which the window manager takes what it needs.
void setWindowIcon(SqEngine_& engine) {
  if (!engine.view) return;
  QIcon icon;
  const QDir icons(engine.assetsPath + QStringLiteral("/icons"));
  for (const QString& file : icons.entryList({QStringLiteral("*.png")}, QDir::Files))
    icon.addFile(icons.filePath(file));
  if (!icon.isNull()) engine.view->setIcon(icon);
}

void keepAbove(SqEngine_& engine, bool above) {
  if (engine.view) engine.view->setFlag(Qt::WindowStaysOnTopHint, above);
}

}  // namespace skyquill::engine::platform

extern "C" {

SQ_ENGINE_API uintptr_t SqViewGetNativeWindow(SqViewRef view) {
  if (view == nullptr) return 0;
  return static_cast<uintptr_t>(reinterpret_cast<SqViewController_*>(view)->view->winId());
}

SQ_ENGINE_API double SqPrimaryScreenScale(void) {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

SQ_ENGINE_API void SqViewSetTitle(SqViewRef view, const char* title) {
  if (view == nullptr) return;
  reinterpret_cast<SqViewController_*>(view)->view->setTitle(QString::fromUtf8(title ? title : ""));
}

SQ_ENGINE_API bool SqViewIsVisible(SqViewRef view) {
  return view != nullptr && reinterpret_cast<SqViewController_*>(view)->view->isVisible();
}

SQ_ENGINE_API void SqViewShow(SqViewRef view) {
  if (view == nullptr) return;
  auto* controller = reinterpret_cast<SqViewController_*>(view);
  if (!controller->platform.everShown) {
    skyquill::engine::platform::followPlacement(controller);
    skyquill::engine::platform::watchWindowDestroyed(*controller);
  }
  controller->platform.everShown = true;
  if (controller->platform.openMaximized)
    controller->view->showMaximized();
  else
    controller->view->showNormal();
}

SQ_ENGINE_API bool SqViewGetPlacement(SqViewRef view, SqBox* normal, bool* maximized) {
  if (view == nullptr || normal == nullptr || maximized == nullptr) return false;
  auto* controller = reinterpret_cast<SqViewController_*>(view);
  if (!controller->platform.everShown || !controller->platform.normalBox.isValid()) return false;
  const QRect& box = controller->platform.normalBox;
  *normal = SqBox{box.x(), box.y(), box.width(), box.height()};
  *maximized = controller->platform.maximized;
  return true;
}

SQ_ENGINE_API void SqViewSetPlacement(SqViewRef view, const SqBox* normal, bool maximized) {
  if (view == nullptr || normal == nullptr) return;
  auto* controller = reinterpret_cast<SqViewController_*>(view);
  controller->view->setGeometry(normal->left, normal->top, qMax(1, normal->width), qMax(1, normal->height));
  controller->platform.openMaximized = maximized;
}

SQ_ENGINE_API void SqViewSetMinimumSize(SqViewRef view, int width, int height) {
  if (view == nullptr) return;
  reinterpret_cast<SqViewController_*>(view)->view->setMinimumSize(QSize(qMax(1, width), qMax(1, height)));
}

SQ_ENGINE_API int SqScreenWorkAreas(SqBox* areas, int capacity) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (int i = 0; i < screens.size() && i < capacity && areas != nullptr; ++i) {
    const QRect area = screens[i]->availableGeometry();
    areas[i] = SqBox{area.x(), area.y(), area.width(), area.height()};
  }
  return static_cast<int>(screens.size());
}

SQ_ENGINE_API int SqRunEventLoop(void) { return QGuiApplication::exec(); }

}  // extern "C"
