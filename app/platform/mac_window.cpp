#include "platform/mac_window.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(__APPLE__)
#include <dlfcn.h>

#include <cstdint>
#endif

namespace mac_window {

bool hide_title_text(QWidget* widget) {
  // Before winId(): asking for it would give the widget a native window of its own.
  if (!widget || QGuiApplication::platformName() != QLatin1String("cocoa")) return false;
#if defined(__APPLE__)
  const auto view = static_cast<std::uintptr_t>(widget->winId());
  if (view == 0) return false;
  void* runtime = dlopen("/usr/lib/libobjc.A.dylib", RTLD_LAZY | RTLD_LOCAL);
  if (!runtime) return false;
  using RegisterName = void* (*)(const char*);
  auto sel_register_name = reinterpret_cast<RegisterName>(dlsym(runtime, "sel_registerName"));
  void* msg_send = dlsym(runtime, "objc_msgSend");
  bool hidden = false;
  if (sel_register_name && msg_send) {
    // objc_msgSend is called through the exact type of each message, never as variadic.
    using SendForObject = void* (*)(void*, void*);
    using SendLong = void (*)(void*, void*, long);
    void* window = reinterpret_cast<SendForObject>(msg_send)(reinterpret_cast<void*>(view),
                                                             sel_register_name("window"));
    if (window) {
      reinterpret_cast<SendLong>(msg_send)(window, sel_register_name("setTitleVisibility:"), NS_WINDOW_TITLE_HIDDEN);
      hidden = true;
    }
  }
  dlclose(runtime);
  return hidden;
#else
  return false;
#endif
}

}  // namespace mac_window
