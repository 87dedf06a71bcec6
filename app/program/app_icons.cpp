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
    // The same drawing again changes nothing on X11, where the window holds its icon as a
    // property: and a new application icon walks every widget of every window.
    if (shown_ && icon.cacheKey() == shown_->cacheKey()) return;
    QGuiApplication::setWindowIcon(icon);
    if (tray_) tray_->set_icon(icon);
    shown_ = icon;
  }

 private:
  std::unique_ptr<Tray>& tray_;
  std::optional<QIcon> shown_;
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

const QIcon& AppRuntime::_dock_icon_drawn() {
  if (!dock_icon_drawn_ || dock_icon_drawn_->first != _dock_rings) dock_icon_drawn_.emplace(_dock_rings, _dock_icon(_dock_rings));
  return dock_icon_drawn_->second;
}

void AppRuntime::_apply_dock_icon() {
  _stub("_apply_dock_icon");
  icon_surface_->set_icon(_dock_icon_drawn());
  // Set again once the loop runs: an icon set during start-up may wait for the next redraw.
  _after(0, "_apply_dock_icon.again", [this] { icon_surface_->set_icon(_dock_icon_drawn()); });
}

void AppRuntime::_show_dock_rings(const main_window::RingFractions& rings) {
  _stub("_show_dock_rings");
  const Rings rounded = rounded_rings(rings);
  if (rounded == _dock_rings) return;
  _dock_rings = rounded;
  _apply_dock_icon();
}

}  // namespace app
