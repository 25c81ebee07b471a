// X11's part of the first look (first_look.h); under another windowing
// system (Wayland) no look is preset.
#include "first_look.h"

#include <QGuiApplication>
#include <QImage>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace skyquill::engine {

namespace {

xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

bool canPresetFirstLook() { return x11Connection() != nullptr; }

// The X server paints a window's background pixmap into it when it is mapped,
// before any client draws: the frame becomes that pixmap.
void presetFirstLook(QWindow* window, const QImage& frame) {
  xcb_connection_t* connection = x11Connection();
  if (connection == nullptr || window == nullptr || frame.isNull()) return;
  window->create();
  const auto id = static_cast<xcb_window_t>(window->winId());
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
  if (geometry == nullptr) return;
  const uint8_t depth = geometry->depth;
  std::free(geometry);
  // 32-bit pixels in the server's byte order, as QImage holds RGB32 here.
  if ((depth != 24 && depth != 32) || xcb_get_setup(connection)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return;
  const QImage image = frame.convertToFormat(depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);

  const xcb_pixmap_t pixmap = xcb_generate_id(connection);
  xcb_create_pixmap(connection, depth, pixmap, id, static_cast<uint16_t>(image.width()),
                    static_cast<uint16_t>(image.height()));
  const xcb_gcontext_t context = xcb_generate_id(connection);
  xcb_create_gc(connection, context, pixmap, 0, nullptr);
  // In bands that fit one request.
  const auto bytesPerLine = static_cast<uint32_t>(image.bytesPerLine());
  const uint32_t requestBytes = xcb_get_maximum_request_length(connection) * 4 - 64;
  const int rowsPerRequest = std::max(1, static_cast<int>(std::min<uint32_t>(requestBytes / bytesPerLine, 256)));
  for (int y = 0; y < image.height(); y += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, image.height() - y);
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, context, static_cast<uint16_t>(image.width()),
                  static_cast<uint16_t>(rows), 0, static_cast<int16_t>(y), 0, depth, bytesPerLine * rows,
                  image.constScanLine(y));
  }
  xcb_free_gc(connection, context);
  const uint32_t background = pixmap;
  xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXMAP, &background);
  xcb_free_pixmap(connection, pixmap);  // the window holds it from here on
  xcb_flush(connection);
}

void clearFirstLook(QWindow* window) {
  xcb_connection_t* connection = x11Connection();
  if (connection == nullptr || window == nullptr || !window->handle()) return;
  const uint32_t none = XCB_BACK_PIXMAP_NONE;
  xcb_change_window_attributes(connection, static_cast<xcb_window_t>(window->winId()), XCB_CW_BACK_PIXMAP, &none);
  xcb_flush(connection);
}

}  // namespace skyquill::engine
