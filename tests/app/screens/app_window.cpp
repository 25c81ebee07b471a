/*
 * Starts the application in the test process through the engine, finds the Qt window behind the
 * engine's view, and lets tests act on it with synthetic input and read it back by objectName. The
 * order of the start matters: draft file, graphics API, engine, controller, window, root item,
 * first frame, settings. From then on, the navigation stack's current item is where named lookups
 * begin, and the input helpers process events so that the next call sees their effect. The
 * settings location is the process-wide variable XDG_CONFIG_HOME, so a SettingsFolder must exist
 * before the window that is to load from it.
 */
#include "app_window.h"

#include "main/ifr_clearance_app.h"
#include "main/application_start.h"
#include "screens/clearance_draft.h"
#include "settings/settings_backends.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

namespace skyquill::testing {

// The static folder lives until the process ends, so a second call sets the same path again. The
// shared store is not reset here, which is why this belongs before the first use of the settings.
void useFreshSettingsFolder() {
  static QTemporaryDir folder;
  qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
}

// The old value is saved in the initialiser list, before the body overwrites the variable.
// Resetting the shared store afterwards makes the next start load from the new folder.
SettingsFolder::SettingsFolder() : previousConfigHome_(qgetenv("XDG_CONFIG_HOME")) {
  // Whatever an earlier test left loading must not land in this folder.
  AppWindow::waitForSettings();
  qputenv("XDG_CONFIG_HOME", configHome_.path().toUtf8());
  SettingsStore::resetSharedForTesting();
}

// Members are destroyed after this body, so the temporary folder still exists while a running load
// is waited for.
SettingsFolder::~SettingsFolder() {
  AppWindow::waitForSettings();
  SettingsStore::resetSharedForTesting();
  qputenv("XDG_CONFIG_HOME", previousConfigHome_);
}

// Asks the same function as the program for the folder; the bare temporary folder stands in only
// when that function gives none.
QString SettingsFolder::filePath() const {
  return QDir(platformSettingsFolder().value_or(configHome_.path())).filePath(QString::fromUtf8(kSettingsFileName));
}

// A missing or unreadable file gives the same empty array as an empty file.
QByteArray SettingsFolder::bytes() const {
  QFile file(filePath());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SettingsFolder::write(const QByteArray& content) const {
  QFile file(filePath());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
    ADD_FAILURE() << "cannot write " << filePath().toStdString();
}

void AppWindow::waitForSettings() {
  bool done = false;
  // QCoro::waitFor never returns from a task that throws, so wait for a flag.
  auto probe = [](bool* finished) -> QCoro::Task<> {
    // A load that throws counts as finished too: callers need it to be over, not to have
    // succeeded.
    try {
      co_await SettingsStore::shared();
    } catch (...) {
    }
    *finished = true;
  };
  // The task starts running at this call, so the flag may be set before the wait begins. The flag
  // is passed as a parameter because a coroutine copies its parameters into its own frame, but not
  // a lambda's captures.
  QCoro::Task<> task = probe(&done);
  if (!QTest::qWaitFor([&] { return done; }, 5000)) ADD_FAILURE() << "the settings store never loaded";
}

namespace {

// The engine's view of a view controller, among the application's windows.
QQuickView* viewOf(SqViewControllerRef controller) {
  // The native window handle is the link between the engine's view and Qt's window. The type is
  // tested before winId() is called, because winId() creates a native window where there is none
  // yet.
  const auto nativeWindow = static_cast<WId>(SqViewGetNativeWindow(SqViewControllerGetView(controller)));
  for (QWindow* window : QGuiApplication::topLevelWindows())
    if (auto* view = qobject_cast<QQuickView*>(window); view && view->winId() == nativeWindow) return view;
  return nullptr;
}

void showOnFirstFrame(void* view) { SqViewShow(static_cast<SqViewRef>(view)); }

}  // namespace

// The draft is removed before the engine starts, so that the application finds nothing to offer. A
// failed start records a test failure and returns early, with the pointers not yet reached left
// null.
AppWindow::AppWindow(Draft draft) {
  if (draft == Draft::kRemoved)
    if (const std::optional<QString> folder = platformSettingsFolder())
      QFile::remove(QDir(*folder).filePath(QString::fromUtf8(kDraftFileName)));
  // The offscreen platform has no OpenGL; the scene is drawn in software.
  static const bool softwareScene = [] {
    // Qt takes the graphics API only before the first scene graph is set up; the static
    // initialiser runs this once per process, ahead of the first window.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
  }();
  (void)softwareScene;
  // The bundle as the host hands it over, with the staged asset folder; the
  // application is the one linked in, started by the routine that app.so
  // exports.
  const SqAppBundle bundle{SKYQUILL_STAGE_DIR "/data/assets", SKYQUILL_STAGE_DIR "/data/icudtl.dat", "", ""};
  SqEngineRef engine = SqEngineCreateWithLinkedApp(&bundle, &startApplication);
  if (engine != nullptr) controller_ = SqViewControllerCreate(1280, 720, engine);
  if (controller_ == nullptr) {
    ADD_FAILURE() << "the engine could not start the application";
    return;
  }
  view_ = viewOf(controller_);
  root_ = view_ != nullptr ? view_->rootObject() : nullptr;
  if (root_ == nullptr) {
    ADD_FAILURE() << "no application root in the engine's view";
    return;
  }
  darkAtFirstBuild_ = darkThemeInForce();
  keptAboveAtFirstBuild_ = keptAbove();
  // Connected before the window can show. The test on the optional asks whether a value is held,
  // not whether it is true: a first showing without the flag stores false, and later showings
  // leave that alone.
  QObject::connect(view_, &QWindow::visibleChanged, view_, [this](bool visible) {
    if (visible && !keptAboveAtFirstShowing_) keptAboveAtFirstShowing_ = keptAbove();
  });

  SqViewRef view = SqViewControllerGetView(controller_);
  SqViewSetTitle(view, "skyquill");
  // The callback is in place before the redraw is forced, so the frame that this produces is the
  // one that shows the window.
  SqEngineSetNextFrameCallback(engine, &showOnFirstFrame, view);
  SqViewControllerForceRedraw(controller_);
  EXPECT_TRUE(QTest::qWaitFor([view] { return SqViewIsVisible(view); }, 10000));
  EXPECT_TRUE(QTest::qWaitForWindowExposed(view_));
  view_->requestActivate();
  settle();
  // The root and the first screen load their settings in the background.
  waitForSettings();
  // Loaded settings can change what the screens show, so pending events are run once more.
  settle();
}

// Only the controller is released here; view_ and root_ are borrowed through it.
AppWindow::~AppWindow() { SqViewControllerDestroy(controller_); }

QQuickItem* AppWindow::navigation() const { return findItem(root_, QStringLiteral("navigation")); }

QQuickItem* AppWindow::topScreen() const { return qvariant_cast<QQuickItem*>(navigation()->property("currentItem")); }

int AppWindow::screenCount() const { return navigation()->property("depth").toInt(); }

QQuickItem* AppWindow::screenAt(int index) const {
  QQuickItem* screen = nullptr;
  // Called by name through the meta-object; the result stays null when the call cannot be made.
  QMetaObject::invokeMethod(navigation(), "get", Q_RETURN_ARG(QQuickItem*, screen), Q_ARG(int, index));
  return screen;
}

// Searches depth first, starting with the given item itself, and returns the first match whether
// visible or not. A header is searched separately only when its parent is another item, since the
// loop over the children has otherwise covered it.
QQuickItem* AppWindow::findItem(QQuickItem* under, const QString& objectName) const {
  if (under == nullptr) return nullptr;
  if (under->objectName() == objectName) return under;
  for (QQuickItem* child : under->childItems())
    if (QQuickItem* found = findItem(child, objectName)) return found;
  // A screen's header is an item of the screen, but not always among its
  // children.
  if (QQuickItem* header = qvariant_cast<QQuickItem*>(under->property("header")); header && header != under)
    if (header->parentItem() != under)
      if (QQuickItem* found = findItem(header, objectName)) return found;
  return nullptr;
}

QQuickItem* AppWindow::item(const QString& objectName) const {
  QQuickItem* found = findItem(topScreen(), objectName);
  if (found == nullptr) ADD_FAILURE() << "no item " << objectName.toStdString() << " on the top screen";
  return found;
}

QObject* AppWindow::topState() const { return qvariant_cast<QObject*>(topScreen()->property("screenState")); }

// A null item is ignored, as item() has already failed the test for it. The centre is mapped after
// scrolling, because scrolling moves it.
void AppWindow::click(QQuickItem* item) {
  if (item == nullptr) return;
  scrollIntoSight(item);
  clickAt(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
}

void AppWindow::clickAt(QPointF scenePoint) {
  QTest::mouseClick(view_, Qt::LeftButton, Qt::NoModifier, scenePoint.toPoint());
  settle();
}

// Visits every flickable ancestor, the innermost first, and scrolls vertically by just the
// overhang. In a flickable 400 high, an item spanning 500 to 540 adds 140 to contentY; one whose
// top is at -30 subtracts 30; one in full view changes nothing.
void AppWindow::scrollIntoSight(QQuickItem* item) {
  for (QQuickItem* flickable = item->parentItem(); flickable != nullptr; flickable = flickable->parentItem()) {
    if (!flickable->inherits("QQuickFlickable")) continue;
    const QRectF shown = item->mapRectToItem(flickable, QRectF(0, 0, item->width(), item->height()));
    qreal contentY = flickable->property("contentY").toReal();
    if (shown.top() < 0)
      contentY += shown.top();
    else if (shown.bottom() > flickable->height())
      contentY += shown.bottom() - flickable->height();
    flickable->setProperty("contentY", contentY);
  }
  QCoreApplication::processEvents();
}

// An item scrolled wholly out of a clipping ancestor gives an empty rectangle. The window's own
// edges are not applied here.
QRectF AppWindow::shownRect(const QQuickItem* item) {
  QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  for (const QQuickItem* above = item->parentItem(); above != nullptr; above = above->parentItem())
    if (above->clip()) rect &= above->mapRectToScene(QRectF(0, 0, above->width(), above->height()));
  return rect;
}

void AppWindow::typeText(const QString& text) {
  // Each character as the key press and release a keyboard would send.
  for (QChar character : text) {
    // The key code is 0 and only the text carries the character, so this suits text entry and not
    // shortcuts; pressKey sends real key codes.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
    QGuiApplication::sendEvent(view_, &press);
    QGuiApplication::sendEvent(view_, &release);
  }
  QCoreApplication::processEvents();
}

void AppWindow::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(view_, key, modifiers);
  settle();
}

// Existing text is not cleared first, so the new characters join whatever the field holds.
void AppWindow::typeInto(const QString& objectName, const QString& text) {
  QQuickItem* field = item(objectName);
  click(field);
  typeText(text);
}

// Events run first so that a transition just triggered can set busy before it is asked for.
// Running out of the five seconds is not reported as a failure.
void AppWindow::settle() {
  QCoreApplication::processEvents();
  (void)QTest::qWaitFor([this] { return !navigation() || !navigation()->property("busy").toBool(); }, 5000);
  QCoreApplication::processEvents();
}

bool AppWindow::darkThemeInForce() const {
  const IFRClearanceAppState* state = root_ ? root_->findChild<IFRClearanceAppState*>() : nullptr;
  if (state == nullptr) ADD_FAILURE() << "no root state";
  return state && state->darkMode();
}

QObject* AppWindow::messageBar() const {
  // A popup is no item: it is found among the root's objects.
  QObject* bar = root_ ? root_->findChild<QObject*>(QStringLiteral("transientMessage")) : nullptr;
  if (bar == nullptr) ADD_FAILURE() << "no transient message bar";
  return bar;
}

// The bar is asked for its visibility first, so text left in a hidden bar does not count as shown.
QString AppWindow::shownMessage() const {
  QObject* bar = messageBar();
  return bar && bar->property("visible").toBool() ? bar->property("text").toString() : QString();
}

// Running out of time returns false without failing the test; the caller decides.
bool AppWindow::waitForMessage() {
  return QTest::qWaitFor([this] { return !shownMessage().isEmpty(); }, 5000);
}

QString AppWindow::text(const QString& objectName) const {
  QQuickItem* found = item(objectName);
  return found ? found->property("text").toString() : QString();
}

}  // namespace skyquill::testing
