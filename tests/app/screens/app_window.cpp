#include "app_window.h"

#include "settings/settings_backends.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QQuickStyle>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

namespace skyquill::testing {

void useFreshSettingsFolder() {
  static QTemporaryDir folder;
  qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
}

AppWindow::AppWindow() {
  static const bool styled = [] {
    // What the application's entry routine does before the UI starts.
    registerPlatformBackends();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The offscreen platform has no OpenGL; the scene is drawn in software.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
  }();
  (void)styled;
  engine_ = std::make_unique<QQmlEngine>();
  engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
  window_ = std::make_unique<QQuickWindow>();
  window_->resize(1280, 720);
  QQmlComponent component(engine_.get(), QUrl(QStringLiteral("qrc:/qt/qml/Skyquill/main/IFRClearanceApp.qml")));
  root_ = qobject_cast<QQuickItem*>(component.create());
  if (root_ == nullptr) ADD_FAILURE() << component.errorString().toStdString();
  if (root_ != nullptr) {
    root_->setParentItem(window_->contentItem());
    root_->setParent(window_->contentItem());
    root_->setSize(window_->contentItem()->size());
    QObject::connect(window_->contentItem(), &QQuickItem::widthChanged, root_,
                     [this] { root_->setWidth(window_->contentItem()->width()); });
    QObject::connect(window_->contentItem(), &QQuickItem::heightChanged, root_,
                     [this] { root_->setHeight(window_->contentItem()->height()); });
  }
  window_->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  window_->requestActivate();
  settle();
}

AppWindow::~AppWindow() {
  window_.reset();
  engine_.reset();
}

QQuickItem* AppWindow::navigation() const { return findItem(root_, QStringLiteral("navigation")); }

QQuickItem* AppWindow::topScreen() const {
  return qvariant_cast<QQuickItem*>(navigation()->property("currentItem"));
}

int AppWindow::screenCount() const { return navigation()->property("depth").toInt(); }

QQuickItem* AppWindow::findItem(QQuickItem* under, const QString& objectName) const {
  if (under == nullptr) return nullptr;
  if (under->objectName() == objectName) return under;
  for (QQuickItem* child : under->childItems())
    if (QQuickItem* found = findItem(child, objectName)) return found;
  // Page headers are items of the page, but not always among its children.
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

QObject* AppWindow::topState() const { return qvariant_cast<QObject*>(topScreen()->property("state")); }

void AppWindow::click(QQuickItem* item) {
  if (item == nullptr) return;
  const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, centre);
  settle();
}

void AppWindow::typeText(const QString& text) {
  // Each character as the key press and release a keyboard would send.
  for (QChar character : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
    QGuiApplication::sendEvent(window_.get(), &press);
    QGuiApplication::sendEvent(window_.get(), &release);
  }
  QCoreApplication::processEvents();
}

void AppWindow::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(window_.get(), key, modifiers);
  settle();
}

void AppWindow::typeInto(const QString& objectName, const QString& text) {
  QQuickItem* field = item(objectName);
  click(field);
  typeText(text);
}

void AppWindow::settle() {
  QCoreApplication::processEvents();
  QTest::qWaitFor([this] { return !navigation() || !navigation()->property("busy").toBool(); }, 5000);
  QCoreApplication::processEvents();
}

QString AppWindow::text(const QString& objectName) const {
  QQuickItem* found = item(objectName);
  return found ? found->property("text").toString() : QString();
}

}  // namespace skyquill::testing
