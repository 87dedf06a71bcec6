// The application's icon: the 512 px painting with the artwork and with live rings, and the
// sizes of the multi-size window icon side by side.
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

#include "look/app_icon.h"
#include "program/dock_icon.h"
#include "tests/screenshots/screenshot_states.h"

namespace shots {

namespace {

// Registers three pictures of the application icon. Each registry entry holds a lambda, so the
// icon is painted when that entry is built, not while the list is filled. Two entries wrap one 512
// px painting in a backdrop, and the third shows a row of window icon sizes.
QWidget* picture(const QImage& image) {
  auto* backdrop = new Backdrop;
  auto* layout = new QHBoxLayout(backdrop);
  layout->setContentsMargins(16, 16, 16, 16);
  auto* label = new QLabel;
  label->setPixmap(QPixmap::fromImage(image));
  layout->addWidget(label);
  return backdrop;
}

QWidget* window_icon_sizes() {
  auto* backdrop = new Backdrop;
  auto* layout = new QHBoxLayout(backdrop);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(12);
  const QIcon icon = app::_icon_sizes(app_icon::paint_icon(1024, app_icon::ART_RINGS, true));
  // A single 1024 px painting is the source of the whole row.
  for (int size : app::ICON_SIZES) {
    auto* label = new QLabel;
    label->setPixmap(icon.pixmap(size));
    // Bottom alignment is set in the label and again in the layout, so pictures of unequal height
    // share one baseline.
    label->setAlignment(Qt::AlignBottom);
    layout->addWidget(label, 0, Qt::AlignBottom);
  }
  return backdrop;
}

}  // namespace

void add_icon_states(Registry& states) {
  states.push_back(
      {"icon-512-art", false, [] { return picture(app_icon::paint_icon(512, app_icon::ART_RINGS, true)); }});
  states.push_back({"icon-512-live-rings", false, [] {
                      return picture(app_icon::paint_icon(512, {0.33, 1.0, 0.0}, true));
                    }});
  states.push_back({"icon-window-sizes", false, [] { return window_icon_sizes(); }});
}

}  // namespace shots
