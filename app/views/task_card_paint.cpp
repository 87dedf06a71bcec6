// A task card paints its own glass panel: the list stripe, the eased hover lift (the hovering
// base eases it), the muted panel of a completed task and the accent ring while its menu is open.
#include <QPainter>

#include "look/glass_paint.h"
#include "look/theme.h"
#include "views/task_card.h"

void TaskCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  glass_paint::PanelOptions options;
  options.radius = density_.radius;
  options.hover = hover_.level();
  options.muted = task_.completed;
  options.accent = accent_;
  options.accent_width = density_.accent;
  options.quiet = density_.quiet;
  glass_paint::paint_glass_panel(p, panel, options);
  if (menu_open_) glass_paint::paint_focus_ring(p, panel, theme::corner(density_.radius));
}
