// The UI engine: one QGuiApplication, one QQmlEngine and one QQuickView per
// view controller. The application library is loaded with QLibrary and runs
// its entry routine, which hands its root component back (view.cpp).
#include "handles.h"
#include "renderer_fallback.h"
#include "start_failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>
#include <QThreadPool>

#include <memory>

namespace skyquill::engine {
namespace {

// Relative bundle paths are resolved against the executable's folder, never
// against the working directory.
QString resolveAgainstExecutable(const QString& path) {
  if (path.isEmpty()) return {};
  QString normalised = path;
  normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (QDir::isAbsolutePath(normalised)) return QDir::cleanPath(normalised);
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + normalised);
}

}  // namespace

RendererCheck& rendererCheck() {
  static RendererCheck check;
  return check;
}

SqEngine_* createEngine(const SqAppBundle* bundle, SqAppEntry linkedEntry) {
  startFailure().clear();
  if (bundle == nullptr) return nullptr;
  auto engine = std::make_unique<SqEngine_>();
  if (QGuiApplication::instance() == nullptr) {
    // The scene's few small images need no atlas the size of the window
    // (Qt's default, 2048 x 1024 here): 512 x 512 holds them, in less memory
    // (bench/README.md).
    if (qEnvironmentVariableIsEmpty("QSG_ATLAS_WIDTH") && qEnvironmentVariableIsEmpty("QSG_ATLAS_HEIGHT")) {
      qputenv("QSG_ATLAS_WIDTH", "512");
      qputenv("QSG_ATLAS_HEIGHT", "512");
    }
    engine->ownedApplication = platform::startApplication();
    if (!engine->ownedApplication) return nullptr;
    // Runs while the application library and the QML engine load.
    rendererCheck().start({platform::engineLibraryPath()});
  }
  engine->assetsPath = resolveAgainstExecutable(platform::fromPathChars(bundle->assetsPath));
  if (linkedEntry != nullptr) {
    engine->entry = linkedEntry;
  } else {
    engine->appLibraryPath = resolveAgainstExecutable(platform::fromPathChars(bundle->appLibraryPath));
    engine->appLibrary.setFileName(engine->appLibraryPath);
    if (engine->appLibraryPath.isEmpty() || !engine->appLibrary.load()) {
      // Qt leaves the system's insert for the file unfilled.
      QString why = engine->appLibrary.errorString();
      why.replace(QStringLiteral("%1"), shownPath(engine->appLibraryPath));
      setStartFailure(
          QStringLiteral("the file %1 could not be loaded (%2)").arg(shownPath(engine->appLibraryPath), why));
      destroyEngine(engine.release());
      return nullptr;
    }
    const QByteArray entryName = (bundle->entryRoutine != nullptr && bundle->entryRoutine[0] != '\0')
                                     ? QByteArray(bundle->entryRoutine)
                                     : QByteArray(SQ_APP_DEFAULT_ENTRY);
    engine->entry = reinterpret_cast<SqAppEntry>(engine->appLibrary.resolve(entryName.constData()));
    if (engine->entry == nullptr) {
      setStartFailure(QStringLiteral("the file %1 is not Skyquill's application library (it has no %2)")
                          .arg(shownPath(engine->appLibraryPath), QString::fromLatin1(entryName)));
      destroyEngine(engine.release());
      return nullptr;
    }
  }

  engine->registerAssetFonts();
  return engine.release();
}

void destroyEngine(SqEngine_* engine) {
  if (engine == nullptr) return;
  // The work started in the background (the frame being kept, the renderer
  // trial) is finished before the engine is gone: the Windows host ends the
  // process as soon as this returns (runner/windows/win_main.cpp), which would
  // cut a write short. Waiting here does not keep the exit from hanging;
  // ending the process does.
  QThreadPool::globalInstance()->waitForDone();
  rendererCheck().wait();
  engine->qml.reset();
  engine->frameContext.reset();
  // The application library stays loaded: types it registered with Qt may
  // still be referenced until the process ends.
  std::unique_ptr<QGuiApplication> application = std::move(engine->ownedApplication);
  const bool endsProcess = engine->endsProcess;
  delete engine;
  // Destroying the application waits for Qt's own threads, such as a name
  // lookup that hangs for seconds; a process that ends next has no need to.
  if (endsProcess) {
    (void)application.release();
    return;
  }
  application.reset();
}

}  // namespace skyquill::engine

void SqEngine_::registerAssetFonts() {
  QDirIterator fonts(assetsPath + QStringLiteral("/fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                     QDir::Files);
  assetFontFiles.clear();
  while (fonts.hasNext()) {
    assetFontFiles.push_back(fonts.next());
    QFontDatabase::addApplicationFont(assetFontFiles.back());
  }
}

QStringList SqEngine_::firstLookIdentity() const {
  return QStringList{QCoreApplication::applicationFilePath(), skyquill::engine::platform::engineLibraryPath(),
                     appLibraryPath} +
         assetFontFiles;
}
