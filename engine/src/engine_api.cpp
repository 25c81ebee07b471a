// The C API that every platform has (skyquill/engine.h); the calls of one
// platform alone are in its part (platform_linux.cpp, platform_windows.cpp).
#include "handles.h"
#include "start_failure.h"

#include <QColor>
#include <QQuickItem>

#include <QFontDatabase>

#include <cstdio>
#include <iostream>

using skyquill::engine::createEngine;

extern "C" {

SQ_ENGINE_API SqEngineRef SqEngineCreate(const SqAppBundle* bundle) { return createEngine(bundle, nullptr); }

SQ_ENGINE_API SqEngineRef SqEngineCreateWithLinkedApp(const SqAppBundle* bundle, SqAppEntry entry) {
  return entry != nullptr ? createEngine(bundle, entry) : nullptr;
}

SQ_ENGINE_API void SqEngineDestroy(SqEngineRef engine) { skyquill::engine::destroyEngine(engine); }

SQ_ENGINE_API SqViewControllerRef SqViewControllerCreate(int width, int height, SqEngineRef engine) {
  return skyquill::engine::createViewController(width, height, engine);
}

SQ_ENGINE_API const char* SqLastStartFailure(void) { return skyquill::engine::startFailure().c_str(); }

SQ_ENGINE_API uint32_t SqViewControllerGetPageColour(SqViewControllerRef controller) {
  if (controller == nullptr || !controller->view) return 0xffffff;
  QColor colour = controller->view->color();
  if (const QQuickItem* root = controller->view->rootObject()) {
    const QColor own = root->property("pageColour").value<QColor>();
    if (own.isValid()) colour = own;
  }
  return static_cast<uint32_t>(colour.rgb() & 0xffffff);
}

SQ_ENGINE_API void SqViewControllerDestroy(SqViewControllerRef controller) {
  skyquill::engine::destroyViewController(controller);
}

SQ_ENGINE_API SqViewRef SqViewControllerGetView(SqViewControllerRef controller) {
  return controller != nullptr ? reinterpret_cast<SqViewRef>(controller) : nullptr;
}

SQ_ENGINE_API void SqViewControllerForceRedraw(SqViewControllerRef controller) {
  skyquill::engine::forceRedraw(controller);
}

SQ_ENGINE_API void SqEngineSetNextFrameCallback(SqEngineRef engine, SqNextFrameCallback callback, void* userData) {
  if (engine == nullptr) return;
  engine->nextFrame = callback;
  engine->nextFrameUserData = userData;
}

SQ_ENGINE_API void SqEngineSetEndsProcess(SqEngineRef engine) {
  if (engine != nullptr) engine->endsProcess = true;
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

}  // extern "C"
