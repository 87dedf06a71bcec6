// The panel's construction, its screens, presenting with the card's arrival, and the keyboard.
#include "widgets/update/update_panel.h"

#include <QApplication>
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "look/anim.h"
#include "shell/guarded_connect.h"
#include "system/identity.h"
#include "updates/update_info.h"
#include "widgets/sheet_paint.h"
#include "widgets/sign_in/fade_text.h"
#include "widgets/update/update_panel_host.h"
#include "widgets/update/update_rings.h"

namespace update_panel {

namespace {

// The timer is shared by every copy of the returned function. The panel hands a copy to the rings,
// and both must count from the same start.
std::function<double()> monotonic_seconds() {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  return [timer] { return static_cast<double>(timer->nsecsElapsed()) / 1e9; };
}

// Hears the application's palette change, which the theme sends before anything repaints.
class PaletteWatch : public QObject {
 public:
  PaletteWatch(QObject* parent, std::function<void()> on_change) : QObject(parent), _on_change(std::move(on_change)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter sees events for other objects in the application too, hence the check on
    // `watched`. It returns false so that the event still reaches its receiver.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp) guarded::run(_on_change);
    return false;
  }

 private:
  std::function<void()> _on_change;
};

}  // namespace

// Handed to FadeText as the maker of its labels. Plain text keeps a message containing angle
// brackets from being read as markup.
QLabel* _status_label() {
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

// The gap is the label's own bottom margin rather than layout spacing, so it goes away when the
// label is hidden. CardGlow::clear_room subtracts the same margin to find where the text ends.
QLabel* UpdatePanel::_text_label(int gap) {
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignHCenter);
  label->setProperty("gap", gap);
  label->setContentsMargins(0, 0, 0, gap);
  return label;
}

UpdatePanel::UpdatePanel(QWidget* host, PanelOptions options)
    : QWidget(host), _reduce(anim::reduce_motion()), _clock_source(options.clock ? std::move(options.clock) : monotonic_seconds()) {
  setObjectName(QStringLiteral("updatePanel"));
  // The clock's first reading, taken before the timer can tick.
  _t0 = _clock_source();
  _clock = new QTimer(this);
  _clock->setInterval(16);
  guarded::guarded_connect(_clock, &QTimer::timeout, this, [this] { _tick(); });

  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(false);
  setAccessibleDescription(RUNNING_PREFIX + QString::fromUtf8(identity::VERSION.data(), static_cast<qsizetype>(identity::VERSION.size())));

  _card = new QFrame(this);
  _card->setObjectName(QStringLiteral("updateCard"));
  _card->setProperty("sheet", true);
  sheet::make_solid(_card, std::nullopt);
  _card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(_card);
  column->setContentsMargins(36, 30, 36, 26);
  // No general spacing: the distances come from the labels' margins and the two explicit 16 px
  // gaps around the rings.
  column->setSpacing(0);
  _eyebrow = _text_label(6);
  _heading = _text_label(8);
  _sub = _text_label(6);
  _lead = _text_label(6);
  _lead->setObjectName(QStringLiteral("updateLead"));
  for (QLabel* label : {_eyebrow, _heading, _sub, _lead}) column->addWidget(label);
  column->addSpacing(16);
  // The rings get the panel's own clock source, so their times and the panel's can be compared
  // directly.
  _progress = new update_parts::UpdateRings(update_parts::UpdateRings::DEFAULT_SIZE, _clock_source);
  column->addWidget(_progress, 0, Qt::AlignHCenter);
  column->addSpacing(16);
  _status = new login_parts::FadeText(&_status_label);
  column->addWidget(_status);
  _button_box = new QWidget;
  _button_box->setStyleSheet(QStringLiteral("background: transparent;"));
  _row = new QHBoxLayout(_button_box);
  _row->setContentsMargins(0, 22, 0, 0);
  _row->setSpacing(10);
  column->addWidget(_button_box);
  _button_box->hide();
  _sub->hide();
  _lead->hide();
  _status->hide();

  // Built after the card's other children because its constructor lowers it beneath those that
  // exist.
  _glow = new update_aura::CardGlow(_card, this);
  // After the rings' own frame handler: the rings advance first, then the light reads them.
  guarded::guarded_connect(_progress->frame_timer(), &QTimer::timeout, this, [this] { _on_rings_frame(); });

  // An explicit hide keeps the panel down when its host is shown, and lets the first _present
  // count as an arrival.
  hide();
  if (host) {
    host->installEventFilter(this);
    if (auto* stack = qobject_cast<QStackedWidget*>(host)) {
      // Slots run in the order they were connected, so _keep_on_top comes before _drop_under on a
      // page change.
      guarded::guarded_connect(stack, &QStackedWidget::currentChanged, this, [this] { _keep_on_top(); });
      guarded::guarded_connect(stack, &QStackedWidget::currentChanged, this, [this] { _drop_under(); });
    }
  }
  if (qApp) {
    guarded::guarded_connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget* old, QWidget* now) { _on_focus_changed(old, now); });
    _palette_watch = new PaletteWatch(this, [this] { _on_theme_changed(); });
    qApp->installEventFilter(_palette_watch);
  }
}

UpdatePanel::~UpdatePanel() {
  // The children go after this body: no focus change or palette event may reach a half-gone panel.
  if (qApp) {
    QObject::disconnect(qApp, nullptr, this, nullptr);
    // Deleting the watch also takes it off the application's list of event filters.
    delete _palette_watch;
  }
  if (QWidget* host = parentWidget()) host->removeEventFilter(this);
  // The rings and their timer outlive this body, so a tick must no longer reach the panel.
  QObject::disconnect(_progress->frame_timer(), nullptr, this, nullptr);
  _clock->stop();
}

// ---- Screens ----------------------------------------------------------------------------------

void UpdatePanel::_rest_rings() { _progress->rest(true); }
void UpdatePanel::_stall_rings() { _progress->stall(); }
// The percent choice is made before the spin begins, so its first frame already has it.
void UpdatePanel::_spin_rings(bool show_percent) {
  _progress->set_show_percent(show_percent);
  _progress->spin();
}

// Texts, rings and buttons are set first and _present comes last, so the card is placed around its
// final content and the keyboard goes to a button of the new row. The other screens keep this
// order.
void UpdatePanel::show_offer(const updates::UpdateInfo& info, bool can_install) {
  _critical = false;
  _fill(info);
  _heading->setText(TITLE_AVAILABLE);
  _say(OFFER_LINE);
  _rest_rings();
  _warm(1.0);
  _set_status(QString());
  _set_buttons(offer_row(can_install));
  _present(OFFER);
}

void UpdatePanel::show_progress(const updates::UpdateInfo& info, bool critical) {
  _critical = critical;
  _fill(info);
  _heading->setText(TITLE_UPDATING);
  // A critical update puts its message in the lead label; an ordinary one uses the sub label.
  _say(critical ? CRITICAL_MESSAGE : PROGRESS_LINE, critical);
  _spin_rings(true);
  _warm(1.0);
  // Set here so that set_progress may advance the status line; a step left over from an earlier
  // run could block it.
  _step = CONNECTING;
  _set_status(CONNECTING);
  _set_buttons(progress_row(critical));
  _present(PROGRESS);
}

void UpdatePanel::set_progress(double percent) {
  // NaN counts as nothing done; clamping before the cast keeps a huge value defined.
  const double whole = std::isnan(percent) ? 0.0 : std::trunc(std::clamp(percent, 0.0, 100.0));
  const int p = static_cast<int>(whole);
  _progress->setValue(p);
  _wake_clock();
  // 0 names no step and leaves the line alone, 1 to 98 is downloading, 99 verifying and 100
  // verified. Truncation matters: 99.9 is still 99, so the line does not claim completion early.
  const QString step = p == 100 ? VERIFIED : p == 99 ? VERIFYING : p >= 1 ? DOWNLOADING : QString();
  // Returning on an unchanged step keeps each new percent from restarting the text's fade.
  if (step.isEmpty() || step == _step) return;
  // Progress replaces only an empty line or one of its own earlier steps. Text from set_status
  // stays, and so does the verified line if a lower percent arrives afterwards; the rings still
  // take the new value.
  if (!(_step.isEmpty() || _step == CONNECTING || _step == DOWNLOADING || _step == VERIFYING)) return;
  _step = step;
  _set_status(step);
}

void UpdatePanel::set_status(const QString& text, bool fade) {
  // Remembering the text is what stops set_progress from overwriting it. An empty text lets the
  // steps take over again.
  _step = text;
  _set_status(text, fade);
}

void UpdatePanel::show_failure(const updates::UpdateInfo& info, const QString& message, bool critical) {
  _critical = critical;
  _fill(info);
  _heading->setText(TITLE_FAILED);
  // Without a critical message the empty text hides both the sub and the lead label.
  _say(critical ? CRITICAL_MESSAGE : QString(), critical);
  _stall_rings();
  _warm(0.0);
  set_status(message + INSTALLER_HINT);
  _set_buttons(failure_row(critical));
  _present(FAILED);
}

void UpdatePanel::show_blocked(const updates::UpdateInfo& info) {
  _critical = true;
  _fill(info);
  _heading->setText(TITLE_UPDATING);
  _say(CRITICAL_MESSAGE, true);
  _rest_rings();
  // Partly cooled: between the muted light of a failure at 0 and the full ring colours at 1.
  _warm(0.55);
  set_status(BLOCKED_STATUS);
  _set_buttons(blocked_row());
  _present(BLOCKED);
}

void UpdatePanel::show_store(const QString& screen, const QString& version) {
  const StoreScreen& entry = store_entry(screen);  // throws before anything changes
  _critical = entry.critical;
  _store_screen = screen;
  // Stored directly instead of through _fill, which would clear the store screen set just above.
  _version = version;
  _restyle();
  // Without a version the eyebrow is the product name alone, with no trailing space.
  _eyebrow->setText(version.isEmpty() ? PRODUCT : PRODUCT + QLatin1Char(' ') + version);
  _heading->setText(entry.heading);
  _say(entry.sub, is_store_critical(screen));
  const bool failed = screen == QLatin1String("failed") || screen == QLatin1String("critical_failed");
  // Only these two screens spin, and `installing` does so without a percent. Both failed screens
  // stall the rings; the remaining ones rest them.
  if (screen == QLatin1String("installing")) _spin_rings(false);
  else if (screen == QLatin1String("critical")) _spin_rings(true);
  else if (failed) _stall_rings();
  else _rest_rings();
  _warm(failed ? 0.0 : 1.0);
  set_status(entry.status);
  _set_buttons(entry.buttons);
  _present(STORE);
}

void UpdatePanel::close_panel() {
  _mode.clear();
  _store_screen.clear();
  _step.clear();
  _critical = false;
  QWidget* focus = QApplication::focusWidget();
  // Read before hide(), which moves the focus away from a hidden widget; afterwards it could not
  // be told whether the panel had held the keyboard.
  const bool had_keyboard = isVisible() && focus && (focus == this || isAncestorOf(focus));
  // A running arrival is stopped so that it does not go on moving a closed card.
  if (_arrival) _arrival->stop();
  hide();
  _intro_at.reset();
  _success_at.reset();
  // Comes last, when the panel is hidden and its mode cleared, so the focus change is not pulled
  // back by _on_focus_changed.
  if (had_keyboard) _give_focus_back();
}

// Null for an unknown key, and also for a button that has since been deleted, because the row
// holds guarded pointers.
QPushButton* UpdatePanel::button(const QString& key) const {
  for (const auto& [k, b] : _buttons)
    if (k == key) return b.data();
  return nullptr;
}

QStringList UpdatePanel::button_keys() const {
  QStringList keys;
  for (const auto& entry : _buttons) keys.append(entry.first);
  return keys;
}

// The order matches the card's column from top to bottom, as GlowHost promises.
std::array<const QLabel*, 4> UpdatePanel::labels() const { return {_eyebrow, _heading, _sub, _lead}; }
const QWidget* UpdatePanel::status() const { return _status; }
const QWidget* UpdatePanel::rings() const { return _progress; }

// ---- Presenting ------------------------------------------------------------------------------

void UpdatePanel::_fill(const updates::UpdateInfo& info) {
  // Used by the screens that carry an UpdateInfo. It clears the store screen, so the name of an
  // earlier one does not linger.
  _version = QString::fromStdString(info.version());
  _store_screen.clear();
  _restyle();
  _eyebrow->setText(PRODUCT + QLatin1Char(' ') + _version);
}

void UpdatePanel::_say(const QString& text, bool lead) {
  // Exactly one of the two labels can carry text. The other is emptied and hidden, so it takes no
  // room and the glow does not treat it as text to avoid.
  QLabel* on = lead ? _lead : _sub;
  QLabel* off = lead ? _sub : _lead;
  off->clear();
  off->hide();
  on->setText(text);
  on->setVisible(!text.isEmpty());
}

void UpdatePanel::_set_status(const QString& text, bool fade) {
  _status->setText(text, {.delay = 0, .rise = 4, .fade = fade});
  _status->setVisible(!text.isEmpty());
  // A hidden panel needs no placing now, because _present places it before showing it.
  if (!isVisible()) return;
  // Placed at once for the new text and, when it fades, again 40 ms after the fade's length. The
  // timer is tied to the panel, so it lapses if the panel is destroyed first.
  _place_card();
  if (fade)
    QTimer::singleShot(login_parts::FadeText::FADE_MS + 40, this, [this] { guarded::run([this] { _refit(); }); });
}

void UpdatePanel::_refit() {
  // The panel may have been closed while the timer was waiting.
  if (isVisible()) _place_card();
}

void UpdatePanel::_set_buttons(const ButtonRow& spec) {
  // Never deleted here: the row is rebuilt from inside a click of one of its own buttons.
  while (QLayoutItem* item = _row->takeAt(0)) {
    // A stretch has no widget, only its layout item. takeAt hands that item over, so it is deleted
    // here, while the button itself waits for the event loop.
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    delete item;
  }
  _buttons.clear();
  for (const RowEntry& entry : spec) {
    // An entry that is not a button stands for a stretch that pushes its neighbours apart.
    const auto* b = std::get_if<ButtonEntry>(&entry);
    if (!b) {
      _row->addStretch(1);
      continue;
    }
    auto* push = new QPushButton(b->label);
    push->setMinimumHeight(38);
    push->setCursor(Qt::PointingHandCursor);
    if (b->primary) {
      // _focus_target finds the preferred button by this object name, so renaming it would also
      // change where the keyboard goes.
      push->setObjectName(QStringLiteral("primary"));
      push->setDefault(true);
    }
    // Styled before it joins the card, so it is polished once.
    push->setStyleSheet(_button_sheet(b->primary));
    // The handler may rebuild the row: nothing is touched after the signal.
    guarded::guarded_connect(push, &QPushButton::clicked, this, [this, key = b->key] { emit action(key); });
    _row->addWidget(push);
    push->show();  // at once, not on the layout's queued show: the keyboard goes to it next
    _buttons.emplace_back(b->key, push);
  }
  // Hiding the whole box also removes its 22 px top margin from a card without buttons.
  _button_box->setVisible(!_buttons.empty());
  _restyle_buttons();
}

void UpdatePanel::_present(const QString& mode) {
  // Read before show(). Changing screens while the panel is up swaps the content without replaying
  // the arrival or the intro.
  const bool arriving = isHidden();
  _mode = mode;
  // Placed before it is shown, so the first visible frame has the right geometry.
  _place();
  show();
  raise();
  if (arriving) {
    _play_arrival();
    _start_intro();
  }
  _wake_clock();
  // Has to follow show(), since hold_focus does nothing while the panel is hidden.
  hold_focus();
  update();
}

void UpdatePanel::_play_arrival() {
  if (_arrival) _arrival->stop();
  // Applied at once: the value is still 1 from the last arrival, and one frame would show the card
  // already landed.
  _on_arrive(0.0);
  const int ms = _reduce ? ARRIVAL_REDUCED_MS : ARRIVAL_MS;
  _arrival = anim::animate_variant(0.0, 1.0, ms, [this](double v) { guarded::run([&] { _on_arrive(v); }); },
                                   {.parent = this,
                                    .previous = _arrival.data(),
                                    .easing = QEasingCurve::Linear,
                                    .on_finished = [this] { guarded::run([this] { _arrived(); }); }});
}

void UpdatePanel::_on_arrive(double value) {
  _arrive = value;
  _place_card();
  update();
}

void UpdatePanel::_arrived() {
  if (QVariantAnimation* running = _arrival.data()) {
    _arrival.clear();
    // This runs from the animation's own finished handler, so the object is released later instead
    // of being deleted under its caller. The pointer is cleared first so that nothing stops or
    // reuses it.
    running->deleteLater();
  }
  // Set exactly, so a test for a finished arrival does not depend on the last animation step.
  _arrive = 1.0;
  _place_card();
  update();
}

// ---- The keyboard ----------------------------------------------------------------------------

QWidget* UpdatePanel::_focus_target() const {
  // The primary button wins, then the first one still alive in row order. With no buttons the
  // panel takes the keyboard itself, which its strong focus policy allows.
  for (const auto& entry : _buttons)
    if (entry.second && entry.second->objectName() == QLatin1String("primary")) return entry.second;
  for (const auto& entry : _buttons)
    if (entry.second) return entry.second;
  return const_cast<UpdatePanel*>(this);
}

void UpdatePanel::hold_focus() {
  if (!isVisible()) return;
  QWidget* target = _focus_target();
  // Skipped when the target already has the focus, which avoids needless focus changes.
  if (QApplication::focusWidget() != target) target->setFocus(Qt::OtherFocusReason);
}

void UpdatePanel::_on_focus_changed(QWidget*, QWidget* now) {
  const QPointer<QWidget> held(now);
  // A null `now` means that no widget in the application has the focus, for example after
  // switching to another program; nothing is pulled back then.
  if (!isVisible() || !held) return;
  if (held == this || isAncestorOf(held)) return;
  // A sheet or another window keeps the keyboard; the window under the panel does not.
  if (held->window() != window()) return;
  // Deferred to the event loop so that the focus change in progress finishes first. hold_focus
  // checks visibility again, in case the panel closes in between.
  QTimer::singleShot(0, this, [this] { guarded::run([this] { hold_focus(); }); });
}

void UpdatePanel::_give_focus_back() {
  QWidget* host = parentWidget();
  if (!host) return;
  QWidget* page = host;
  // For a stack the focus goes to its current page, since the stack itself is only a container; an
  // empty stack falls back to itself.
  if (auto* stack = qobject_cast<QStackedWidget*>(host))
    if (QWidget* current = stack->currentWidget()) page = current;
  // A page that knows its main control chooses it; others simply receive the focus.
  if (auto* primary = dynamic_cast<PrimaryFocusPage*>(page)) primary->focus_primary();
  else page->setFocus(Qt::OtherFocusReason);
}

}  // namespace update_panel
