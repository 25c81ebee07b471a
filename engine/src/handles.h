// The bodies behind the C API's handles: one engine per application, one
// view controller holding its view.
#pragma once

#include "first_frame.h"
#include "platform.h"
#include "skyquill/engine.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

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
  skyquill::engine::FirstFrame firstFrame{frameContext.get(), [this] { frameDrawn(); }};
  // Started by every frame: once the frames stop, the heap's free memory
  // goes back to the system.
  QTimer heapTrim;
  skyquill::engine::platform::EngineState platform;
  // The host ends the process as soon as the engine is released
  // (SqEngineSetEndsProcess).
  bool endsProcess = false;

  void registerAssetFonts();
  // The files whose change changes what the first frame looks like.
  QStringList firstLookIdentity() const;
  void frameSwapped();
  // Reports the frame drawn to the host's next-frame callback, once.
  void frameDrawn();
};

struct SqViewController_ {
  SqEngine_* engine = nullptr;
  std::unique_ptr<QQuickView> view;
  skyquill::engine::platform::ViewState platform;
};

namespace skyquill::engine {

class RendererCheck;

// The engine (engine.cpp). With a linked entry routine no application
// library is loaded. Null when the windowing system cannot be opened, or the
// application library or its entry routine cannot be loaded.
SqEngine_* createEngine(const SqAppBundle* bundle, SqAppEntry linkedEntry);
void destroyEngine(SqEngine_* engine);
// One per process: the renderer is tried once, before the first window.
RendererCheck& rendererCheck();

// The view and its window (view.cpp).
SqViewController_* createViewController(int width, int height, SqEngine_* engine);
void destroyViewController(SqViewController_* controller);
void forceRedraw(SqViewController_* controller);

}  // namespace skyquill::engine
