// The Windows part of the engine: the view as a child window that the host
// takes into its own, the keep-above wish handed to the host, and the calls
// of the Windows C API.
#include "global_shortcut.h"
#include "handles.h"
#include "platform.h"
#include "start_failure.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>

#include <QQuickView>

namespace skyquill::engine::platform {
namespace {

// QGuiApplication keeps references to argc and argv for its whole life.
struct ApplicationArguments {
  int argc = 1;
  char name[16] = "skyquill";
  char* argv[2] = {name, nullptr};
};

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

// Without a platform plugin Qt ends the process with a box of its own (and
// a fail-fast exit code). Where qt.conf beside the program names the plugin
// folder, the plugin is looked for there first, so that its absence is
// reported like any other missing file. Empty when it is there, or when the
// user chose a platform or plugin path of his own.
QString missingPlatformPlugin(const QString& programFolder) {
  for (const char* name : {"QT_QPA_PLATFORM", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_PLUGIN_PATH"})
    if (!qEnvironmentVariableIsEmpty(name)) return {};
  const QString configuration = programFolder + QStringLiteral("/qt.conf");
  if (!QFileInfo::exists(configuration)) return {};
  const QSettings settings(configuration, QSettings::IniFormat);
  const QString prefix = settings.value(QStringLiteral("Paths/Prefix"), QStringLiteral(".")).toString();
  const QString plugins = settings.value(QStringLiteral("Paths/Plugins"), QStringLiteral("plugins")).toString();
  const QString folder =
      QDir::cleanPath(QDir(QDir(programFolder).filePath(prefix)).filePath(plugins) + QStringLiteral("/platforms"));
  for (const QString& candidate : {folder, programFolder + QStringLiteral("/platforms")})
    if (!QDir(candidate).entryList({QStringLiteral("qwindows*.dll")}, QDir::Files).isEmpty()) return {};
  QString shown = folder;
  if (shown.startsWith(programFolder + QLatin1Char('/'))) shown = shown.mid(programFolder.size() + 1);
  return QStringLiteral("Qt's platform plugin %1 is missing")
      .arg(QDir::toNativeSeparators(shown + QStringLiteral("/qwindows.dll")));
}

}  // namespace

ViewState::~ViewState() {
  parkingWindow.reset();
  if (parkingHwnd != nullptr) DestroyWindow(parkingHwnd);
}

std::unique_ptr<QGuiApplication> startApplication() {
  const QString engineFile = engineLibraryPath();
  const QString missing =
      engineFile.isEmpty() ? QString() : missingPlatformPlugin(QFileInfo(engineFile).absolutePath());
  if (!missing.isEmpty()) {
    setStartFailure(missing);
    return nullptr;
  }
  static ApplicationArguments arguments;
  return std::make_unique<QGuiApplication>(arguments.argc, arguments.argv);
}

QString fromPathChars(const SqPathChar* path) { return path != nullptr ? QString::fromWCharArray(path) : QString(); }

QString engineLibraryPath() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&SqEngineCreate), &module))
    return {};
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? QString::fromWCharArray(path, static_cast<int>(length)) : QString();
}

// The software renderer draws its offscreen frame with the view's own scene
// graph, which then presents sooner than after a kept frame (measured under
// Wine); every other renderer would need a second one of its own to draw it.
bool keepsFirstLook() { return QQuickWindow::sceneGraphBackend() != QLatin1String("software"); }

bool drawsHiddenFrameAtScale(qreal) { return true; }

bool drawsFirstFrameUnseen() { return false; }

void releaseFreeHeap() {}

void setWindowIcon(SqEngine_&) {}

// The view is a child window: the host's top-level window is the one that
// has to stay on top.
void keepAbove(SqEngine_& engine, bool above) {
  if (engine.platform.keepAboveCallback != nullptr)
    engine.platform.keepAboveCallback(engine.platform.keepAboveUserData, above);
}

// The virtual key of a Qt key: letters, digits, the space bar, F1-F24.
UINT virtualKeyFor(Qt::Key key) {
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
    return static_cast<UINT>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  return 0;
}

// Hands the wish to the host, which alone can take it for its window.
void handGlobalShortcutToHost(SqEngine_& engine) {
  EngineState& state = engine.platform;
  if (state.globalShortcutCallback == nullptr || !state.globalShortcutStated) return;
  if (!state.globalShortcutCallback(state.globalShortcutUserData, state.globalShortcutModifiers,
                                    state.globalShortcutKey))
    tellShortcutTaken(engine);
}

void takeGlobalShortcut(SqEngine_& engine, std::optional<QKeyCombination> shortcut) {
  EngineState& state = engine.platform;
  state.globalShortcutStated = true;
  state.globalShortcutModifiers = 0;
  state.globalShortcutKey = shortcut ? virtualKeyFor(shortcut->key()) : 0;
  if (shortcut) {
    const Qt::KeyboardModifiers modifiers = shortcut->keyboardModifiers();
    if (modifiers & Qt::AltModifier) state.globalShortcutModifiers |= MOD_ALT;
    if (modifiers & Qt::ControlModifier) state.globalShortcutModifiers |= MOD_CONTROL;
    if (modifiers & Qt::ShiftModifier) state.globalShortcutModifiers |= MOD_SHIFT;
    if (modifiers & Qt::MetaModifier) state.globalShortcutModifiers |= MOD_WIN;
  }
  handGlobalShortcutToHost(engine);
}

}  // namespace skyquill::engine::platform

extern "C" {

SQ_ENGINE_API HWND SqViewGetHwnd(SqViewRef view) {
  if (view == nullptr) return nullptr;
  auto* controller = reinterpret_cast<SqViewController_*>(view);
  QQuickView* window = controller->view.get();
  skyquill::engine::platform::ViewState& parking = controller->platform;
  if (parking.parkingHwnd == nullptr) {
    parking.parkingHwnd = skyquill::engine::platform::createParkingWindow();
    if (parking.parkingHwnd == nullptr) return nullptr;
    parking.parkingWindow.reset(QWindow::fromWinId(reinterpret_cast<WId>(parking.parkingHwnd)));
    const QSize size = window->size();
    window->setParent(parking.parkingWindow.get());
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
  engine->platform.keepAboveCallback = callback;
  engine->platform.keepAboveUserData = userData;
  if (callback != nullptr && engine->keepAbove >= 0) callback(userData, engine->keepAbove == 1);
}

SQ_ENGINE_API void SqEngineSetGlobalShortcutCallback(SqEngineRef engine, SqGlobalShortcutCallback callback,
                                                     void* userData) {
  if (engine == nullptr) return;
  engine->platform.globalShortcutCallback = callback;
  engine->platform.globalShortcutUserData = userData;
  skyquill::engine::platform::handGlobalShortcutToHost(*engine);
}

SQ_ENGINE_API void SqEngineBroughtForward(SqEngineRef engine) {
  if (engine != nullptr) skyquill::engine::tellBroughtForward(*engine);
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

}  // extern "C"
