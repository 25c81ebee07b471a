// The UI engine: one QGuiApplication, one QQmlEngine and one QQuickView per
// view controller. The application library is loaded with QLibrary and runs
// its entry routine, which hands its root component back through runApp; the
// view sizes the root to itself.
#include "skyquill/engine.h"

#include "first_look.h"
#include "first_look_cache.h"
#include "renderer_fallback.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>
#include <QImage>
#include <QGuiApplication>
#include <QLibrary>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#ifndef _WIN32
#include <QLibraryInfo>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace {

QString fromPathChars(const SqPathChar* path) {
  if (path == nullptr) return {};
#ifdef _WIN32
  return QString::fromWCharArray(path);
#else
  return QString::fromUtf8(path);
#endif
}

// Relative bundle paths are resolved against the executable's folder, never
// against the working directory.
QString resolveAgainstExecutable(const QString& path) {
  if (path.isEmpty()) return {};
  QString normalised = path;
  normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (QDir::isAbsolutePath(normalised)) return QDir::cleanPath(normalised);
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + normalised);
}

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

// The file of this library, for the first-look cache's key.
QString engineLibraryPath() {
#ifdef _WIN32
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&SqEngineCreate), &module))
    return {};
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? QString::fromWCharArray(path, static_cast<int>(length)) : QString();
#else
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&SqEngineCreate), &info) == 0 || info.dli_fname == nullptr) return {};
  return QString::fromLocal8Bit(info.dli_fname);
#endif
}

#ifndef _WIN32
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
#endif

// One per process: the renderer is tried once, before the first window.
skyquill::engine::RendererCheck& rendererCheck() {
  static skyquill::engine::RendererCheck check;
  return check;
}

}  // namespace

struct SqEngine_ {
  std::unique_ptr<QGuiApplication> ownedApplication;
  QString assetsPath;
  QString appLibraryPath;
  QLibrary appLibrary;
  SqAppEntry entry = nullptr;
  QStringList assetFontFiles;

  // Lives on the GUI thread; frame notifications from the render thread are
  // queued to it.
  std::unique_ptr<QObject> frameContext = std::make_unique<QObject>();
  SqNextFrameCallback nextFrame = nullptr;
  void* nextFrameUserData = nullptr;

  std::unique_ptr<QQmlEngine> qml;
  QPointer<QQuickView> view;
  bool rootInstalled = false;
  // What the application last asked for its window: -1 before it asked.
  int keepAbove = -1;
#ifdef _WIN32
  SqKeepAboveCallback keepAboveCallback = nullptr;
  void* keepAboveUserData = nullptr;
#endif
  // The window shows a frame drawn offscreen until its own first frame is
  // on screen.
  bool firstLookPreset = false;
#ifndef _WIN32
  // On a start without a kept frame the view draws its first frame itself,
  // unseen, inside a window that is never shown; see drawFirstFrameUnseen.
  std::unique_ptr<QWindow> unseenParent;
  skyquill::engine::FirstLookSlot unseenSlot;
  QRect unseenGeometry;
#endif
#ifdef __GLIBC__
  QTimer heapTrim;
#endif

  void registerAssetFonts() {
    QDirIterator fonts(assetsPath + QStringLiteral("/fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                       QDir::Files);
    assetFontFiles.clear();
    while (fonts.hasNext()) {
      assetFontFiles.push_back(fonts.next());
      QFontDatabase::addApplicationFont(assetFontFiles.back());
    }
  }

  // The files whose change changes what the first frame looks like.
  QStringList firstLookIdentity() const {
    return QStringList{QCoreApplication::applicationFilePath(), engineLibraryPath(), appLibraryPath} + assetFontFiles;
  }

  // Whether a start shows the first frame kept by the one before. On Windows
  // the software renderer draws its offscreen frame with the view's own scene
  // graph, which then presents sooner than after a kept frame (measured under
  // Wine); every other renderer would need a second one of its own to draw it.
  bool keepsFirstLook() const {
#ifdef _WIN32
    return QQuickWindow::sceneGraphBackend() != QLatin1String("software");
#else
    return true;
#endif
  }

  // Gives the hidden view the look of its first frame: the one kept from an
  // earlier start with the same look, or else one drawn now (and kept for the
  // next start): by the view itself, unseen, under X11 with a renderer of
  // the graphics hardware's kind; offscreen otherwise. The root may name what its first frame depends
  // on beyond the engine's own inputs in a text property "firstLookKey".
  // False while the first frame is still being drawn: frameDrawn() follows
  // once it is.
  bool presetFirstFrame() {
    if (!skyquill::engine::canPresetFirstLook()) return true;
#ifndef _WIN32
    // A redraw asked for again before the view's unseen first frame is in:
    // that frame reports itself; a second unseen parent would take the view
    // down with the first.
    if (unseenParent) return false;
#endif
    view->create();
    const QSize pixelSize = view->size() * view->devicePixelRatio();
#ifndef _WIN32
    // Under X11 a hidden window's offscreen frame is drawn unscaled (Qt 6.4,
    // either renderer): a window at another scale than 1 waits for its own
    // first frame rather than show a wrong one.
    if (!qFuzzyCompare(view->devicePixelRatio(), qreal(1))) return true;
#endif
    const bool keep = keepsFirstLook();
    skyquill::engine::FirstLookSlot slot;
    if (keep) {
      const QQuickItem* root = view->rootObject();
      const QByteArray lookKey = root != nullptr ? root->property("firstLookKey").toString().toUtf8() : QByteArray();
      slot =
          skyquill::engine::firstLookSlot(*view, QCoreApplication::applicationDirPath(), firstLookIdentity(), lookKey);
    }
    QImage frame = keep ? skyquill::engine::loadFirstLook(slot, pixelSize) : QImage();
    if (frame.isNull()) {
#ifndef _WIN32
      if (keep && QQuickWindow::sceneGraphBackend() != QLatin1String("software")) {
        drawFirstFrameUnseen(slot);
        return false;
      }
#endif
      frame = skyquill::engine::opaqueFrame(view->grabWindow());
      if (!presetIfDrawn(frame, pixelSize)) return true;
      if (keep) skyquill::engine::storeFirstLook(slot, frame);
#ifdef __GLIBC__
      // The offscreen frame's renderer is gone again; hand its memory back.
      malloc_trim(0);
#endif
      return true;
    }
    skyquill::engine::presetFirstLook(view, frame);
    firstLookPreset = true;
    return true;
  }

  // Whether the frame is shown from the map on: one of the window's size
  // with drawn content. A frame of one colour is what a renderer that draws
  // nothing leaves: it is neither kept nor shown in place of the view's own.
  bool presetIfDrawn(const QImage& frame, const QSize& pixelSize) {
    if (frame.size() != pixelSize || skyquill::engine::isOneColour(frame)) return false;
    skyquill::engine::presetFirstLook(view, frame);
    firstLookPreset = true;
    return true;
  }

#ifndef _WIN32
  // A hidden window's frame would be drawn by a second renderer of its own
  // (grabWindow), which with OpenGL costs as much again as the view's: the
  // shaders are compiled once more, for another target. Instead the view is
  // shown inside a parent that is never mapped, where it is exposed (X11
  // reports the map) but never seen, and draws its first frame with its own
  // renderer; that frame is read back, the view taken out and hidden again,
  // and shown later with it preset, drawing its next frames with what its
  // renderer has already built.
  void drawFirstFrameUnseen(const skyquill::engine::FirstLookSlot& slot) {
    unseenSlot = slot;
    unseenGeometry = view->geometry();
    unseenParent = std::make_unique<QWindow>();
    unseenParent->setGeometry(QRect(QPoint(0, 0), view->size()));
    view->setParent(unseenParent.get());
    // Only moved when the host has placed it: setting a position makes it
    // the window's own, and one the host has not placed is the window
    // manager's to place (which puts its title bar on the screen).
    if (view->position() != QPoint(0, 0)) view->setPosition(0, 0);
    view->show();
    // A server or driver that never lets an unmapped window's frame through
    // must not keep the window from ever showing: after a while it is shown
    // without a preset frame and draws its first one in sight.
    constexpr int kUnseenFrameLimitMs = 3000;
    QTimer::singleShot(kUnseenFrameLimitMs, frameContext.get(), [this] {
      if (unseenParent && view) putBackFromUnseen(QImage());
    });
  }

  void finishFirstFrameUnseen() { putBackFromUnseen(skyquill::engine::opaqueFrame(view->grabWindow())); }

  // Takes the view out of its unseen parent, presets and keeps the frame it
  // drew there (if any) and reports the first frame drawn.
  void putBackFromUnseen(const QImage& frame) {
    view->hide();
    view->setParent(nullptr);
    if (view->geometry() != unseenGeometry) view->setGeometry(unseenGeometry);
    unseenParent.reset();
    if (presetIfDrawn(frame, view->size() * view->devicePixelRatio()))
      skyquill::engine::storeFirstLook(unseenSlot, frame);
    unseenSlot = {};
    frameDrawn();
  }
#endif

  void frameSwapped() {
#ifndef _WIN32
    if (unseenParent) {
      finishFirstFrameUnseen();
      return;
    }
#endif

    if (firstLookPreset) {
      firstLookPreset = false;
      skyquill::engine::clearFirstLook(view);
    }
#ifdef __GLIBC__
    // Once the frames stop (start-up over, a screen change done), what the
    // heap holds free goes back to the system, so that a long session does
    // not keep the peaks of every screen change.
    heapTrim.start();
#endif
    frameDrawn();
  }

  void frameDrawn() {
    SqNextFrameCallback callback = nextFrame;
    void* userData = nextFrameUserData;
    nextFrame = nullptr;
    nextFrameUserData = nullptr;
    if (callback != nullptr) callback(userData);
  }
};

struct SqViewController_ {
  SqEngine_* engine = nullptr;
  std::unique_ptr<QQuickView> view;
#ifndef _WIN32
  // The last box the view had while neither maximized nor minimised, and
  // whether it is maximized: what its placement is at close.
  QRect normalBox;
  bool maximized = false;
  bool openMaximized = false;
  bool everShown = false;
#endif
#ifdef _WIN32
  // The view's window is made a child of this hidden window of ours, so
  // that Qt creates it as a WS_CHILD from the start; the host then moves it
  // into its own window with SetParent.
  HWND parkingHwnd = nullptr;
  std::unique_ptr<QWindow> parkingWindow;
#endif
};

namespace {

bool runApp(void* engineContext, const char* rootUrl) {
  auto* engine = static_cast<SqEngine_*>(engineContext);
  if (engine == nullptr || !engine->view || engine->rootInstalled || rootUrl == nullptr) return false;
  QQuickView* view = engine->view;
  // The root is made at the view's size rather than sized after it is
  // complete: what it builds on completion is laid out once, at that size.
  view->setInitialProperties({{QStringLiteral("width"), view->width()}, {QStringLiteral("height"), view->height()}});
  view->setSource(QUrl(QString::fromUtf8(rootUrl)));
  if (view->status() != QQuickView::Ready || view->rootObject() == nullptr) {
    for (const QQmlError& error : view->errors()) std::cerr << qPrintable(error.toString()) << '\n';
    std::cerr.flush();
    view->setSource(QUrl());
    return false;
  }
  engine->rootInstalled = true;
  return true;
}

void setKeepAbove(void* engineContext, bool above) {
  auto* engine = static_cast<SqEngine_*>(engineContext);
  if (engine == nullptr) return;
  engine->keepAbove = above ? 1 : 0;
#ifdef _WIN32
  // The view is a child window: the host's top-level window is the one
  // that has to stay on top.
  if (engine->keepAboveCallback != nullptr) engine->keepAboveCallback(engine->keepAboveUserData, above);
#else
  // The view is the top-level window; the window manager keeps it above.
  if (engine->view) engine->view->setFlag(Qt::WindowStaysOnTopHint, above);
#endif
}

void destroyEngine(SqEngine_* engine) {
  if (engine == nullptr) return;
  // The work started in the background (the frame being kept, the renderer
  // trial) is finished before the engine is gone: the Windows host ends the
  // process as soon as this returns (runner/windows/main.cpp), which would
  // cut a write short. Waiting here does not keep the exit from hanging;
  // ending the process does.
  QThreadPool::globalInstance()->waitForDone();
  rendererCheck().wait();
  engine->qml.reset();
  engine->frameContext.reset();
  // The application library stays loaded: types it registered with Qt may
  // still be referenced until the process ends.
  std::unique_ptr<QGuiApplication> application = std::move(engine->ownedApplication);
  delete engine;
  application.reset();
}

}  // namespace

extern "C" {

// With a linked entry routine no application library is loaded.
static SqEngineRef createEngine(const SqAppBundle* bundle, SqAppEntry linkedEntry) {
  if (bundle == nullptr) return nullptr;
#ifndef _WIN32
  QByteArray platform;
  if (QGuiApplication::instance() == nullptr && !platformAvailable(platform)) return nullptr;
#endif
  auto engine = std::make_unique<SqEngine_>();
  if (QGuiApplication::instance() == nullptr) {
    // The scene's few small images need no atlas the size of the window
    // (Qt's default, 2048 x 1024 here): 512 x 512 holds them with 7 MB less.
    if (qEnvironmentVariableIsEmpty("QSG_ATLAS_WIDTH") && qEnvironmentVariableIsEmpty("QSG_ATLAS_HEIGHT")) {
      qputenv("QSG_ATLAS_WIDTH", "512");
      qputenv("QSG_ATLAS_HEIGHT", "512");
    }
    ApplicationArguments& arguments = applicationArguments();
#ifndef _WIN32
    arguments.askForPlatform(platform);
    handlerBeforePlatformStart() = qInstallMessageHandler(&exitOnFatalPlatformFailure);
#endif
    engine->ownedApplication = std::make_unique<QGuiApplication>(arguments.argc, arguments.argv);
#ifndef _WIN32
    qInstallMessageHandler(handlerBeforePlatformStart());
#endif
    // Runs while the application library and the QML engine load.
    rendererCheck().start({engineLibraryPath()});
  }
  engine->assetsPath = resolveAgainstExecutable(fromPathChars(bundle->assetsPath));
  if (linkedEntry != nullptr) {
    engine->entry = linkedEntry;
  } else {
    engine->appLibraryPath = resolveAgainstExecutable(fromPathChars(bundle->appLibraryPath));
    engine->appLibrary.setFileName(engine->appLibraryPath);
    if (engine->appLibraryPath.isEmpty() || !engine->appLibrary.load()) {
      destroyEngine(engine.release());
      return nullptr;
    }
    const QByteArray entryName = (bundle->entryRoutine != nullptr && bundle->entryRoutine[0] != '\0')
                                     ? QByteArray(bundle->entryRoutine)
                                     : QByteArray(SQ_APP_DEFAULT_ENTRY);
    engine->entry = reinterpret_cast<SqAppEntry>(engine->appLibrary.resolve(entryName.constData()));
    if (engine->entry == nullptr) {
      destroyEngine(engine.release());
      return nullptr;
    }
  }

  engine->registerAssetFonts();
  return engine.release();
}

SQ_ENGINE_API SqEngineRef SqEngineCreate(const SqAppBundle* bundle) { return createEngine(bundle, nullptr); }

SQ_ENGINE_API SqEngineRef SqEngineCreateWithLinkedApp(const SqAppBundle* bundle, SqAppEntry entry) {
  return entry != nullptr ? createEngine(bundle, entry) : nullptr;
}

SQ_ENGINE_API void SqEngineDestroy(SqEngineRef engine) { destroyEngine(engine); }

SQ_ENGINE_API SqViewControllerRef SqViewControllerCreate(int width, int height, SqEngineRef engine) {
  if (engine == nullptr) return nullptr;
  auto controller = std::make_unique<SqViewController_>();
  controller->engine = engine;
  engine->qml = std::make_unique<QQmlEngine>();
  engine->qml->addImportPath(QStringLiteral("qrc:/qt/qml"));
  QObject::connect(engine->qml.get(), &QQmlEngine::quit, QCoreApplication::instance(), &QCoreApplication::quit,
                   Qt::QueuedConnection);
  rendererCheck().settle();
  controller->view = std::make_unique<QQuickView>(engine->qml.get(), nullptr);
  QQuickView* view = controller->view.get();
  view->setResizeMode(QQuickView::SizeRootObjectToView);
  const qreal scale = view->screen() != nullptr ? view->screen()->devicePixelRatio() : 1.0;
  view->resize(qMax(1, qRound(width / scale)), qMax(1, qRound(height / scale)));
  engine->view = view;
#ifdef __GLIBC__
  engine->heapTrim.setSingleShot(true);
  engine->heapTrim.setInterval(1000);
  QObject::connect(&engine->heapTrim, &QTimer::timeout, [] { malloc_trim(0); });
#endif
  QObject::connect(
      view, &QQuickWindow::frameSwapped, engine->frameContext.get(), [engine] { engine->frameSwapped(); },
      Qt::QueuedConnection);

  const SqAppLaunch launch{engine, &runApp, &setKeepAbove};
  const int entryResult = engine->entry(&launch);
  if (entryResult != 0 || !engine->rootInstalled) {
    controller->view.reset();
    destroyEngine(engine);
    return nullptr;
  }
  return controller.release();
}

SQ_ENGINE_API void SqViewControllerDestroy(SqViewControllerRef controller) {
  if (controller == nullptr) return;
  SqEngine_* engine = controller->engine;
  engine->nextFrame = nullptr;
#ifdef _WIN32
  engine->keepAboveCallback = nullptr;
#endif
  // The root goes with the view, before the QML engine that created it.
  controller->view.reset();
#ifdef _WIN32
  controller->parkingWindow.reset();
  if (controller->parkingHwnd != nullptr) DestroyWindow(controller->parkingHwnd);
#endif
  delete controller;
  destroyEngine(engine);
}

SQ_ENGINE_API SqViewRef SqViewControllerGetView(SqViewControllerRef controller) {
  return controller != nullptr ? reinterpret_cast<SqViewRef>(controller) : nullptr;
}

SQ_ENGINE_API void SqViewControllerForceRedraw(SqViewControllerRef controller) {
  if (controller == nullptr) return;
  QQuickView* view = controller->view.get();
  if (view->isExposed()) {
    view->update();
    return;
  }
  // A hidden view has no surface to present on: the window is given the look
  // of its first frame instead, which it shows from the moment it appears
  // until its own first frame is on screen, so no unpainted window is ever
  // seen. Deferred, so the host never sees its callback inside this call.
  SqEngine_* engine = controller->engine;
  QTimer::singleShot(0, engine->frameContext.get(), [engine] {
    if (!engine->view) return;
    if (engine->view->isExposed()) {
      engine->view->update();
      return;
    }
    if (engine->presetFirstFrame()) engine->frameDrawn();
  });
}

SQ_ENGINE_API void SqEngineSetNextFrameCallback(SqEngineRef engine, SqNextFrameCallback callback, void* userData) {
  if (engine == nullptr) return;
  engine->nextFrame = callback;
  engine->nextFrameUserData = userData;
}

SQ_ENGINE_API void SqEngineReloadSystemFonts(SqEngineRef engine) {
  if (engine == nullptr) return;
  // Dropping the application fonts makes Qt read its font database again,
  // system fonts included; the asset fonts are then added back.
  QFontDatabase::removeAllApplicationFonts();
  engine->registerAssetFonts();
}

SQ_ENGINE_API void SqResyncOutputStreams(void) {
  // Qt writes its own output through the C streams; keep the C++ streams in
  // step with them after a host reopened them.
  std::ios::sync_with_stdio(true);
  std::fflush(stdout);
  std::fflush(stderr);
}

#ifdef _WIN32
namespace {

constexpr wchar_t kParkingWindowClass[] = L"SkyquillEngineParking";

HWND createParkingWindow() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  if (!GetClassInfoW(instance, kParkingWindowClass, &windowClass)) {
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kParkingWindowClass;
    RegisterClassW(&windowClass);
  }
  return CreateWindowExW(0, kParkingWindowClass, L"", WS_OVERLAPPED | WS_CLIPCHILDREN, 0, 0, 1, 1, nullptr, nullptr,
                         instance, nullptr);
}

}  // namespace

SQ_ENGINE_API HWND SqViewGetHwnd(SqViewRef view) {
  if (view == nullptr) return nullptr;
  auto* controller = reinterpret_cast<SqViewController_*>(view);
  QQuickView* window = controller->view.get();
  if (controller->parkingHwnd == nullptr) {
    controller->parkingHwnd = createParkingWindow();
    if (controller->parkingHwnd == nullptr) return nullptr;
    controller->parkingWindow.reset(QWindow::fromWinId(reinterpret_cast<WId>(controller->parkingHwnd)));
    const QSize size = window->size();
    window->setParent(controller->parkingWindow.get());
    window->setGeometry(0, 0, size.width(), size.height());
    // Shown as a child: it appears when the host shows its own window.
    window->setVisible(true);
  }
  return reinterpret_cast<HWND>(window->winId());
}

SQ_ENGINE_API bool SqViewControllerHandleTopLevelWindowProc(SqViewControllerRef controller, HWND, UINT, WPARAM, LPARAM,
                                                            LRESULT*) {
  // Qt handles the messages of its own window; the host's top-level window
  // carries nothing the engine needs to intercept.
  (void)controller;
  return false;
}

SQ_ENGINE_API void SqEngineSetKeepAboveCallback(SqEngineRef engine, SqKeepAboveCallback callback, void* userData) {
  if (engine == nullptr) return;
  engine->keepAboveCallback = callback;
  engine->keepAboveUserData = userData;
  if (callback != nullptr && engine->keepAbove >= 0) callback(userData, engine->keepAbove == 1);
}

SQ_ENGINE_API UINT SqGetDpiForMonitor(HMONITOR monitor) {
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  UINT dpi = 96;
  if (HMODULE shcore = LoadLibraryW(L"Shcore.dll")) {
    auto getDpi = reinterpret_cast<GetDpiForMonitorFunction>(GetProcAddress(shcore, "GetDpiForMonitor"));
    UINT dpiX = 0, dpiY = 0;
    if (getDpi != nullptr && SUCCEEDED(getDpi(monitor, 0 /* MDT_EFFECTIVE_DPI */, &dpiX, &dpiY))) dpi = dpiX;
    FreeLibrary(shcore);
  }
  return dpi;
}
#else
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

namespace {

void followPlacement(SqViewController_* controller) {
  QQuickView* window = controller->view.get();
  const auto track = [controller, window] {
    const Qt::WindowStates states = window->windowStates();
    controller->maximized = states.testFlag(Qt::WindowMaximized);
    if (!(states & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
      controller->normalBox = window->geometry();
  };
  QObject::connect(window, &QWindow::xChanged, window, track);
  QObject::connect(window, &QWindow::yChanged, window, track);
  QObject::connect(window, &QWindow::widthChanged, window, track);
  QObject::connect(window, &QWindow::heightChanged, window, track);
  QObject::connect(window, &QWindow::windowStateChanged, window, track);
  track();
}

}  // namespace

SQ_ENGINE_API void SqViewShow(SqViewRef view) {
  if (view == nullptr) return;
  auto* controller = reinterpret_cast<SqViewController_*>(view);
  if (!controller->everShown) followPlacement(controller);
  controller->everShown = true;
  if (controller->openMaximized)
    controller->view->showMaximized();
  else
    controller->view->showNormal();
}

SQ_ENGINE_API bool SqViewGetPlacement(SqViewRef view, SqBox* normal, bool* maximized) {
  if (view == nullptr || normal == nullptr || maximized == nullptr) return false;
  auto* controller = reinterpret_cast<SqViewController_*>(view);
  if (!controller->everShown || !controller->normalBox.isValid()) return false;
  const QRect& box = controller->normalBox;
  *normal = SqBox{box.x(), box.y(), box.width(), box.height()};
  *maximized = controller->maximized;
  return true;
}

SQ_ENGINE_API void SqViewSetPlacement(SqViewRef view, const SqBox* normal, bool maximized) {
  if (view == nullptr || normal == nullptr) return;
  auto* controller = reinterpret_cast<SqViewController_*>(view);
  controller->view->setGeometry(normal->left, normal->top, qMax(1, normal->width), qMax(1, normal->height));
  controller->openMaximized = maximized;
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
#endif

}  // extern "C"
