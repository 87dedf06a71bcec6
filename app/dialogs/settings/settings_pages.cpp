// The sheet's row helpers, its Appearance page and the values applied behind it.
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "cloud/config.h"
#include "dialogs/settings/settings_dialog.h"
#include "look/theme.h"
#include "look/theme_qss.h"
#include "shell/guarded_connect.h"
#include "widgets/forms/round_combo.h"
#include "widgets/settings/key_recorder.h"
#include "widgets/settings/setting_preview.h"
#include "widgets/settings/theme_tile.h"
#include "widgets/switch.h"
#include "widgets/sync_tag.h"

namespace settings_dialog {

namespace {

// A string_view need not end in a zero byte, so its length is passed along with the pointer.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// The first place whose data equals `value`, else 0.
int index_of_data(const QComboBox* combo, const QString& value) { return std::max(0, combo->findData(value)); }

ToggleSwitch* make_switch(bool on) { return new ToggleSwitch(nullptr, on); }

// A row title that asks for its whole line before it wraps: a wrapping label's own hint is a
// quarter of a wide line, so beside a Synced tag a short title broke in two with room to spare.
class RowTitle : public QLabel {
 public:
  using QLabel::QLabel;
  // Widens the label's own hint to the full text on one line, with one pixel to spare. A hint of
  // 60 for a text 180 wide becomes 181; a hint that is already wider stays. It remains only a
  // hint, so the layout can still make the title narrower and the words then wrap.
  QSize sizeHint() const override {
    QSize hint = QLabel::sizeHint();
    hint.setWidth(std::max(hint.width(), fontMetrics().horizontalAdvance(text()) + 1));
    return hint;
  }
};

// The stored mode comes first, the shown label second. The order here is the order in the
// dropdown, and the first entry is also what shows when the stored mode is not found.
constexpr std::pair<std::string_view, std::string_view> BOARD_LAYOUT_LABELS[] = {
    {"board", "Board"}, {"adaptive", "Adaptive grid"}, {"list", "List"}};

}  // namespace

// ---- Rows ---------------------------------------------------------------------------------

std::pair<QWidget*, QVBoxLayout*> SettingsDialog::_page() {
  // The page is made without a parent; whoever places it takes it over. The layout belongs to the
  // page and is returned beside it only so that the builder can add to it.
  auto* page = new QWidget();
  auto* layout = new QVBoxLayout(page);
  // Room on the right keeps every tab's rows clear of its scroll bar.
  layout->setContentsMargins(0, 0, 10, 0);
  layout->setSpacing(10);
  return {page, layout};
}

// Gives back either the bare label or a box holding the label and a Synced tag, so callers must
// treat it as a plain widget. The tag needs both the caller's wish and an account service in this
// copy.
QWidget* SettingsDialog::_caption(const QString& text, bool synced) {
  auto* label = new QLabel(text);
  label->setObjectName(QStringLiteral("settingsCaption"));
  label->setTextFormat(Qt::PlainText);
  if (!synced || !cloud::config::has_account_service()) return label;
  auto* box = new QWidget();
  auto* line = new QHBoxLayout(box);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  line->addWidget(label);
  line->addWidget(new SyncTag(), 0, Qt::AlignVCenter);
  // The stretch takes the spare width, which keeps the tag next to the text.
  line->addStretch(1);
  return box;
}

QFrame* SettingsDialog::_group_frame(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QStringLiteral("settingsGroup"));
  // Stored as a property so that a style sheet rule can select on it. It holds the look as it was
  // when the frame was made and does not follow a later switch by itself.
  frame->setProperty("look", theme::settings_group_look(theme::tahoe()));
  return frame;
}

// Puts rows and hairlines into one frame by turns: row i lands at place 2i, with a hairline at
// each odd place between. Three rows give row, rule, row, rule, row. _show_row relies on this
// order to find a row's hairline. Adding the rows to the layout also makes the frame their parent.
QFrame* SettingsDialog::_group(const std::vector<QWidget*>& rows, QWidget* parent) {
  QFrame* frame = _group_frame(parent);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(14, 4, 14, 4);
  layout->setSpacing(0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) {
      auto* rule = new QFrame();
      rule->setObjectName(QStringLiteral("settingsRule"));
      rule->setFixedHeight(1);
      layout->addWidget(rule);
    }
    layout->addWidget(rows[i]);
  }
  return frame;
}

// Lays out one setting: title with its tags and note on the left, then the preview link, then the
// control. The text column takes the spare width, so controls line up at the right edge. A null
// control is allowed and leaves the right side empty.
QWidget* SettingsDialog::_row(const QString& title, QWidget* control, const RowOptions& options) {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 10, 0, 10);
  layout->setSpacing(12);
  auto* text = new QVBoxLayout();
  text->setSpacing(2);
  auto* title_label = new RowTitle(title);
  title_label->setObjectName(QStringLiteral("settingsTitle"));
  title_label->setTextFormat(Qt::PlainText);
  title_label->setWordWrap(true);
  // Nothing is synced without an account service: the tag would promise what the copy can't do.
  const bool synced = options.synced && cloud::config::has_account_service();
  // A title with tags needs a line of its own inside the column, so that the tags sit beside it
  // while the note stays below both.
  if (synced || options.beta) {
    auto* line = new QHBoxLayout();
    line->setSpacing(8);
    line->addWidget(title_label);
    if (synced) line->addWidget(new SyncTag(), 0, Qt::AlignVCenter);
    if (options.beta) {
      auto* beta = new QLabel(QStringLiteral("Beta"));
      beta->setObjectName(QStringLiteral("betaTag"));
      beta->setTextFormat(Qt::PlainText);
      line->addWidget(beta, 0, Qt::AlignVCenter);
    }
    line->addStretch(1);
    text->addLayout(line);
  } else {
    text->addWidget(title_label);
  }
  if (options.subtitle) {
    auto* note = new QLabel(*options.subtitle);
    note->setObjectName(QStringLiteral("settingsNote"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    // Lets a long note be squeezed and wrapped, where its own minimum width could otherwise force
    // the row wider.
    note->setMinimumWidth(1);
    text->addWidget(note);
  }
  layout->addLayout(text, 1);
  if (!options.preview.isEmpty()) {
    // The helper may have no button for this name; a null result simply leaves the link out.
    if (PreviewButton* link = setting_preview::preview_button(options.preview, row)) {
      layout->addWidget(link, 0, Qt::AlignVCenter);
    }
  }
  if (control) layout->addWidget(control, 0, Qt::AlignVCenter);
  return row;
}

// ---- Appearance ---------------------------------------------------------------------------

QWidget* SettingsDialog::_build_appearance(bool show_stats_bar, bool tahoe, std::optional<bool> dock_rings) {
  // The tiles and controls below are all set to the current values before their signals are
  // connected, so building the page reports no change.
  auto [page, layout] = _page();
  layout->addWidget(_caption(QStringLiteral("Theme"), true));
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(10);
  // Equal stretch keeps the columns the same width, also where a group's last row is not full.
  for (int c = 0; c < theme_tile::THEME_COLUMNS; ++c) grid->setColumnStretch(c, 1);
  int grid_row = 0;
  bool first_group = true;
  for (const auto& [group_name, ids] : theme_tile::theme_groups()) {
    if (!first_group) {
      // An empty grid row at least 4 pixels high parts one theme group from the next. The first
      // group skips it, so no gap opens under the caption.
      grid->setRowMinimumHeight(grid_row, 4);
      ++grid_row;
    }
    first_group = false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const QString id = ids[i];
      // The result is dereferenced at once, so each id listed in theme_groups() must be one that
      // find_theme knows.
      auto* tile = new ThemeTile(*theme::find_theme(id));
      tile->setChecked(id == _theme_id);
      guarded::guarded_connect(tile, &ThemeTile::clicked, this, [this, id] { _pick_theme(id); });
      _theme_buttons[id] = tile;
      const int i_ = static_cast<int>(i);
      // Tiles fill from left to right, then down. With four columns, tile 5 goes to the group's
      // second row (5 / 4 = 1) and its second column (5 % 4 = 1).
      grid->addWidget(tile, grid_row + i_ / theme_tile::THEME_COLUMNS, i_ % theme_tile::THEME_COLUMNS);
    }
    // Moves past the rows this group used, rounded up. With four columns, 5 tiles take (5 + 3) / 4
    // = 2 rows and 4 tiles take 1. The 3 is the column count less one, so it has to change
    // together with THEME_COLUMNS or groups will overlap or drift apart.
    grid_row += (static_cast<int>(ids.size()) + 3) / theme_tile::THEME_COLUMNS;
  }
  layout->addLayout(grid);
  layout->addSpacing(8);
  layout->addWidget(_caption(QStringLiteral("Look")));

  // Passes a switch's toggles on through the given signal of the sheet. The signal is held as a
  // member pointer, so one helper serves all the plain on/off settings on this page.
  auto emit_on = [this](ToggleSwitch* source, void (SettingsDialogBase::*signal)(bool)) {
    guarded::guarded_connect(source, &ToggleSwitch::toggled, this, [this, signal](bool on) { (this->*signal)(on); });
  };
  tahoe_switch = make_switch(tahoe);
  emit_on(tahoe_switch, &SettingsDialogBase::tahoe_changed);
  stats_switch = make_switch(show_stats_bar);
  emit_on(stats_switch, &SettingsDialogBase::stats_bar_changed);
  home_view_combo = new RoundCombo();
  for (const auto& [view, label] : prefs::HOME_VIEW_LABELS) home_view_combo->addItem(q(label), q(view));
  home_view_combo->setCurrentIndex(index_of_data(home_view_combo, q(_home_view)));
  guarded::guarded_connect(home_view_combo, &QComboBox::currentIndexChanged, this,
                           [this](int index) { _on_home_view(index); });
  std::vector<QWidget*> rows = {
      _row(QStringLiteral("Start on"), home_view_combo),
      _row(QStringLiteral("Tahoe look"), tahoe_switch, {.preview = QStringLiteral("tahoe")}),
      _row(QStringLiteral("Today summary"), stats_switch, {.synced = true}),
  };
  compact_header_switch = make_switch(_compact_header);
  emit_on(compact_header_switch, &SettingsDialogBase::compact_header_changed);
  compact_header_row = _row(QStringLiteral("Compact header"), compact_header_switch, {.preview = QStringLiteral("header")});
  rows.push_back(compact_header_row);
  // After the signal's own connection: the window hears the change before the row moves.
  guarded::guarded_connect(stats_switch, &ToggleSwitch::toggled, this,
                           [this](bool on) { _show_compact_header_row(on); });

  card_density_combo = new RoundCombo();
  card_density_combo->addItem(QStringLiteral("Relaxed"), q(prefs::CARD_DENSITY_RELAXED));
  card_density_combo->addItem(QStringLiteral("Compact"), q(prefs::CARD_DENSITY_COMPACT));
  // Every value other than relaxed shows as Compact. The two numbers follow the order of the
  // addItem calls above, and show_device_settings uses the same pair, so a new entry means
  // changing both.
  card_density_combo->setCurrentIndex(_card_density == prefs::CARD_DENSITY_RELAXED ? 0 : 1);
  guarded::guarded_connect(card_density_combo, &QComboBox::currentIndexChanged, this,
                           [this](int index) { _on_card_density(index); });
  rows.push_back(_row(QStringLiteral("Task cards"), card_density_combo, {.preview = QStringLiteral("cards")}));

  // No value means the row is not offered at all, which differs from false, where the row is there
  // with its switch off.
  if (dock_rings) {
    dock_switch = make_switch(*dock_rings);
    emit_on(dock_switch, &SettingsDialogBase::dock_rings_changed);
    rows.push_back(_row(QStringLiteral("Live Dock icon"), dock_switch, {.preview = QStringLiteral("dock")}));
  }
  board_layout_combo = new RoundCombo();
  for (const auto& [mode, label] : BOARD_LAYOUT_LABELS) board_layout_combo->addItem(q(label), q(mode));
  board_layout_combo->setCurrentIndex(index_of_data(board_layout_combo, q(_board_layout)));
  guarded::guarded_connect(board_layout_combo, &QComboBox::currentIndexChanged, this,
                           [this](int index) { _on_board_layout(index); });
  rows.push_back(
      _row(QStringLiteral("Board layout"), board_layout_combo, {.beta = true, .preview = QStringLiteral("board")}));

  layout->addWidget(_group(rows));
  layout->addStretch(1);
  // Has to wait until _group has taken the rows in. Before that the row has no parent, so its
  // hairline could not be found, and making it visible would open it as a window of its own.
  _show_compact_header_row(stats_switch->isChecked());
  return page;
}

void SettingsDialog::_show_compact_header_row(bool summary_on) { _show_row(compact_header_row, summary_on); }

// Shows or hides a row together with one hairline, so that no two hairlines are left touching. A
// row that is not in a group's layout only has its own visibility changed.
void SettingsDialog::_show_row(QWidget* row, bool visible) {
  row->setVisible(visible);
  QWidget* group = row->parentWidget();
  if (!group || !group->layout()) return;
  QLayout* rows = group->layout();
  const int at = rows->indexOf(row);
  if (at < 0) return;
  // The hairline above it; the first row has none, so the one below it goes.
  const int rule_at = at > 0 ? at - 1 : at + 1;
  // The compact header is the fourth row, at place 6, so its hairline is at 5. A lone row at place
  // 0 looks at place 1, where itemAt gives null and nothing more is done.
  QLayoutItem* item = rows->itemAt(rule_at);
  QWidget* rule = item ? item->widget() : nullptr;
  // The name check makes sure that only a hairline is hidden here, never a neighbouring row.
  if (rule && rule->objectName() == QStringLiteral("settingsRule")) rule->setVisible(visible);
}

namespace {

// Tidies the dropdown's data; true (and `stored` rewritten) when it differs from what was stored.
template <typename Tidy>
bool took_new(const QComboBox* combo, std::string& stored, Tidy tidy) {
  // The comparison is made on the tidied value, so an entry that tidies to what is already stored
  // counts as no change and the callers send no signal.
  const std::string value = tidy(combo->currentData().toString().toStdString());
  if (value == stored) return false;
  stored = value;
  return true;
}

}  // namespace

void SettingsDialog::_on_home_view(int) {
  // The stored value is rewritten inside took_new, before the signal, so a slot that reads the
  // sheet sees the new choice. The index is not used, as the entry's data carries the value.
  if (took_new(home_view_combo, _home_view, [](const std::string& v) { return prefs::home_view(v); }))
    emit home_view_changed(q(_home_view));
}

void SettingsDialog::_on_card_density(int) {
  if (took_new(card_density_combo, _card_density, [](const std::string& v) { return prefs::card_density(v); }))
    emit card_density_changed(q(_card_density));
}

void SettingsDialog::_on_board_layout(int) {
  if (took_new(board_layout_combo, _board_layout, [](const std::string& v) { return prefs::board_layout(v); }))
    emit board_layout_changed(q(_board_layout));
}

void SettingsDialog::_on_search_keys(const QString& keys) {
  // The sheet keeps the keys as prefs::search_shortcut returns them, while the signal carries the
  // text just as the recorder gave it.
  _search_shortcut = prefs::search_shortcut(keys.toStdString());
  emit search_shortcut_changed(keys);
}

// ---- Values applied behind the sheet --------------------------------------------------------

void SettingsDialog::show_device_settings(const DeviceSettingsShown& shown) {
  // The members are set first, each text value through its prefs function, and the controls are
  // then filled from them. The members are therefore right even where a control does not exist.
  _home_view = prefs::home_view(shown.home_view);
  _search_shortcut = prefs::search_shortcut(shown.search_shortcut);
  _board_layout = prefs::board_layout(shown.board_layout);
  _compact_header = shown.compact_header;
  _card_density = prefs::card_density(shown.card_density);
  // Sets a control with its signals blocked, since a value applied from outside must not go back
  // to the window as if the user had chosen it. The block ends when the helper returns. A null
  // control is passed over, as with the Dock switch when its row was not offered.
  auto quietly = [](QObject* control, auto set) {
    if (!control) return;
    const QSignalBlocker block(control);
    set();
  };
  quietly(tahoe_switch, [&] { tahoe_switch->setChecked(shown.tahoe_look); });
  quietly(dock_switch, [&] { dock_switch->setChecked(shown.dock_rings); });
  quietly(notifications_switch, [&] { notifications_switch->setChecked(shown.desktop_notifications); });
  // Changes only the switch. Whether its row can be seen depends on the Today summary switch,
  // which is not touched here.
  quietly(compact_header_switch, [&] { compact_header_switch->setChecked(_compact_header); });
  quietly(board_layout_combo,
          [&] { board_layout_combo->setCurrentIndex(index_of_data(board_layout_combo, q(_board_layout))); });
  quietly(home_view_combo, [&] { home_view_combo->setCurrentIndex(index_of_data(home_view_combo, q(_home_view))); });
  quietly(search_keys_edit, [&] { search_keys_edit->set_keys(q(_search_shortcut)); });
  quietly(card_density_combo, [&] { card_density_combo->setCurrentIndex(_card_density == "relaxed" ? 0 : 1); });
  // Comes last, when the members and the controls already hold the new values.
  _apply_chrome();
}

}  // namespace settings_dialog
