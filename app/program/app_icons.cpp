// The icon with live rings: the application's window icon (X11 taskbars; Wayland ignores it)
// and the tray icon, redrawn only when a ring moved by a visible amount.
#include "program/app_notices.h"
#include "program/app_runtime.h"
#include "shell/reviewer_demo.h"

namespace app {

namespace {

class SystemIconSurface : public AppIconSurface {
 public:
  explicit SystemIconSurface(std::unique_ptr<Tray>& tray) : tray_(tray) {}
  void set_icon(const QIcon& icon) override {
    QGuiApplication::setWindowIcon(icon);
    if (tray_) tray_->set_icon(icon);
  }

 private:
  std::unique_ptr<Tray>& tray_;
};

}  // namespace

void AppRuntime::_init_icons_and_accounts(RuntimeOptions& options) {
  if (options.icon_surface) {
    icon_surface_ = options.icon_surface;
  } else {
    own_icon_surface_ = std::make_unique<SystemIconSurface>(_tray);
    icon_surface_ = own_icon_surface_.get();
  }
  make_genre_window_ = options.make_genre_window ? std::move(options.make_genre_window)
                                                 : genre_window::default_factory();
  if (options.relauncher) {
    relauncher_ = options.relauncher;
  } else {
    own_relauncher_ = std::make_unique<ProcessRelauncher>();
    relauncher_ = own_relauncher_.get();
  }
  if (options.reviewer) {
    reviewer_ = options.reviewer;
  } else {
    own_reviewer_ = std::make_unique<reviewer::DemoReviewer>();
    reviewer_ = own_reviewer_.get();
  }
  interactive_ = options.interactive;
  due_notes_ = options.due_notes ? std::move(options.due_notes) : release_notes::due_notes;
}

bool AppRuntime::_is_interactive() const { return interactive_.value_or(_interactive()); }

void AppRuntime::_apply_dock_icon() {
  _stub("_apply_dock_icon");
  icon_surface_->set_icon(_dock_icon(_dock_rings));
  // Set again once the loop runs: an icon set during start-up may wait for the next redraw.
  _after(0, "_apply_dock_icon.again", [this] { icon_surface_->set_icon(_dock_icon(_dock_rings)); });
}

void AppRuntime::_show_dock_rings(const main_window::RingFractions& rings) {
  _stub("_show_dock_rings");
  const Rings rounded = rounded_rings(rings);
  if (rounded == _dock_rings) return;
  _dock_rings = rounded;
  _apply_dock_icon();
}

}  // namespace app
