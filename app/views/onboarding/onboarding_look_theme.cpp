// The look step (glass or flat, and the card size) and the theme step (the Settings tiles under
// a small set of rings). Each pick leaves at once; the window dresses the app in it before the
// signal returns, and the sheet follows.
#include <QGridLayout>
#include <QHBoxLayout>

#include "cloud/config.h"
#include "look/anim.h"
#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "views/onboarding/onboarding_sheet.h"
#include "widgets/onboarding/look_option.h"
#include "widgets/onboarding/onboarding_segmented.h"
#include "widgets/rings.h"
#include "widgets/settings/setting_preview.h"
#include "widgets/settings/theme_tile.h"

namespace views {

namespace ob = widgets::onboarding;
using guarded::guarded_connect;

namespace {

// A string_view need not end in a null, so its length is passed along.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A row of its own for a step's parts, packed at its natural width.
QHBoxLayout* row_of(QWidget* holder, int spacing) {
  // Given the holder as parent, the layout installs itself there, and widgets added to the row
  // become the holder's children.
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  return row;
}

QLabel* plain_label(const QString& text, const QString& name) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The preview's fixed fill levels. _build_theme and _pick_theme both use them, so the rings come
// to rest at the same levels after every pick.
constexpr double RING_TODAY = 0.82;
constexpr double RING_WEEK = 0.6;
constexpr double RING_ALL = 0.4;

}  // namespace

ObPage* OnboardingSheet::_build_look() {
  ObPage* page = _choice_page(ob::LOOK, QStringLiteral("Choose your look"),
                              QStringLiteral("Tahoe adds glass, depth and soft light. Minimal keeps every panel flat and "
                                             "quiet. Your look and card size are kept on this computer."));
  auto* options = new QWidget;
  QHBoxLayout* row = row_of(options, ob::LookOption::GAP);
  tahoe_option = new ob::LookOption(true, QStringLiteral("Tahoe"), QStringLiteral("Glass and depth"));
  minimal_option = new ob::LookOption(false, QStringLiteral("Minimal"), QStringLiteral("Flat and quiet"));
  // Each option's own flag is copied into the click handler, because the loop variable is gone by
  // the time of a click.
  for (ob::LookOption* option : {tahoe_option, minimal_option}) {
    const bool on = option->tahoe();
    guarded_connect(option, &QAbstractButton::clicked, this, [this, on] { _pick_tahoe(on); });
    row->addWidget(option);
  }
  page->add(options, 16);

  tahoe_clip = setting_preview::preview_button(QStringLiteral("tahoe"));
  // There may be no clip to offer. Then the whole line is left out here, words included, while the
  // card size row below only goes without its button.
  if (tahoe_clip) {
    auto* line = new QWidget;
    QHBoxLayout* clip_row = row_of(line, 8);
    clip_row->addWidget(plain_label(QStringLiteral("See both looks in motion"), QStringLiteral("obNote")), 0,
                        Qt::AlignVCenter);
    clip_row->addWidget(tahoe_clip, 0, Qt::AlignVCenter);
    page->add(line, 12);
  }

  auto* cards = new QWidget;
  QHBoxLayout* cards_row = row_of(cards, 10);
  cards_row->addWidget(plain_label(QStringLiteral("Task cards"), QStringLiteral("obValue")), 0, Qt::AlignVCenter);
  // The options carry the preference strings themselves, so _pick_density can compare a pick
  // directly with _density.
  density_choice = new ob::Segmented({{QStringLiteral("Relaxed"), q(prefs::CARD_DENSITY_RELAXED)},
                                      {QStringLiteral("Compact"), q(prefs::CARD_DENSITY_COMPACT)}},
                                     nullptr, {.min_segment = 96});
  guarded_connect(density_choice, &ob::Segmented::changed, this,
                  [this](const QVariant& value) { _pick_density(value.toString()); });
  cards_row->addWidget(density_choice, 0, Qt::AlignVCenter);
  cards_clip = setting_preview::preview_button(QStringLiteral("cards"));
  if (cards_clip) cards_row->addWidget(cards_clip, 0, Qt::AlignVCenter);
  page->add(cards, 18);
  page->_layout->addStretch(1);
  return page;
}

ObPage* OnboardingSheet::_build_theme() {
  // Created without a parent; as the page's hero it is added to the page's layout, which makes it
  // the page's child.
  theme_rings = new ActivityRings(nullptr, 60);
  theme_rings->set_values(RING_TODAY, RING_WEEK, RING_ALL, false);
  // Only an account service takes the theme to other devices.
  const QString body = QStringLiteral("The app behind this sheet changes as you pick.") +
                       (cloud::config::has_account_service() ? QStringLiteral(" It follows you to every device.")
                                                             : QString());
  // Calls _page directly, since _choice_page has no way to pass a hero.
  ObPage* page = _page(_kicker(ob::THEME), QStringLiteral("Pick a theme"), body, {.synced = true, .hero = theme_rings});

  theme_grid = new QWidget;
  theme_grid->setFixedWidth(ob::CONTENT_W);
  auto* grid = new QGridLayout(theme_grid);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(10);
  // Equal stretch shares the fixed width evenly between the columns.
  for (int c = 0; c < theme_tile::THEME_COLUMNS; ++c) grid->setColumnStretch(c, 1);
  theme_tiles.clear();
  int row = 0;
  const std::vector<theme_tile::Group> groups = theme_tile::theme_groups();
  // `row` is the first grid row of the current group. With 4 columns and a first group of 6
  // themes, the tiles fill rows 0 and 1, row 2 becomes the gap and the next group starts at row 3.
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) {
      // Only a thin empty row sets the groups apart; their names are not shown.
      grid->setRowMinimumHeight(row, 4);
      ++row;
    }
    const std::vector<QString>& ids = groups[g].second;
    for (std::size_t index = 0; index < ids.size(); ++index) {
      const theme::ThemeTokens* tokens = theme::find_theme(ids[index]);
      // An id without a theme gets no tile, but its index still counts, so the tiles after it keep
      // their cells.
      if (!tokens) continue;
      auto* tile = new ThemeTile(*tokens);
      // A copy for the handler, as `groups` ends with this method while the tile lives on.
      const QString id = ids[index];
      guarded_connect(tile, &QAbstractButton::clicked, this, [this, id] { _pick_theme(id); });
      theme_tiles.emplace_back(id, tile);
      const int i = static_cast<int>(index);
      grid->addWidget(tile, row + i / theme_tile::THEME_COLUMNS, i % theme_tile::THEME_COLUMNS);
    }
    // Division rounded up, so a part-filled last row counts as a whole one: 6 tiles in 4 columns
    // give (6 + 3) / 4 = 2 rows.
    row += (static_cast<int>(ids.size()) + theme_tile::THEME_COLUMNS - 1) / theme_tile::THEME_COLUMNS;
  }
  page->add(theme_grid, 16);
  page->_layout->addStretch(1);
  return page;
}

// Both options are set outright on every call, so a click on the look already chosen leaves it
// checked while nothing is reported.
void OnboardingSheet::_pick_tahoe(bool on) {
  tahoe_option->setChecked(on);
  minimal_option->setChecked(!on);
  if (on != _tahoe) {
    touched.insert(std::string(ob::LOOK));
    _tahoe = on;
    emit tahoe_changed(on);
    // Must follow the signal: restyle() reads theme::tahoe(), not _tahoe, and the app's look
    // changes while the signal is handled. Run earlier, it would dress the panels and preview
    // cards in the old look.
    restyle();
  }
  _show_summary();
}

void OnboardingSheet::_pick_density(const QString& density) {
  const std::string value = density.toStdString();
  if (value != _density) {
    // The look step holds two values, so the card size is marked under a key of its own; picking a
    // size does not mark the look as touched.
    touched.insert("cards");
    _density = value;
    emit card_density_changed(density);
  }
  _show_summary();
}

void OnboardingSheet::_pick_theme(const QString& theme_id) {
  // Every tile is set on each call, so the tile picked before loses its check and a second click
  // on the current theme keeps it checked.
  for (const auto& [id, tile] : theme_tiles) tile->setChecked(id == theme_id);
  if (theme_id != _theme_id) {
    touched.insert(std::string(ob::THEME));
    _theme_id = theme_id;
    emit theme_changed(theme_id);
    restyle();
    // The refill moves only when the rings can be seen and reduced motion is off; otherwise the
    // final levels are set at once.
    const bool move = !anim::reduce_motion() && theme_rings->isVisible();
    // The rings empty and fill again in the new theme's colours.
    theme_rings->set_values(0, 0, 0, false);
    theme_rings->set_values(RING_TODAY, RING_WEEK, RING_ALL, move);
  }
  _show_summary();
}

}  // namespace views
