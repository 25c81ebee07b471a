// The scene graph's renderer is fixed for the whole process once the first
// Qt Quick window exists, so whether the default renderer can draw here is
// tried before that: where it cannot (no graphics device, or shaders that the
// system's compiler rejects), the engine starts with the software renderer
// instead of showing a blank window or Qt's fatal error box.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <future>

namespace skyquill::engine {

class RendererCheck {
 public:
  RendererCheck() = default;
  RendererCheck(const RendererCheck&) = delete;
  RendererCheck& operator=(const RendererCheck&) = delete;
  ~RendererCheck();

  // Starts the trial in the background where the scene graph's renderer is
  // still open and the default one needs trying; does nothing otherwise. A
  // failed trial is remembered for later starts of the same build
  // (`identityFiles`) on the same system, which skip it and try again in the
  // background once they are under way.
  void start(const QStringList& identityFiles);

  // Waits for the trial. When the default renderer cannot draw, the scene
  // graph is switched to the software renderer and one line says why. Call
  // before the first Qt Quick window is made.
  void settle();

  // Waits for the trial without acting on it, so that nothing of it still
  // runs once the application object is gone.
  void wait();

 private:
  static constexpr int kRetryDelayMs = 3000;
  std::future<QString> fault_;
  QString file_;
  QByteArray key_;
  QString remembered_;
};

}  // namespace skyquill::engine
