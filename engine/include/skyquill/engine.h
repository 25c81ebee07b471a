// C API of the Skyquill UI engine.
//
// The host links against this library and drives it through these calls only.
// The engine loads the application library named in the bundle, runs its
// entry routine and draws the application's screens into a view.
#ifndef SKYQUILL_ENGINE_H
#define SKYQUILL_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32
#include <windows.h>
#endif

#if defined(_WIN32)
#if defined(SQ_ENGINE_BUILDING)
#define SQ_ENGINE_API __declspec(dllexport)
#else
#define SQ_ENGINE_API __declspec(dllimport)
#endif
#else
#define SQ_ENGINE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Paths are wide on Windows (as the Win32 host has them) and UTF-8 elsewhere.
#ifdef _WIN32
typedef wchar_t SqPathChar;
#else
typedef char SqPathChar;
#endif

typedef struct SqEngine_* SqEngineRef;
typedef struct SqViewController_* SqViewControllerRef;
typedef struct SqView_* SqViewRef;

// Where the engine finds the application, its assets and its entry routine.
// The three paths are relative to the folder holding the executable.
typedef struct SqAppBundle {
  const SqPathChar* assetsPath;
  // Part of the bundle the host builds; the engine reads no Unicode data
  // file, so this path is neither used nor required to exist.
  const SqPathChar* icuDataPath;
  const SqPathChar* appLibraryPath;
  // Empty or null runs the application's default entry routine.
  const char* entryRoutine;
} SqAppBundle;

typedef void (*SqNextFrameCallback)(void* userData);

// Null when no engine can be made (application library missing or broken,
// or its entry routine not found).
SQ_ENGINE_API SqEngineRef SqEngineCreate(const SqAppBundle* bundle);

// Releases an engine that was never handed to a view controller.
SQ_ENGINE_API void SqEngineDestroy(SqEngineRef engine);

// Takes the engine over, also when it fails (the engine is then released).
// Width and height are physical pixels. Null on failure.
SQ_ENGINE_API SqViewControllerRef SqViewControllerCreate(int width, int height, SqEngineRef engine);

// Shuts down and releases the view, its window and the engine.
SQ_ENGINE_API void SqViewControllerDestroy(SqViewControllerRef controller);

SQ_ENGINE_API SqViewRef SqViewControllerGetView(SqViewControllerRef controller);

// A new frame follows even when nothing changed.
SQ_ENGINE_API void SqViewControllerForceRedraw(SqViewControllerRef controller);

// The callback is called once, after the next frame has been drawn, and then
// dropped. It is called on the thread that runs the event loop. A view that
// is not yet shown draws the frame offscreen; that frame is what its window
// shows from the moment it appears until its own first frame is on screen.
SQ_ENGINE_API void SqEngineSetNextFrameCallback(SqEngineRef engine, SqNextFrameCallback callback, void* userData);

// For a host that ends the process as soon as the engine is released (with
// its view controller): the release still finishes and writes all that the
// engine and the application have pending, then leaves Qt's own objects to
// the end of the process, whose destruction would wait for Qt's threads (a
// name lookup that hangs holds one for seconds).
SQ_ENGINE_API void SqEngineSetEndsProcess(SqEngineRef engine);

// Reads the system's installed fonts again.
SQ_ENGINE_API void SqEngineReloadSystemFonts(SqEngineRef engine);

// Why the latest SqEngineCreate or SqViewControllerCreate gave nothing, as a
// pilot can act on it: the file that is missing or damaged, or else what
// failed; one line of UTF-8. Empty after one that succeeded, and valid until
// the next of those calls.
SQ_ENGINE_API const char* SqLastStartFailure(void);

// The colour the view's content lies on (0xRRGGBB), as its first frame will
// show it: the application root's "pageColour" when it has one, else the
// view's own background colour. Lets the host paint its window in that
// colour until the first frame is on screen.
SQ_ENGINE_API uint32_t SqViewControllerGetPageColour(SqViewControllerRef controller);

// Makes the engine's own output follow the process's standard output and
// error as they are now (after a host reopened them on a console).
SQ_ENGINE_API void SqResyncOutputStreams(void);

#ifdef _WIN32
SQ_ENGINE_API HWND SqViewGetHwnd(SqViewRef view);

// Offers a message of the host's top-level window to the engine. Returns true
// when the engine handled it; *result then holds the value to return for it.
SQ_ENGINE_API bool SqViewControllerHandleTopLevelWindowProc(SqViewControllerRef controller, HWND hwnd, UINT message,
                                                            WPARAM wparam, LPARAM lparam, LRESULT* result);

// 96 at 100 % scaling.
SQ_ENGINE_API UINT SqGetDpiForMonitor(HMONITOR monitor);

// Whether the application asks for its window to stay above all others. The
// view is a child of the host's window, so only the host can raise that
// window; the callback is how the engine tells it. It is called at once with
// the application's current wish when it has stated one, then on every
// change, on the thread that runs the message loop, until it is replaced
// (null drops it) or the view controller is released.
typedef void (*SqKeepAboveCallback)(void* userData, bool above);
SQ_ENGINE_API void SqEngineSetKeepAboveCallback(SqEngineRef engine, SqKeepAboveCallback callback, void* userData);

// The system-wide shortcut the application asks for, which only the host's
// window can take (RegisterHotKey): its modifiers (MOD_ALT, MOD_CONTROL,
// MOD_SHIFT, MOD_WIN) and virtual key; a key of 0 asks for none. The
// callback returns whether the shortcut is now the window's (false: another
// program holds it; the engine tells the application). Called like the
// keep-above callback: at once with the current wish when there is one,
// then on every change.
typedef bool (*SqGlobalShortcutCallback)(void* userData, UINT modifiers, UINT virtualKey);
SQ_ENGINE_API void SqEngineSetGlobalShortcutCallback(SqEngineRef engine, SqGlobalShortcutCallback callback,
                                                     void* userData);

// The host brought its window to the front for the shortcut: the application
// moves the keyboard focus to where the pilot types next.
SQ_ENGINE_API void SqEngineBroughtForward(SqEngineRef engine);
#else
// The native window id of the view (an X11 window id under xcb).
SQ_ENGINE_API uintptr_t SqViewGetNativeWindow(SqViewRef view);

// Device pixels per logical unit of the primary screen, for sizing a view.
SQ_ENGINE_API double SqPrimaryScreenScale(void);

// Makes the view a top-level window with this caption; it stays hidden.
SQ_ENGINE_API void SqViewSetTitle(SqViewRef view, const char* title);

SQ_ENGINE_API bool SqViewIsVisible(SqViewRef view);

// Shows the top-level view in its normal state, or maximized when its
// placement says so.
SQ_ENGINE_API void SqViewShow(SqViewRef view);

// A box in logical units, on the virtual desktop.
typedef struct SqBox {
  int left;
  int top;
  int width;
  int height;
} SqBox;

// The view window's normal (not maximized) box, its client area, and
// whether it is maximized. False when the view has never been shown.
SQ_ENGINE_API bool SqViewGetPlacement(SqViewRef view, SqBox* normal, bool* maximized);

// Before the view is shown: opens it at this box, maximized or not.
SQ_ENGINE_API void SqViewSetPlacement(SqViewRef view, const SqBox* normal, bool maximized);

// The smallest size, in logical units, that the user can give the view.
SQ_ENGINE_API void SqViewSetMinimumSize(SqViewRef view, int width, int height);

// The screens' work areas (what panels leave free); returns how many there
// are, of which at most `capacity` are written.
SQ_ENGINE_API int SqScreenWorkAreas(SqBox* areas, int capacity);

// Runs the event loop until the last window has been closed, or the view's
// window has been destroyed by another program; returns the loop's exit code.
SQ_ENGINE_API int SqRunEventLoop(void);

// Calls the callback on the thread that runs the event loop each time `fd`
// has something to read (the callback reads it), until the view controller
// is released.
typedef void (*SqReadableCallback)(void* userData);
SQ_ENGINE_API void SqViewWatchReadable(SqViewRef view, int fd, SqReadableCallback callback, void* userData);

// Closes the view as its close button does; the event loop then ends, also
// when the view was never shown.
SQ_ENGINE_API void SqViewClose(SqViewRef view);

// Brings the shown view to the front: out of the minimised state, raised and
// asked for the focus. Nothing while it is hidden: it opens in front.
SQ_ENGINE_API void SqViewActivate(SqViewRef view);
#endif

// --- Between the engine and the application library -----------------------

// Handed to the application's entry routine. The application builds its root
// and gives it to the engine through runApp; all else it asks of its window
// it states in properties of the root, which the engine follows.
typedef struct SqAppLaunch {
  void* engineContext;
  // Puts the root component at rootUrl (a QML file URL) into the view.
  // Returns false when the component cannot be created. Two properties of
  // the root are read by the engine:
  // - a text property "firstLookKey" names what its first frame's look
  //   depends on besides the program's files and Qt's settings (a stored
  //   theme, say): a first frame kept from an earlier start is shown only
  //   for the same key, and one drawn now is kept only when the key is still
  //   the same once it is drawn; an empty key says that no kept frame may
  //   show this start's look (it shows the user's own text, say): none is
  //   shown or kept, and one kept before is removed;
  // - a bool property "keepAbove" asks that the window stay above all other
  //   windows while it holds: from the first showing when it holds as the
  //   root is made, and on every change. The engine applies it to the
  //   top-level window that holds the view: its own on Linux, the host's on
  //   Windows (SqEngineSetKeepAboveCallback);
  // - a text property "globalShortcut" names a system-wide shortcut in Qt's
  //   portable form ("Ctrl+Shift+C"; empty: none) that brings the window to
  //   the front, or sends it back behind when it is in front. Taken by the
  //   engine on Linux (an X11 key grab; none under Wayland), by the host on
  //   Windows (SqEngineSetGlobalShortcutCallback). The engine calls the
  //   root's function globalShortcutTaken() when another program holds it,
  //   and broughtForward() each time the shortcut brought the window forward.
  bool (*runApp)(void* engineContext, const char* rootUrl);
} SqAppLaunch;

// Name of the default entry routine that the engine resolves in the
// application library.
#define SQ_APP_DEFAULT_ENTRY "skyquill_app_main"

typedef int (*SqAppEntry)(const SqAppLaunch* launch);

// As SqEngineCreate, for a program that has the application linked in (the
// application's tests): `entry` is run in place of the library's entry
// routine, and the bundle's appLibraryPath and entryRoutine are not used.
// Null when entry is null.
SQ_ENGINE_API SqEngineRef SqEngineCreateWithLinkedApp(const SqAppBundle* bundle, SqAppEntry entry);

#ifdef __cplusplus
}
#endif

#endif  // SKYQUILL_ENGINE_H
