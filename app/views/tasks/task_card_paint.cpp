// A task card paints its own glass panel: the list stripe, the eased hover lift (the hovering
// base eases it), the muted panel of a completed task and the accent ring while its menu is open
// or the keyboard is on its tick.
// Over it go the title, the chips, the share bar and the notes, in the theme's colours of the
// moment, so a theme change needs a repaint and no new card.
#include <QPainter>

#include "look/glass_paint.h"
#include "look/theme.h"
#include "views/tasks/task_card.h"
#include "widgets/check.h"
#include "widgets/key_focus.h"

void TaskCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  glass_paint::PanelOptions options;
  options.radius = density_.radius;
  options.hover = hover_.level();
  options.easing = hover_.easing();
  options.muted = task_.completed;
  options.accent = accent_;
  options.accent_width = density_.accent;
  options.quiet = density_.quiet;
  glass_paint::paint_glass_panel(p, panel, options);
  if (menu_open_ || key_focus::ring_shown(check_)) glass_paint::paint_focus_ring(p, panel, theme::corner(density_.radius));

  const task_card::Geometry& g = parts();
  face_.title.paint(p, g.title, title_color());
  for (std::size_t i = 0; i < face_.chips.size(); ++i) {
    if (length_label_ && i == length_index_) continue;
    if (const std::optional<QColor> fill = chip_fill(i)) {
      // Within the gap to the next chip, a pill as tall as the line.
      const QRectF pill = QRectF(g.chips[i]).adjusted(-CHIP_PAD, -1, CHIP_PAD, 1);
      p.save();
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(*fill);
      p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
      p.restore();
    }
    face_.chips[i].text.paint(p, g.chips[i], chip_color(i));
  }
  if (face_.bar)
    ProgressBar::paint_bar(p, QRectF(g.bar), *face_.bar, face_.kind_color);  // empty: the accent
  if (face_.notes_visible) face_.notes.paint(p, g.notes, notes_color());
}
