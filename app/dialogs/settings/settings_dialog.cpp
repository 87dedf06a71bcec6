/*
 * Builds the settings sheet as a row of tab buttons over a stack of pages, and keeps the tabs, the
 * sliding pill and the stack in agreement. The constructor copies the options into members before
 * it builds the pages, then adds the pages in tab order; _add_page records each key with its stack
 * index and its button. Clicks and keys on the tab bar both end in show_tab, which switches the
 * page, checks the button and has _move_pill follow it. A one-second timer drives the button
 * countdowns, and _apply_chrome brings the custom-drawn parts up to date when the theme changes.
 */
#include "dialogs/settings/settings_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "look/anim.h"
#include "look/theme.h"
#include "look/theme_qss.h"
#include "shell/guarded_connect.h"
#include "widgets/forms/segmented.h"
#include "widgets/press_cooldown.h"
#include "widgets/settings/list_row.h"
#include "widgets/settings/theme_tile.h"
#include "widgets/sheet.h"
#include "widgets/switch.h"
#include "widgets/sync_tag.h"

namespace settings_dialog {

namespace {

// Returns a reference to the one process-wide slot, so the setter assigns through the same call
// that show_release_notes reads from. It is null until a runner is set.
ReleaseNotesRunner& release_notes_runner() {
  static ReleaseNotesRunner runner = nullptr;
  return runner;
}

}  // namespace

// An unknown key comes back unchanged as its own label.
QString tab_name(const QString& key) {
  if (key == GENERAL) return QStringLiteral("General");
  if (key == APPEARANCE) return QStringLiteral("Appearance");
  if (key == LISTS) return QStringLiteral("Tasks & lists");
  if (key == ACCOUNT) return QStringLiteral("Account");
  return key;
}

// Leaves 120 pixels of the screen's height free, caps the sheet at 600 and lets the minimum height
// win over both. With a minimum of 440, an available height of 900 gives 600, 600 gives 480, and
// 500 gives 440 because 380 would be too low. With no screen the room counts as 640, so the cap of
// 600 applies.
QSize size_for_screen(std::optional<int> available_height, int minimum_height) {
  const int room = available_height ? *available_height - 120 : 640;
  return {640, std::max(minimum_height, std::min(600, room))};
}

void set_release_notes_runner(ReleaseNotesRunner runner) { release_notes_runner() = runner; }

SettingsDialog::SettingsDialog(QWidget* parent, const SettingsOptions& options) : SettingsDialogBase(parent) {
  // The cast gives null for no object as well as for one of another type, and either way the
  // Account page is left out below.
  _cloud = qobject_cast<app::CloudApi*>(options.cloud);
  setWindowTitle(QStringLiteral("Settings"));
  setObjectName(QStringLiteral("settingsDialog"));
  sheet::as_sheet(this);
  setMinimumSize(560, 440);

  _theme_id = QString::fromStdString(options.theme_id);
  if (options.hidden_board_lists) _hidden = *options.hidden_board_lists;
  if (options.week_excluded_lists) _week_excluded = *options.week_excluded_lists;
  _board_layout = prefs::board_layout(options.board_layout);
  _compact_header = options.compact_header;
  _card_density = prefs::card_density(options.card_density);
  _home_view = prefs::home_view(options.home_view);
  _search_shortcut = prefs::search_shortcut(options.search_shortcut);
  if (options.taken_keys) _taken_keys = *options.taken_keys;

  auto* outer = new QVBoxLayout(this);
  outer->setSizeConstraint(QLayout::SetMinimumSize);
  outer->setContentsMargins(20, 16, 20, 16);
  outer->setSpacing(14);

  _tabs = new QButtonGroup(this);
  _tabs->setExclusive(true);
  auto* tab_row = new QHBoxLayout();
  tab_row->setSpacing(4);
  _tab_bar = new QFrame();
  _tab_bar->setObjectName(QStringLiteral("settingsTabs"));
  auto* bar_layout = new QHBoxLayout(_tab_bar);
  bar_layout->setContentsMargins(3, 3, 3, 3);
  bar_layout->setSpacing(2);
  _tab_pill = new QFrame(_tab_bar);
  _tab_pill->setObjectName(QStringLiteral("settingsTabPill"));
  _tab_pill->hide();
  // Keeps the pill beneath its sibling tab buttons, so it doesn't cover their text.
  _tab_pill->lower();
  // The tabs are one Tab stop: the arrows, Home and End choose, ringed round the chosen tab.
  _tab_bar->setFocusPolicy(Qt::TabFocus);
  _tab_bar->setAccessibleName(QStringLiteral("Settings pages"));
  _tab_ring = new fields::SegmentRing(_tab_bar, _tab_pill,
                                      theme::push_button_corner(QStringLiteral("settingsTab")));
  _tab_bar->installEventFilter(this);
  tab_row->addStretch(1);
  tab_row->addWidget(_tab_bar);
  tab_row->addStretch(1);
  outer->addLayout(tab_row);

  // The page stack in the sheet from the start: each page then takes its style once as it joins,
  // where a stack joined afterwards made every widget below restyle again.
  _pages = new QStackedWidget(this);
  // The order of these calls is the order of the tabs and of the arrow keys' steps.
  _add_page(GENERAL, _build_general());
  _add_page(APPEARANCE, _build_appearance(options.show_stats_bar, options.tahoe_look.value_or(theme::tahoe()),
                                          options.dock_rings));
  _week_start = prefs::week_start(options.week_start);
  _add_page(LISTS, _build_lists(options));
  if (_cloud) _add_page(ACCOUNT, _build_account());
  for (const auto& [key, button] : _tab_buttons) bar_layout->addWidget(button);
  outer->addWidget(_pages, 1);

  auto* done_button = new QPushButton(QStringLiteral("Done"));
  done_button->setObjectName(QStringLiteral("primary"));
  guarded::guarded_connect(done_button, &QPushButton::clicked, this, [this] { accept(); });
  outer->addWidget(done_button, 0, Qt::AlignRight);

  _cool_timer = new QTimer(this);
  _cool_timer->setTimerType(Qt::PreciseTimer);  // a countdown of whole seconds
  _cool_timer->setInterval(1000);
  guarded::guarded_connect(_cool_timer, &QTimer::timeout, this, [this] { _refresh_cooldowns(); });
  _cool_timer->start();
  // Sets the button texts now; the timer's first tick comes a second later.
  _refresh_cooldowns();

  // The sheet is not visible yet, so this neither slides nor fades. The tab bar's Show and Resize
  // events place the pill again once the buttons have their real geometry.
  show_tab(GENERAL);
  _apply_chrome();
  _size_to_screen();
}

// ---- Tabs and size ------------------------------------------------------------------------

QScrollArea* SettingsDialog::_scroll_page(QWidget* page) {
  auto* scroll = new QScrollArea();
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // No stop of its own, where it would show nothing: Tab scrolls it to each control it reaches.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->viewport()->setAutoFillBackground(false);
  page->setAutoFillBackground(false);
  scroll->setWidget(page);
  return scroll;
}

// Takes a page that is already a scroll area as it is and wraps any other in one. The stack index
// is kept beside the key, so show_tab needs no fixed numbering when a page is absent.
void SettingsDialog::_add_page(const QString& key, QWidget* page) {
  auto* scroll = qobject_cast<QScrollArea*>(page);
  if (!scroll) scroll = _scroll_page(page);
  _page_index.emplace_back(key, _pages->addWidget(scroll));
  // QPushButton reads a single ampersand as a shortcut mark, so "Tasks & lists" is passed as
  // "Tasks && lists" to show one.
  auto* button = new QPushButton(tab_name(key).replace(QLatin1Char('&'), QStringLiteral("&&")));
  button->setObjectName(QStringLiteral("settingsTab"));
  button->setCheckable(true);
  // The tab bar holds the focus for all its buttons; a focusable button would add a second Tab
  // stop.
  button->setFocusPolicy(Qt::NoFocus);
  button->setCursor(Qt::PointingHandCursor);
  guarded::guarded_connect(button, &QPushButton::clicked, this, [this, key] { show_tab(key); });
  _tabs->addButton(button);
  _tab_buttons.emplace_back(key, button);
}

// A key without a page, such as the account key when there is no cloud, leaves the current tab as
// it is.
void SettingsDialog::show_tab(const QString& key) {
  const auto page = std::find_if(_page_index.begin(), _page_index.end(), [&](const auto& p) { return p.first == key; });
  if (page == _page_index.end()) return;
  // Must be read before the index is set, or the page would never count as changed.
  const bool changes = _pages->currentIndex() != page->second;
  _pages->setCurrentIndex(page->second);
  for (const auto& [k, button] : _tab_buttons) {
    // The button group is exclusive, so checking this one unchecks the previous one.
    if (k == key) button->setChecked(true);
  }
  const bool animate = changes && isVisible();
  _move_pill(animate);
  if (animate) anim::fade_in(_pages->currentWidget(), PAGE_FADE_MS);
}

QString SettingsDialog::current_tab() const {
  for (const auto& [key, index] : _page_index) {
    if (index == _pages->currentIndex()) return key;
  }
  return QString();
}

// Puts the pill behind the checked button, sliding only when asked to and when the pill already
// shows; otherwise it jumps there.
void SettingsDialog::_move_pill(bool animate) {
  QPushButton* checked = nullptr;
  for (const auto& [key, button] : _tab_buttons) {
    if (button->isChecked()) {
      checked = button;
      break;
    }
  }
  // A button this narrow has not been laid out, so its geometry is no target yet.
  if (!checked || checked->width() <= 1) return;
  const QRect target = checked->geometry();
  // Stopping also deletes the old slide, and the guarded pointer clears itself. It has to happen
  // first, or two animations would move the pill at once.
  if (_pill_anim) _pill_anim->stop();
  if (animate && _tab_pill->isVisible()) {
    auto* slide = new QPropertyAnimation(_tab_pill, "geometry", this);
    slide->setDuration(PILL_SLIDE_MS);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    // Starts from where the pill is now, so a tab chosen mid-slide carries on from there without a
    // jump.
    slide->setStartValue(_tab_pill->geometry());
    slide->setEndValue(target);
    _pill_anim = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
  } else {
    _tab_pill->setGeometry(target);
    _tab_pill->show();
  }
  _tab_ring->setGeometry(_tab_bar->rect());
  _tab_ring->raise();
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _tab_bar) {
    const auto at = std::find_if(_tab_buttons.begin(), _tab_buttons.end(), [](const auto& t) { return t.second->isChecked(); });
    // With no tab checked, the keys count from the first one.
    const int index = at == _tab_buttons.end() ? 0 : static_cast<int>(at - _tab_buttons.begin());
    bool taken = false;
    guarded::run([&] {
      taken = fields::take_segment_key(event, index, static_cast<int>(_tab_buttons.size()),
                                       [this](int to) { show_tab(_tab_buttons[static_cast<std::size_t>(to)].first); });
    });
    if (taken) return true;
    const auto type = event->type();
    if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::LayoutRequest) {
      // The filter runs before the bar handles the event itself, so the buttons may still have
      // their old places. Waiting for the next turn of the event loop lets the layout settle; with
      // the dialog as context, the call is dropped if the dialog goes first.
      QTimer::singleShot(0, this, [this] { guarded::run([this] { _move_pill(false); }); });
    }
  }
  return SettingsDialogBase::eventFilter(watched, event);
}

void SettingsDialog::_size_to_screen() {
  const QScreen* on = screen();
  resize(size_for_screen(on ? std::optional<int>(on->availableGeometry().height()) : std::nullopt, minimumHeight()));
}

// ---- Cooldowns, release notes, closing ------------------------------------------------------

void SettingsDialog::_refresh_cooldowns() {
  // Without an update feed there is no such button, but the sync button below still needs its
  // refresh.
  if (updates_button) {
    const int left = press_cooldown::cooldown_left(QStringLiteral("updates"));
    updates_button->setEnabled(left == 0);
    updates_button->setText(left > 0 ? QStringLiteral("Check again in %1s").arg(left)
                                     : QStringLiteral("Check for updates"));
  }
  _refresh_sync_cooldown();
}

void SettingsDialog::show_release_notes() {
  if (release_notes_runner()) release_notes_runner()(this);
}

// Accepting and rejecting both pass through here, so the account listener is let go of however the
// sheet is closed.
void SettingsDialog::done(int result) {
  QObject::disconnect(_account_listener);  // a connection already gone answers false: nothing to do
  SettingsDialogBase::done(result);
}

// ---- Look -----------------------------------------------------------------------------------

void SettingsDialog::_apply_chrome() {
  // The chrome's colours are rules of the application sheet, which the theme change has already
  // set; only the groups' look is the dialog's to tell, and only a group whose look changed
  // restyles.
  const QString look = theme::settings_group_look(theme::tahoe());
  for (QFrame* group : findChildren<QFrame*>(QStringLiteral("settingsGroup"))) {
    if (group->property("look").toString() == look) continue;
    // Qt does not reapply property-based style rules when a property changes, hence the unpolish
    // and polish that follow.
    group->setProperty("look", look);
    group->style()->unpolish(group);
    group->style()->polish(group);
    group->update();
  }
  for (SyncTag* tag : findChildren<SyncTag*>()) tag->restyle();
  for (ToggleSwitch* toggle : findChildren<ToggleSwitch*>()) toggle->update();
  for (const auto& [id, tile] : _theme_buttons) tile->update();
  for (list_row::ListRow* row : _list_rows) row->restyle();
}

void SettingsDialog::_pick_theme(const QString& theme_id) {
  _theme_id = theme_id;
  for (const auto& [id, tile] : _theme_buttons) tile->setChecked(id == theme_id);
  // Handlers connected directly have run by the time emit returns, so _apply_chrome reads the look
  // they leave in force.
  emit theme_changed(theme_id);
  _apply_chrome();
}

void SettingsDialog::refresh_look() {
  _apply_chrome();
  update();
}

}  // namespace settings_dialog
