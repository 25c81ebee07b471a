#include "renderer_fallback.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

#include <iostream>

#include "platform/printable_text.h"

#ifdef _WIN32
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhid3d11_p.h>
#include <QtGui/private/qshader_p.h>

#include <windows.h>
#include <dxgi.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/renderer_verdict.h"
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

// The trial on the calling thread: empty when Direct3D 11 draws here,
// otherwise what failed, with Qt's own words for it.
QString trialFault() {
  {
    const std::lock_guard<std::mutex> lock(trialMessagesLock);
    trialMessages.clear();
    trialMessageCount = 0;
  }
  trialThread = QThread::currentThread();
  previousHandler = qInstallMessageHandler(collectTrialMessages);
  const QString fault = direct3D11Fault();
  qInstallMessageHandler(previousHandler);
  trialThread = nullptr;
  const std::lock_guard<std::mutex> lock(trialMessagesLock);
  return fault.isEmpty() || trialMessages.isEmpty() ? fault : fault + QStringLiteral(": ") + trialMessages;
}

// The graphics adapter that Direct3D 11 draws with by default (the first
// one, as the trial's device takes) and its driver's version, so that a new
// adapter or an updated driver gets a new trial.
QByteArray adapterIdentity() {
  IDXGIFactory1* factory = nullptr;
  if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)))) return "no adapter";
  QByteArray identity = "no adapter";
  IDXGIAdapter1* adapter = nullptr;
  if (SUCCEEDED(factory->EnumAdapters1(0, &adapter))) {
    DXGI_ADAPTER_DESC1 description{};
    if (SUCCEEDED(adapter->GetDesc1(&description))) {
      identity = "adapter " + QString::fromWCharArray(description.Description).simplified().toUtf8() + ' ' +
                 QByteArray::number(description.VendorId, 16) + ':' + QByteArray::number(description.DeviceId, 16) +
                 ':' + QByteArray::number(description.SubSysId, 16) + ':' +
                 QByteArray::number(description.Revision, 16);
    }
    // The user-mode driver's version, in four parts.
    LARGE_INTEGER version{};
    if (SUCCEEDED(adapter->CheckInterfaceSupport(__uuidof(IDXGIDevice), &version))) {
      const auto parts = static_cast<quint64>(version.QuadPart);
      identity += " driver " + QByteArray::number(parts >> 48) + '.' + QByteArray::number((parts >> 32) & 0xffff) +
                  '.' + QByteArray::number((parts >> 16) & 0xffff) + '.' + QByteArray::number(parts & 0xffff);
    }
    adapter->Release();
  }
  factory->Release();
  return identity;
}

// A failed trial is remembered for the starts after it, which then draw
// with the software renderer at once, as long as nothing it depends on has
// changed: the Qt version, these files (the engine), the system's Direct3D
// libraries, the graphics adapter and its driver.
QByteArray verdictKey(const QStringList& identityFiles) {
  QStringList files = identityFiles;
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    const QString folder = QString::fromWCharArray(system, static_cast<int>(length));
    for (const char* library : {"d3d11.dll", "dxgi.dll", "d3dcompiler_47.dll"})
      files.push_back(folder + QLatin1Char('/') + QLatin1String(library));
  }
  QByteArray key = "qt " + QByteArray(qVersion()) + ' ' + adapterIdentity();
  for (const QString& file : files) {
    const QFileInfo info(file);
    key += ' ' + QByteArray::number(info.size()) + ':' + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
  }
  return key;
}

QString verdictFile() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/direct3d11-fault");
}

std::filesystem::path nativePath(const QString& path) {
  return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
}

// The remembered fault for this key, or empty.
QString rememberedFault(const QString& file, const QByteArray& key) {
  if (file.isEmpty()) return {};
  return QString::fromStdString(skyquill::platform::readRendererVerdict(nativePath(file), key.toStdString()));
}

void remember(const QString& file, const QByteArray& key, const QString& fault) {
  if (file.isEmpty()) return;
  skyquill::platform::writeRendererVerdict(nativePath(file), key.toStdString(), fault.toStdString());
}

#endif

}  // namespace

RendererCheck::~RendererCheck() { wait(); }

void RendererCheck::start(const QStringList& identityFiles) {
  if (rendererFixed() || fault_.valid()) return;
#ifdef _WIN32
  if (!defaultRendererIsDirect3D11()) return;
  file_ = verdictFile();
  key_ = verdictKey(identityFiles);
  remembered_ = rememberedFault(file_, key_);
  if (!remembered_.isEmpty()) return;
  fault_ = std::async(std::launch::async, [file = file_, key = key_] {
    const QString fault = trialFault();
    if (!fault.isEmpty()) remember(file, key, fault);
    return fault;
  });
#else
  (void)identityFiles;
#endif
}

void RendererCheck::settle() {
  if (rendererFixed()) return;
  rendererFixed() = true;
  QString fault;
  if (!remembered_.isEmpty()) {
    // The fault comes from a file: no byte of it reaches the console as it is.
    std::cerr << "Direct3D 11 could not draw at an earlier start ("
              << skyquill::platform::printableText(remembered_.toStdString())
              << "); drawing with the software renderer." << std::endl;
#ifdef _WIN32
    // Tried again once the start is over, so that a system that can draw
    // now gets Direct3D 11 back from its next start on.
    QTimer::singleShot(kRetryDelayMs, QCoreApplication::instance(), [this] {
      fault_ = std::async(std::launch::async, [file = file_, key = key_] {
        const QString fault = trialFault();
        remember(file, key, fault);
        return fault;
      });
    });
#endif
  } else if (fault_.valid()) {
    fault = fault_.get();
    if (fault.isEmpty()) return;
    std::cerr << "Direct3D 11 cannot draw here (" << qPrintable(fault) << "); drawing with the software renderer."
              << std::endl;
  } else {
    return;
  }
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void RendererCheck::wait() {
  if (fault_.valid()) fault_.wait();
}

}  // namespace skyquill::engine
