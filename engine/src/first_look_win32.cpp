// Win32's part of the first look (first_look.h).
#include "first_look.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QWindow>
#include <windows.h>

#include <memory>

namespace skyquill::engine {

namespace {

// Win32 erases a window's background before it is first painted: the view's
// window answers that with the frame drawn beforehand.
class FirstLookPainter : public QAbstractNativeEventFilter {
 public:
  // At 32 bits a pixel, a row needs no padding to reach a bitmap's four-byte alignment, and RGB32
  // has the byte order BI_RGB expects, so the filter can hand over the pixels as they lie.
  FirstLookPainter(HWND window, QImage frame)
      : window_(window), frame_(std::move(frame).convertToFormat(QImage::Format_RGB32)) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override {
    if (eventType != "windows_generic_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->hwnd != window_ || msg->message != WM_ERASEBKGND) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = frame_.width();
    info.bmiHeader.biHeight = -frame_.height();  // top-down rows, as QImage holds them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // For this message wParam carries the device context to erase. The frame is copied pixel for
    // pixel from the top left corner, without scaling, so a window larger than the frame gets
    // nothing painted beyond it here.
    SetDIBitsToDevice(reinterpret_cast<HDC>(msg->wParam), 0, 0, frame_.width(), frame_.height(), 0, 0, 0,
                      frame_.height(), frame_.constBits(), &info, DIB_RGB_COLORS);
    *result = 1;
    return true;
  }

 private:
  HWND window_;
  QImage frame_;
};

std::unique_ptr<FirstLookPainter>& painter() {
  static std::unique_ptr<FirstLookPainter> instance;
  return instance;
}

}  // namespace

bool canPresetFirstLook() { return true; }

void presetFirstLook(QWindow* window, const QImage& frame) {
  if (window == nullptr || frame.isNull()) return;
  clearFirstLook(window);
  // winId() creates the native window if there is none yet, so the filter has a handle to compare.
  painter() = std::make_unique<FirstLookPainter>(reinterpret_cast<HWND>(window->winId()), frame);
  QCoreApplication::instance()->installNativeEventFilter(painter().get());
}

// The argument is ignored: one painter serves the process, so this drops it whichever window it
// was made for, and a second preset replaces the first.
void clearFirstLook(QWindow*) {
  if (!painter()) return;
  QCoreApplication::instance()->removeNativeEventFilter(painter().get());
  painter().reset();
}

}  // namespace skyquill::engine
