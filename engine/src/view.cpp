// The view and its window: the QML engine and the view the application's
// root is put into, the calls the application makes on it, the redraws the
// host asks for and the frames it is told of.
#include "global_shortcut.h"
#include "handles.h"
#include "renderer_fallback.h"
#include "start_failure.h"

#include <QQmlProperty>
#include <QQuickItem>
#include <QScreen>
#include <QUrl>

#include <iostream>

namespace skyquill::engine {
namespace {

void keepAbove(SqEngine_& engine, bool above) {
  engine.keepAbove = above ? 1 : 0;
  platform::keepAbove(engine, above);
}

// Follows the root's bool property "keepAbove", the application's wish that
// its window stay above all others.
class KeepAboveFollower : public QObject {
  Q_OBJECT

 public:
  KeepAboveFollower(SqEngine_& engine, QQuickItem& root) : QObject(&root), engine_(engine), wish_(&root, kName) {
    if (!wish_.isValid()) return;
    // Before the window first shows, so that it is kept above from then on.
    if (wish_.read().toBool()) keepAbove(engine_, true);
    wish_.connectNotifySignal(this, SLOT(follow()));
  }

 private Q_SLOTS:
  void follow() { keepAbove(engine_, wish_.read().toBool()); }

 private:
  static constexpr QLatin1String kName{"keepAbove"};
  SqEngine_& engine_;
  QQmlProperty wish_;
};

// The application's call, through the launch record.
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
    setStartFailure(describeQmlFailure(view->errors()));
    view->setSource(QUrl());
    return false;
  }
  engine->rootInstalled = true;
  new KeepAboveFollower(*engine, *view->rootObject());
  followGlobalShortcut(*engine, *view->rootObject());
  return true;
}

}  // namespace

SqViewController_* createViewController(int width, int height, SqEngine_* engine) {
  // What made the engine fail stays the reason.
  if (engine == nullptr) return nullptr;
  startFailure().clear();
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
  platform::setWindowIcon(*engine);
  engine->heapTrim.setSingleShot(true);
  engine->heapTrim.setInterval(1000);
  QObject::connect(&engine->heapTrim, &QTimer::timeout, [] { platform::releaseFreeHeap(); });
  QObject::connect(
      view, &QQuickWindow::frameSwapped, engine->frameContext.get(), [engine] { engine->frameSwapped(); },
      Qt::QueuedConnection);

  const SqAppLaunch launch{engine, &runApp};
  const int entryResult = engine->entry(&launch);
  if (entryResult != 0 || !engine->rootInstalled) {
    if (startFailure().empty())
      setStartFailure(QStringLiteral("the application did not start (its entry routine returned %1)").arg(entryResult));
    controller->view.reset();
    destroyEngine(engine);
    return nullptr;
  }
  return controller.release();
}

void destroyViewController(SqViewController_* controller) {
  if (controller == nullptr) return;
  SqEngine_* engine = controller->engine;
  engine->nextFrame = nullptr;
  engine->platform = {};
  // The root goes with the view, before the QML engine that created it.
  controller->view.reset();
  delete controller;
  destroyEngine(engine);
}

void forceRedraw(SqViewController_* controller) {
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
    if (engine->firstFrame.preset(engine->view, engine->firstLookIdentity())) engine->frameDrawn();
  });
}

}  // namespace skyquill::engine

void SqEngine_::frameSwapped() {
  if (firstFrame.takeSwappedFrame()) return;
  // Once the frames stop (start-up over, a screen change done), what the
  // heap holds free goes back to the system, so that a long session does
  // not keep the peaks of every screen change.
  heapTrim.start();
  frameDrawn();
}

void SqEngine_::frameDrawn() {
  SqNextFrameCallback callback = nextFrame;
  void* userData = nextFrameUserData;
  nextFrame = nullptr;
  nextFrameUserData = nullptr;
  if (callback != nullptr) callback(userData);
}

#include "view.moc"
