/*
 * Lays the palette out as a grid of round buttons in a popup card and reports the one clicked. The
 * constructor builds the swatches and marks the present colour; the caller then has the card
 * placed and shown under an anchor. A click emits the colour and closes the card, which also
 * deletes it, so no pointer to it should be kept past that.
 */
#include "widgets/settings/color_popover.h"

#include <QGridLayout>

#include "look/theme.h"
#include "seam/models.h"
#include "shell/guarded_connect.h"
#include "widgets/settings/color_dot.h"
#include "widgets/settings/setting_preview.h"
#include "widgets/sheet_paint.h"

namespace color_popover {

// The index counts from 0: index 2 of 10, current, reads "Colour 3 of 10, current".
QString position_text(int index, int count, bool current) {
  QString text = QStringLiteral("Colour %1 of %2").arg(index + 1).arg(count);
  if (current) text += QStringLiteral(", current");
  return text;
}

ColorPopover::ColorPopover(const QString& current, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
  setObjectName(QStringLiteral("listColorPopover"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  sheet::make_solid(this, theme::corner(14));

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->setSpacing(8);
  // Lower case serves the comparison only; the colour reported keeps the palette's spelling.
  const QString present = current.toLower();
  const int count = static_cast<int>(models::GENRE_PALETTE.size());
  for (int i = 0; i < count; ++i) {
    const std::string_view entry = models::GENRE_PALETTE[static_cast<std::size_t>(i)];
    const QString colour = QString::fromLatin1(entry.data(), static_cast<qsizetype>(entry.size()));
    auto* dot = new ColorDot(colour, SWATCH, this);
    dot->ringed = colour.toLower() == present;
    dot->setAccessibleName(position_text(i, count, dot->ringed));
    dot->setToolTip(dot->ringed ? QStringLiteral("Current colour") : QStringLiteral("Use this colour"));
    guarded::guarded_connect(dot, &ColorDot::clicked, this, [this, colour] { _pick(colour); });
    // With five columns, index 7 goes to row 1, column 2.
    grid->addWidget(dot, i / COLUMNS, i % COLUMNS);
    swatches.push_back(dot);
  }
}

void ColorPopover::show_under(QWidget* anchor) {
  // The size must be settled first, since the placing below works with it.
  adjustSize();
  move(setting_preview::hang_from(anchor, QPoint(-12, anchor->height() + 6), size()));
  show();
  ColorDot* focus = swatches.empty() ? nullptr : swatches.front();
  for (ColorDot* dot : swatches) {
    if (dot->ringed) {
      focus = dot;
      break;
    }
  }
  if (focus) focus->setFocus(Qt::PopupFocusReason);
}

void ColorPopover::_pick(const QString& colour) {
  // Reported before closing, because closing sets off the card's deletion.
  emit picked(colour);
  close();
}

}  // namespace color_popover
