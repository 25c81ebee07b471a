#include "renderer_fallback.h"

#include <QImage>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <iostream>

#ifdef _WIN32
#include <QFile>
#include <QThread>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhid3d11_p.h>
#include <QtGui/private/qshader_p.h>

#include <atomic>
#include <memory>
#include <mutex>
#endif

namespace skyquill::engine {

namespace {

// Set once the first window of the process has been made: from then on the
// scene graph's renderer cannot change.
bool& rendererFixed() {
  static bool fixed = false;
  return fixed;
}

#ifdef _WIN32

// Only the renderer that Qt picks by itself is tried: a backend asked for by
// name (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is the user's choice.
bool defaultRendererIsDirect3D11() {
  for (const char* name : {"QMLSCENE_DEVICE", "QT_QUICK_BACKEND"}) {
    const QString requested = qEnvironmentVariable(name);
    if (!requested.isEmpty() && requested != QLatin1String("rhi")) return false;
  }
  return QQuickWindow::graphicsApi() == QSGRendererInterface::Direct3D11;
}

// Qt's own warnings from the trial are the reason it failed, not news for
// the console: they are collected here, everything else goes on as before.
QtMessageHandler previousHandler = nullptr;
std::atomic<QThread*> trialThread{nullptr};
std::mutex trialMessagesLock;
QString trialMessages;
int trialMessageCount = 0;

void collectTrialMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (QThread::currentThread() == trialThread.load()) {
    const std::lock_guard<std::mutex> lock(trialMessagesLock);
    // The first two different ones say what failed and why, in Qt's words.
    const QString line = message.simplified().left(160);
    if (trialMessageCount < 2 && !trialMessages.endsWith(line)) {
      trialMessages += (trialMessages.isEmpty() ? QString() : QStringLiteral("; ")) + line;
      ++trialMessageCount;
    }
    return;
  }
  if (previousHandler != nullptr) previousHandler(type, context, message);
}

QShader sceneGraphShader(const char* name) {
  QFile file(QStringLiteral(":/qt-project.org/scenegraph/shaders_ng/") + QLatin1String(name) + QStringLiteral(".qsb"));
  return file.open(QIODevice::ReadOnly) ? QShader::fromSerialized(file.readAll()) : QShader();
}

// Makes a Direct3D 11 device as the scene graph does and builds one of its
// own pipelines, which compiles its shaders with the system's HLSL compiler.
// Empty when all of that works; otherwise what failed.
QString direct3D11Fault() {
  QRhiD3D11InitParams parameters;
  QRhi::Flags flags;
  if (qEnvironmentVariableIntValue("QSG_RHI_PREFER_SOFTWARE_RENDERER") != 0) flags |= QRhi::PreferSoftwareRenderer;
  std::unique_ptr<QRhi> rhi(QRhi::create(QRhi::D3D11, &parameters, flags));
  if (!rhi && !flags.testFlag(QRhi::PreferSoftwareRenderer))
    rhi.reset(QRhi::create(QRhi::D3D11, &parameters, flags | QRhi::PreferSoftwareRenderer));
  if (!rhi) return QStringLiteral("no Direct3D 11 device");

  const QShader vertexShader = sceneGraphShader("flatcolor.vert");
  const QShader fragmentShader = sceneGraphShader("flatcolor.frag");
  // Without Qt Quick's shaders there is nothing to try them with.
  if (!vertexShader.isValid() || !fragmentShader.isValid()) return {};

  std::unique_ptr<QRhiTexture> texture(
      rhi->newTexture(QRhiTexture::RGBA8, QSize(16, 16), 1, QRhiTexture::RenderTarget));
  if (!texture->create()) return QStringLiteral("no Direct3D 11 render target");
  std::unique_ptr<QRhiTextureRenderTarget> target(rhi->newTextureRenderTarget({texture.get()}));
  std::unique_ptr<QRhiRenderPassDescriptor> pass(target->newCompatibleRenderPassDescriptor());
  target->setRenderPassDescriptor(pass.get());
  if (!target->create()) return QStringLiteral("no Direct3D 11 render target");
  std::unique_ptr<QRhiShaderResourceBindings> bindings(rhi->newShaderResourceBindings());
  bindings->create();
  std::unique_ptr<QRhiGraphicsPipeline> pipeline(rhi->newGraphicsPipeline());
  pipeline->setShaderStages({{QRhiShaderStage::Vertex, vertexShader}, {QRhiShaderStage::Fragment, fragmentShader}});
  pipeline->setShaderResourceBindings(bindings.get());
  pipeline->setRenderPassDescriptor(pass.get());
  if (!pipeline->create()) return QStringLiteral("its shaders do not compile");
  return {};
}

#endif

}  // namespace

RendererCheck::~RendererCheck() {
  if (fault_.valid()) fault_.wait();
}

void RendererCheck::start() {
  if (rendererFixed() || fault_.valid()) return;
#ifdef _WIN32
  if (!defaultRendererIsDirect3D11()) return;
  previousHandler = qInstallMessageHandler(collectTrialMessages);
  fault_ = std::async(std::launch::async, [] {
    trialThread = QThread::currentThread();
    QString fault = direct3D11Fault();
    trialThread = nullptr;
    return fault;
  });
#endif
}

void RendererCheck::settle() {
  if (rendererFixed()) return;
  rendererFixed() = true;
  if (!fault_.valid()) return;
  const QString fault = fault_.get();
#ifdef _WIN32
  qInstallMessageHandler(previousHandler);
  QString detail;
  {
    const std::lock_guard<std::mutex> lock(trialMessagesLock);
    detail = trialMessages;
  }
#else
  const QString detail;
#endif
  if (fault.isEmpty()) return;
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  std::cerr << "Direct3D 11 cannot draw here (" << qPrintable(fault) << (detail.isEmpty() ? "" : ": ")
            << qPrintable(detail) << "); drawing with the software renderer." << std::endl;
}

bool isOneColour(const QImage& image) {
  if (image.isNull()) return true;
  // Any 32-bit layout compares as it is; the first rows already differ on
  // any drawn screen.
  const QImage pixels = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_RGB32);
  const auto first = reinterpret_cast<const quint32*>(pixels.constScanLine(0))[0];
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const quint32*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x)
      if (row[x] != first) return false;
  }
  return true;
}

}  // namespace skyquill::engine
