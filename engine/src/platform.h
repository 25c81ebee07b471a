// What differs between the platforms the engine runs on. Each platform has
// its own part (platform_linux.cpp, platform_windows.cpp), which also holds
// the C API calls of that platform alone.
#pragma once

#include "skyquill/engine.h"

#include <QByteArray>
#include <QKeyCombination>
#include <QString>

#include <memory>
#include <optional>

#ifdef _WIN32
#include "platform_windows.h"
#else
#include "platform_linux.h"
#endif

class QGuiApplication;

namespace skyquill::engine::platform {

// Makes the process's application object. Null, with one line printed, when
// no windowing system can be opened.
std::unique_ptr<QGuiApplication> startApplication();

// A path as the host hands it over: wide on Windows, UTF-8 elsewhere.
QString fromPathChars(const SqPathChar* path);

// The file of this library, for the first-look cache's key.
QString engineLibraryPath();

// Whether a start shows the first frame kept by the one before.
bool keepsFirstLook();

// Whether a hidden window at this scale has its offscreen frame drawn at it.
bool drawsHiddenFrameAtScale(qreal scale);

// Whether the view draws its own first frame unseen (see FirstFrame),
// rather than a second renderer drawing it offscreen.
bool drawsFirstFrameUnseen();

// Hands the heap's free memory back to the system, where the C library can.
void releaseFreeHeap();

#ifndef _WIN32
// Ends the event loop when another X client destroys the view's window.
void watchWindowDestroyed(SqViewController_& controller);
#endif

// Gives the view's window the program's own icon where the view is the
// top-level window (on Windows the host's window has it from its resources).
void setWindowIcon(SqEngine_& engine);

// Applies the application's wish that its window stay above all others to
// the top-level window that holds the view.
void keepAbove(SqEngine_& engine, bool above);

// Takes the system-wide shortcut for the window that holds the view, in
// place of the one taken before (none: gives that back). When another
// program holds it the application is told (tellShortcutTaken), and the
// program goes on without it.
void takeGlobalShortcut(SqEngine_& engine, std::optional<QKeyCombination> shortcut);

}  // namespace skyquill::engine::platform
