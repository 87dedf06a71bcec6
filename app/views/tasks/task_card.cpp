#include "views/tasks/task_card.h"

#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "look/glass_paint.h"
#include "look/theme.h"
#include "rules/push_task.h"
#include "rules/timefmt.h"
#include "shell/guarded_connect.h"
#include "system/prefs.h"
#include "views/tasks/push_pill.h"
#include "views/tasks/task_card_asking.h"
#include "views/tasks/trash_button.h"
#include "widgets/check.h"
#include "widgets/key_focus.h"
#include "widgets/key_hand_back.h"
#include "widgets/plain.h"

namespace {

const QString MISSING_LIST_STRIPE = QStringLiteral("#4A9FFF");

// A width for a card asked before any layout gave it one.
constexpr int HINT_WIDTH = 300;

// The length chip as a label: it paints as the card paints its chips, in the chip's ink, which
// the card decides, whatever colour the application's style sheet gives labels; a roll over it
// reads the same ink from its palette.
class LengthLabel : public QLabel {
 public:
  LengthLabel(const QString& text, std::function<QColor()> ink, QWidget* parent)
      : QLabel(text, parent), ink_(std::move(ink)) {}
  void wear_ink() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ink_());
    setPalette(palette);
  }

 protected:
  bool event(QEvent* event) override {
    const bool done = QLabel::event(event);
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) wear_ink();
    return done;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Kept between paints: each frame of the card's hover repaints this label too.
    if (shown_.text() != text() || shown_.font() != font()) shown_ = PaintedText(text(), font(), false);
    shown_.paint(p, contentsRect(), ink_());
  }

 private:
  std::function<QColor()> ink_;
  PaintedText shown_;
};

}  // namespace

TaskCard::TaskCard(const models::Task& task, const std::optional<models::Genre>& genre, QWidget* parent,
                   const TaskCardOptions& options)
    : TaskCard(task, genre, parent, options,
               task_card::make_face(task, genre, options, [] { return prefs::current_push_days(); })) {}

TaskCard::TaskCard(const models::Task& task, const std::optional<models::Genre>& genre, QWidget* parent,
                   const TaskCardOptions& options, task_card::Face face)
    : Hovering<QFrame>(parent),
      task_(task),
      genre_(genre),
      show_genre_(options.show_genre),
      id_(QString::fromStdString(task.id)),
      density_(options.density.value_or(task_card::density())),
      face_(std::move(face)) {
  name_ = face_.name;
  if (options.accent) accent_ = face_.kind_color.isEmpty() ? MISSING_LIST_STRIPE : face_.kind_color;
  setObjectName(QStringLiteral("TaskCard"));
  // The same task's card built anew takes the keyboard this one had; a work session's stands
  // for its project too.
  QStringList names{id_};
  if (task.parent_id) names << QString::fromStdString(*task.parent_id);
  setProperty(key_hand_back::ITEM, names);
  setCursor(Qt::OpenHandCursor);
  setAttribute(Qt::WA_StyledBackground, false);
  setAttribute(Qt::WA_TranslucentBackground, true);
  setProperty(glass_paint::PANEL_PROPERTY, true);
  setProperty("completed", task_.completed ? QStringLiteral("true") : QStringLiteral("false"));
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Minimum);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);

  check_ = new CircleCheck(this);
  // The card wears the ring while the keyboard is on its tick.
  key_focus::wear_ring(this);
  check_->setProperty("done", task_.completed);
  check_->setChecked(task_.completed);
  // Connected only now: building a card reports no tick.
  connect(check_, &QAbstractButton::toggled, this, [this](bool on) { emit toggled(id_, on); });

  if (face_.push_days) push_button_ = _push_pill(*face_.push_days);

  if (options.length_label) {
    // A label of its own, so a preview can roll the length in place; the card paints the rest.
    const QString minutes = QString::fromStdString(timefmt::format_minutes_chip(task_.minutes));
    for (std::size_t i = 0; i < face_.chips.size(); ++i) {
      if (face_.chips[i].text.text() != minutes) continue;
      length_index_ = i;
      length_label_ = new LengthLabel(minutes, [this, i] { return chip_color(i); }, this);
      length_label_->setTextFormat(Qt::PlainText);
      length_label_->setFont(face_.chips[i].text.font());
      length_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      length_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
      break;
    }
  }

  if (face_.chevron) {
    chevron_ = new ChevronButton(options.sessions_open, this);
    chevron_->setAccessibleName(QStringLiteral("%1 work session%2")
                                    .arg(options.session_count)
                                    .arg(options.session_count == 1 ? QString() : QStringLiteral("s")));
    connect(chevron_, &QAbstractButton::clicked, this, [this] { emit toggle_sessions(id_); });
  }

  if (face_.trash) {
    delete_button_ = new TrashButton(this);
    delete_button_->setAccessibleName(QStringLiteral("Delete ") + QString::fromStdString(task_.title));
    connect(delete_button_, &QAbstractButton::clicked, this, [this] { emit delete_requested(id_); });
  }
  _describe();
}

void TaskCard::show_stored_tick() {
  const QSignalBlocker quiet(check_);
  check_->setChecked(task_.completed);
}

void TaskCard::_describe() {
  // A screen reader hears what a label per text would have said.
  setAccessibleName(face_.title.spoken());
  QStringList parts;
  for (const task_card::Chip& chip : face_.chips) parts << chip.text.text();
  if (face_.notes_visible) parts << face_.notes.spoken();
  setAccessibleDescription(parts.join(QStringLiteral(", ")));
}

const task_card::Geometry& TaskCard::parts() const {
  const int w = width() > 0 ? width() : HINT_WIDTH;
  if (!geometry_ || geometry_width_ != w) {
    geometry_ = task_card::lay_out(face_, density_, w);
    geometry_width_ = w;
  }
  return *geometry_;
}

int TaskCard::heightForWidth(int width) const { return task_card::lay_out(face_, density_, width).height; }

QSize TaskCard::sizeHint() const {
  const int w = width() > 0 ? width() : HINT_WIDTH;
  return {w, std::max(heightForWidth(w), density_.min_height)};
}

void TaskCard::resizeEvent(QResizeEvent* event) {
  Hovering<QFrame>::resizeEvent(event);
  _place_buttons();
}

void TaskCard::_place_buttons() {
  const task_card::Geometry& g = parts();
  check_->setGeometry(g.check);
  if (push_button_) push_button_->setGeometry(g.pill);
  if (length_label_) {
    length_label_->setGeometry(g.chips.at(length_index_));
    static_cast<LengthLabel*>(length_label_)->wear_ink();
  }
  if (chevron_) chevron_->setGeometry(g.chevron);
  if (delete_button_) delete_button_->setGeometry(g.trash);
}

QColor TaskCard::chip_color(std::size_t index) const {
  const theme::ColorVars& c = theme::colors();
  QColor ink = theme::qcolor(c.TEXT_MUTED);
  switch (face_.chips.at(index).ink) {
    case task_card::Ink::Danger:
      // Overdue keeps its red: where the glass is too light for it, the chip gets a fill.
      return theme::qcolor(c.DANGER);
    case task_card::Ink::Kind:
      ink = theme::qcolor(face_.kind_color.isEmpty() ? c.TODAY : face_.kind_color);
      // A list colour as text must read on the card; the stripe and the bar keep it as stored.
      if (!face_.kind_color.isEmpty() && !theme::tahoe())
        return controls::readable(ink, card_ground(), theme::qcolor(c.TEXT));
      break;
    case task_card::Ink::Muted: break;
  }
  return controls::glass_ink(ink, this);
}

std::optional<QColor> TaskCard::chip_fill(std::size_t index) const {
  if (!theme::tahoe() || face_.chips.at(index).ink != task_card::Ink::Danger) return std::nullopt;
  return glass_paint::chip_fill(theme::qcolor(theme::colors().DANGER), card_ground());
}

QColor TaskCard::notes_color() const { return controls::glass_ink(theme::qcolor(theme::colors().TEXT_MUTED), this); }

QColor TaskCard::card_ground() const {
  const theme::ThemeTokens& t = theme::current_tokens();
  // On glass: every panel under the text, this card's among them.
  if (theme::tahoe()) return glass_paint::glass_ground(t, controls::glass_depth(this));
  // The card's panel over the window's background, as the eye meets the text.
  const QColor bg(t.bg);
  const QColor panel = controls::_color(t.panel);
  const double a = panel.alphaF();
  auto over = [a](int top, int bottom) { return static_cast<int>(std::nearbyint(top * a + bottom * (1 - a))); };
  return QColor(over(panel.red(), bg.red()), over(panel.green(), bg.green()), over(panel.blue(), bg.blue()));
}

QColor TaskCard::title_color() const {
  const theme::ColorVars& c = theme::colors();
  return theme::qcolor(task_.completed ? c.TEXT_DIM : c.TEXT);
}

bool TaskCard::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // The title is painted, so the card answers for its area.
    if (const QString tip = tooltip_at(help->pos()); !tip.isEmpty()) {
      QToolTip::showText(help->globalPos(), tip, this, parts().title);
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  return Hovering<QFrame>::event(event);
}

QString TaskCard::tooltip_at(const QPoint& pos) const {
  return parts().title.contains(pos) ? plain::plain_tooltip(name_) : QString();
}

PushPill* TaskCard::_push_pill(int days) {
  auto* pill = new PushPill(days, this);
  pill->setAccessibleName(QStringLiteral("Push ") + name_ + QLatin1Char(' ') +
                          QString::fromStdString(prefs::push_label(days)));
  guarded::guarded_connect(pill, &QAbstractButton::clicked, this, [this] { request_push(); });
  return pill;
}

TaskCard::Asking TaskCard::asking() { return Asking{this, relay_, window(), task_, name_.toStdString(), id_}; }

bool TaskCard::request_push() { return ask_push(asking()); }

bool TaskCard::ask_push(const Asking& a) {
  // The length of this moment: the pill's label keeps the one read when the card was built.
  const int days = prefs::current_push_days();
  if (!push_task::confirm_push_task(a.window.data(), a.task, days, a.name)) return false;
  return deliver(a, Request::Reschedule, a.id);
}

bool TaskCard::deliver(const Asking& a, Request request, const QString& task_id) {
  if (TaskCard* card = a.card.data()) {
    switch (request) {
      case Request::Edit: emit card->edit_requested(task_id); break;
      case Request::Delete: emit card->delete_requested(task_id); break;
      case Request::Reschedule: emit card->reschedule_requested(task_id); break;
      case Request::PlanProject: emit card->plan_project_requested(task_id); break;
      case Request::Unproject: emit card->unproject_requested(task_id); break;
    }
    return true;
  }
  if (CardRelay* relay = a.relay.data()) {
    switch (request) {
      case Request::Edit: emit relay->edit_requested(task_id); break;
      case Request::Delete: emit relay->delete_requested(task_id); break;
      case Request::Reschedule: emit relay->reschedule_requested(task_id); break;
      case Request::PlanProject: emit relay->plan_project_requested(task_id); break;
      case Request::Unproject: emit relay->unproject_requested(task_id); break;
    }
    return true;
  }
  return false;
}

void TaskCard::length_text_changed() {
  if (!length_label_ || face_.chips.at(length_index_).text.text() == length_label_->text()) return;
  face_.chips[length_index_].text.set_text(length_label_->text());
  geometry_.reset();
  _describe();
  _place_buttons();
  updateGeometry();
  update();
}

void TaskCard::toggle_details() {
  if (!task_card::set_notes_open(face_, !expanded_)) return;
  expanded_ = !expanded_;
  geometry_.reset();
  _describe();
  _place_buttons();
  updateGeometry();
  update();
  emit height_changed();
}
