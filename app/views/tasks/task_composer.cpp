// The composer's build, geometry and morph: the sheet and its rows, the height rule, opening
// and closing, and the pointer and keys that drive them.
#include "views/tasks/task_composer.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "cloud/limits.h"
#include "look/anim.h"
#include "rules/code_point_limit.h"
#include "shell/guarded_connect.h"
#include "views/tasks/close_hint.h"
#include "views/tasks/composer_chips.h"
#include "views/tasks/composer_scope.h"
#include "widgets/check.h"
#include "widgets/controls.h"

using guarded::guarded_connect;

namespace {

// A field whose own undo steps end where the composer empties it: Undo or Redo with nothing of
// its own left to do goes on to the window, which undoes the task just added.
class BareLine : public QLineEdit {
 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if ((key->matches(QKeySequence::Undo) && !isUndoAvailable()) ||
          (key->matches(QKeySequence::Redo) && !isRedoAvailable())) {
        event->ignore();
        return true;
      }
    }
    return QLineEdit::event(event);
  }
};

// A text box limited in code points; the UTF-16 maximum only has to leave the validator room.
QLineEdit* bare_line(const QString& placeholder, int limit) {
  auto* line = new BareLine;
  line->setObjectName(QStringLiteral("bare"));
  line->setPlaceholderText(placeholder);
  line->setMaxLength(2 * limit);
  line->setValidator(new code_points::LimitValidator(limit, line));
  return line;
}

// Whole pixels, an exact half to the even neighbour.
int height_at(int sheet_height, double progress) {
  const double h = TaskComposer::PILL_HEIGHT + (sheet_height - TaskComposer::PILL_HEIGHT) * progress;
  return static_cast<int>(std::nearbyint(h));
}

}  // namespace

TaskComposer::TaskComposer(QWidget* parent) : views::TaskComposerBase(parent) {
  setObjectName(QStringLiteral("Composer"));
  setAttribute(Qt::WA_StyledBackground, false);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);

  minutes_ = composer::default_minutes_source();
  setFixedHeight(PILL_HEIGHT);
}

void TaskComposer::_ensure_sheet() {
  if (sheet_) return;
  sheet_ = new QWidget(this);
  sheet_->setObjectName(QStringLiteral("ComposerSheet"));
  sheet_->setAttribute(Qt::WA_TranslucentBackground);
  sheet_fx_ = new QGraphicsOpacityEffect(sheet_);
  sheet_fx_->setOpacity(0.0);
  sheet_fx_->setEnabled(false);
  sheet_->setGraphicsEffect(sheet_fx_);

  _build_sheet();

  close_hint_ = new CloseHint(sheet_);
  guarded_connect(close_hint_, &QAbstractButton::clicked, this, [this] { collapse(); });

  // Built later than the window around it: its stops stand at the composer's own place on
  // the window's Tab road.
  QWidget* after = this;
  for (QWidget* stop : std::initializer_list<QWidget*>{title_, details_, soon_btn_, cal_btn_, minutes_btn_, list_btn_,
                                                       project_btn_, close_hint_}) {
    QWidget::setTabOrder(after, stop);
    after = stop;
  }

  sheet_->hide();
  _place_sheet();
  _refresh_chips();
}

ChipButton* TaskComposer::_chip(const QString& text) { return new ChipButton(text); }

void TaskComposer::_build_sheet() {
  auto* box = new QVBoxLayout(sheet_);
  box->setContentsMargins(14, 12, 14, 12);
  box->setSpacing(8);

  auto* title_row = new QHBoxLayout;
  title_row->setSpacing(10);
  auto* tick = new CircleCheck;
  tick->setEnabled(false);
  title_row->addWidget(tick, 0, Qt::AlignTop);

  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  title_ = bare_line(QStringLiteral("Title"), cloud::limits::TITLE);
  column->addWidget(title_);
  auto* notes_row = new QHBoxLayout;
  notes_row->setSpacing(8);
  notes_row->addWidget(new LinesIcon);
  details_ = bare_line(QStringLiteral("Details"), cloud::limits::DESCRIPTION);
  notes_row->addWidget(details_, 1);
  column->addLayout(notes_row);
  title_row->addLayout(column, 1);
  title_row->addSpacing(CloseHint::SIZE);  // where the close hint's resting cross sits
  box->addLayout(title_row);

  // A press on a chip (chips take no click focus) or on the form's bare surface leaves the
  // keyboard in the title; else it passes up to the first ancestor that takes it, the board.
  sheet_->setFocusPolicy(Qt::ClickFocus);
  sheet_->setFocusProxy(title_);

  guarded_connect(title_, &QLineEdit::returnPressed, this, [this] { _submit(); });
  guarded_connect(details_, &QLineEdit::returnPressed, this, [this] { _submit(); });

  soon_btn_ = new TodayChip;
  guarded_connect(soon_btn_, &TodayChip::picked, this, [this](int days) { _set_relative(days); });
  cal_btn_ = _chip(QStringLiteral("Date"));
  cal_btn_->setAccessibleName(QStringLiteral("Pick a date and time"));
  guarded_connect(cal_btn_, &QAbstractButton::clicked, this, [this] { _pick_datetime(); });
  minutes_btn_ = _chip(_minutes_label(minutes_));
  minutes_btn_->setAccessibleName(QStringLiteral("Effort"));
  guarded_connect(minutes_btn_, &QAbstractButton::clicked, this, [this] { _pick_minutes(); });
  // Not checkable: a click only opens the menu, so the chip's look never flips.
  list_btn_ = _chip(QStringLiteral("List"));
  list_btn_->setCheckable(false);
  guarded_connect(list_btn_, &QAbstractButton::clicked, this, [this] { _pick_list(); });
  project_btn_ = _chip(QStringLiteral("Project"));
  project_btn_->setAccessibleName(QStringLiteral("Split this into daily work days"));
  guarded_connect(project_btn_, &QAbstractButton::clicked, this, [this] { _toggle_project(); });

  auto* chips = new FlowLayout(nullptr, 6, 6);
  for (QWidget* chip : std::initializer_list<QWidget*>{soon_btn_, cal_btn_, minutes_btn_, list_btn_, project_btn_})
    chips->addWidget(chip);
  box->addLayout(chips);
}

QWidget* TaskComposer::cal_btn() {
  _ensure_sheet();
  return cal_btn_;
}

// ---- Geometry -------------------------------------------------------------------------------

int TaskComposer::_sheet_height() {
  _ensure_sheet();
  QLayout* layout = sheet_->layout();
  if (!layout) return MIN_SHEET_HEIGHT;
  layout->activate();
  return std::max(MIN_SHEET_HEIGHT, layout->totalHeightForWidth(std::max(width(), MEASURE_WIDTH)));
}

QSize TaskComposer::sizeHint() const { return QSize(240, height()); }

void TaskComposer::resizeEvent(QResizeEvent* event) {
  views::TaskComposerBase::resizeEvent(event);
  if (!sheet_) return;
  const int h = _place_sheet();
  // Only a width change refits: the morph's own height steps come back here too.
  if (progress_ > 0.001 && event->size().width() != event->oldSize().width()) {
    const int target = height_at(h, progress_);
    if (target != height()) setFixedHeight(target);
  }
}

int TaskComposer::_place_sheet() {
  const int h = _sheet_height();
  sheet_->setGeometry(0, 0, width(), h);
  close_hint_->move(width() - close_hint_->width() - 12, 12);
  close_hint_->raise();
  return h;
}

void TaskComposer::apply_theme() {
  _refresh_chips();
  update();
}

// ---- Morph ----------------------------------------------------------------------------------

void TaskComposer::_apply_progress(double value) {
  const double p = std::clamp(value, 0.0, 1.0);
  if (p <= 0.001 && !sheet_) {
    progress_ = p;
    return;  // a form never built has nothing to hide
  }
  progress_ = p;
  setFixedHeight(height_at(_sheet_height(), p));
  const double reveal = std::clamp((p - 0.12) / 0.55, 0.0, 1.0);
  if (p <= 0.001) {
    sheet_->hide();
    sheet_fx_->setEnabled(false);
  } else {
    if (sheet_->isHidden()) sheet_->show();
    // Compared on p as well: at the boundary the quotient rounds just under 0.999.
    if (reveal >= 0.999 || p >= SHEET_OPAQUE) {
      sheet_fx_->setEnabled(false);  // drawn directly, fully opaque
    } else {
      sheet_fx_->setEnabled(true);
      sheet_fx_->setOpacity(reveal);
    }
  }
  setCursor(p > 0.5 ? Qt::ArrowCursor : Qt::PointingHandCursor);
  update();
}

void TaskComposer::_glide(double target, int duration, QEasingCurve::Type easing) {
  anim::VariantOptions options;
  options.parent = this;
  options.previous = progress_anim_.data();
  options.easing = easing;
  progress_anim_ = anim::animate_variant(
      progress_, target, duration, [this](double v) { _apply_progress(v); }, options);
}

void TaskComposer::expand() {
  _ensure_sheet();
  // Asked for again from outside the open form too: Escape goes back to where that was.
  if (QWidget* focus = QApplication::focusWidget(); !_in_form(focus)) opener_ = key_focus::Opener(focus);
  if (expanded_) {
    title_->setFocus();
    return;
  }
  expanded_ = true;
  if (tab_stop_) setFocusPolicy(Qt::NoFocus);
  if (title_->text().isEmpty()) {
    minutes_ = composer::default_minutes_source();
    _refresh_chips();
  }
  emit expanded();
  _apply_progress(std::max(progress_, 0.001));
  // Opened on a scrolled board or page: the whole form in view as it grows.
  const int growth = std::max(0, _sheet_height() - height()) + 24;
  for (QWidget* w = parentWidget(); w && !w->isWindow(); w = w->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() && area->widget()->isAncestorOf(this))
      area->ensureWidgetVisible(this, 24, growth);
  title_->setFocus();
  _glide(1.0, OPEN_MS, QEasingCurve::OutCubic);
}

void TaskComposer::collapse() {
  if (!expanded_) return;
  expanded_ = false;
  _empty_fields();
  due_.reset();
  minutes_ = composer::default_minutes_source();
  as_project_ = false;
  _refresh_chips();
  if (tab_stop_) setFocusPolicy(Qt::TabFocus);
  _give_keyboard_back();
  _glide(0.0, CLOSE_MS, QEasingCurve::InOutCubic);
}

bool TaskComposer::_in_form(const QWidget* widget) const {
  // The closed capsule itself, a stop of its own, is where the keyboard was, not the form.
  return widget && widget != this && isAncestorOf(widget);
}

void TaskComposer::_give_keyboard_back() {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !isAncestorOf(focus)) return;
  if (_in_form(opener_.widget())) opener_ = key_focus::Opener(nullptr);
  if (!opener_.give_back()) focus->clearFocus();
}

// ---- Tab road -------------------------------------------------------------------------------

void TaskComposer::focusInEvent(QFocusEvent* event) {
  views::TaskComposerBase::focusInEvent(event);
  const bool tab = event->reason() == Qt::TabFocusReason, backtab = event->reason() == Qt::BacktabFocusReason;
  if (!expanded_ || (!tab && !backtab)) return;
  guarded::run([&] {
    if (!(tab && focus_end(true))) key_focus::tab_on_from(this, tab);
  });
}

std::vector<QWidget*> TaskComposer::_stops() const {
  std::vector<QWidget*> stops;
  if (!sheet_ || !expanded_) return stops;
  for (QWidget* w : std::initializer_list<QWidget*>{title_, details_, soon_btn_, cal_btn_, minutes_btn_, list_btn_,
                                                    project_btn_, close_hint_})
    if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) stops.push_back(w);
  return stops;
}

bool TaskComposer::focus_end(bool first) {
  const std::vector<QWidget*> stops = _stops();
  if (stops.empty()) return false;
  (first ? stops.front() : stops.back())->setFocus(first ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

bool TaskComposer::focusNextPrevChild(bool next) {
  const std::vector<QWidget*> stops = _stops();
  const auto at = std::find(stops.begin(), stops.end(), QApplication::focusWidget());
  if (at != stops.end()) {
    if (next && at + 1 != stops.end()) {
      at[1]->setFocus(Qt::TabFocusReason);
      return true;
    }
    if (!next && at != stops.begin()) {
      at[-1]->setFocus(Qt::BacktabFocusReason);
      return true;
    }
  }
  return views::TaskComposerBase::focusNextPrevChild(next);
}

// ---- Pointer and keys -----------------------------------------------------------------------

void TaskComposer::mousePressEvent(QMouseEvent* event) {
  if (!expanded_ && event->button() == Qt::LeftButton) {
    // Opening reads the default effort from the preferences, which can fail.
    guarded::run([this] { expand(); });
    event->accept();
    return;
  }
  views::TaskComposerBase::mousePressEvent(event);
}

void TaskComposer::take_tab_stop() {
  tab_stop_ = true;
  if (!expanded_) setFocusPolicy(Qt::TabFocus);
  key_focus::wear_ring(this);
}

void TaskComposer::keyPressEvent(QKeyEvent* event) {
  if (expanded_ && event->key() == Qt::Key_Escape) {
    guarded::run([this] { collapse(); });
    event->accept();
    return;
  }
  const int key = event->key();
  if (!expanded_ && hasFocus() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
    guarded::run([this] { expand(); });
    event->accept();
    return;
  }
  views::TaskComposerBase::keyPressEvent(event);
}
