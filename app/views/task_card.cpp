/*
 * Builds one task's card in the constructor from copies of the task and its list, and turns ticks,
 * clicks and questions into signals that carry the task's id. The card changes no task itself.
 * Options decide which chips, buttons and progress bar appear, while the density sets margins and
 * least height. A push first gathers an Asking, then confirms, then delivers, and those last two
 * steps work from the Asking alone, so they can finish after the card is gone.
 */
#include "views/task_card.h"

#include <QBoxLayout>
#include <QColor>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <tuple>

#include "look/theme.h"
#include "rules/push_task.h"
#include "rules/timefmt.h"
#include "shell/guarded_connect.h"
#include "shell/prefs.h"
#include "views/task_card_asking.h"
#include "views/trash_button.h"
#include "widgets/check.h"
#include "widgets/plain.h"

namespace {

// The accent stripe's colour when the task has no list or the list's colour cannot be read.
const QString MISSING_LIST_STRIPE = QStringLiteral("#4A9FFF");

// A stored list colour as a style-sheet colour; empty when it does not read as one, so the
// text never enters a style sheet as written.
QString list_color(const std::optional<models::Genre>& genre) {
  if (!genre) return QString();
  const QColor c(QString::fromStdString(genre->color));
  // name() writes the colour in one form, so a stored "red" comes out as "#ff0000".
  return c.isValid() ? c.name() : QString();
}

QString chip_minutes(std::int64_t minutes) { return QString::fromStdString(timefmt::format_minutes_chip(minutes)); }

}  // namespace

TaskCard::TaskCard(const models::Task& task, const std::optional<models::Genre>& genre, QWidget* parent,
                   const TaskCardOptions& options)
    : Hovering<QFrame>(parent),
      task_(task),
      genre_(genre),
      show_genre_(options.show_genre),
      id_(QString::fromStdString(task.id)),
      density_(task_card::density()) {
  const theme::ColorVars& colors = theme::colors();
  const QString listed = list_color(genre_);
  if (options.accent) accent_ = listed.isEmpty() ? MISSING_LIST_STRIPE : listed;
  setObjectName(QStringLiteral("TaskCard"));
  setCursor(Qt::OpenHandCursor);
  setAttribute(Qt::WA_StyledBackground, false);
  setAttribute(Qt::WA_TranslucentBackground, true);
  setProperty("completed", task_.completed ? QStringLiteral("true") : QStringLiteral("false"));
  // Ignored lets the layout set the width whatever the hint says, so a long title cannot force the
  // card wider.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);

  // Each layout joins its parent as soon as it exists, so a chip whose text fails to read leaves
  // nothing unowned behind.
  auto* outer = new QHBoxLayout(this);
  // The left margin clears the accent stripe by 10 pixels. The cast drops any fraction before the
  // addition, so a stripe of 3.5 gives 13.
  outer->setContentsMargins(static_cast<int>(density_.accent) + 10, density_.v_pad, density_.right_pad, density_.v_pad);
  outer->setSpacing(0);
  auto* left = new QVBoxLayout;
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(density_.spacing);
  outer->addLayout(left, 1);
  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  left->addLayout(top);

  check_ = new CircleCheck(this);
  check_->setProperty("done", task_.completed);
  check_->setChecked(task_.completed);
  // Connected only now: building a card reports no tick.
  connect(check_, &QAbstractButton::toggled, this, [this](bool on) { emit toggled(id_, on); });
  top->addWidget(check_, 0, Qt::AlignTop);

  auto* text = new QVBoxLayout;
  top->addLayout(text, 1);
  text->setSpacing(2);
  // A heading replaces the task's title on the card and in the push question; an empty heading
  // counts as none. It must be set before _push_pill() runs, which reads it for the accessible
  // name.
  name_ = options.heading && !options.heading->isEmpty() ? *options.heading : QString::fromStdString(task_.title);
  title_ = new QLabel(this);
  // Titles are typed by people, so anything that looks like markup is shown as written.
  title_->setTextFormat(Qt::PlainText);
  title_->setText(task_card::soft_wrap(name_));
  QFont title_font = title_->font();
  title_font.setPixelSize(14);
  title_font.setWeight(QFont::DemiBold);
  title_->setFont(title_font);
  title_->setWordWrap(true);
  title_->setMinimumWidth(80);
  title_->setAutoFillBackground(false);
  title_->setAttribute(Qt::WA_TranslucentBackground, true);
  title_->setTextInteractionFlags(Qt::NoTextInteraction);
  // Mouse events pass through the label to the card, so pressing on the title acts like pressing
  // on the card itself.
  title_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  // A policy set after setWordWrap drops the label's height-for-width: the card would take the
  // label's guessed wrap height, not its height at the width it gets.
  QSizePolicy title_policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  title_policy.setHeightForWidth(true);
  title_->setSizePolicy(title_policy);
  title_->setToolTip(plain::plain_tooltip(name_));
  title_->setStyleSheet(
      task_.completed
          ? QStringLiteral("color: %1; text-decoration: line-through; background: transparent;").arg(colors.TEXT_DIM)
          : QStringLiteral("color: %1; background: transparent;").arg(colors.TEXT));
  text->addWidget(title_);

  auto* meta = new FlowLayout(nullptr, 10, 2);
  meta->setContentsMargins(0, density_.meta_top, 0, 0);
  text->addLayout(meta);
  const bool overdue = task_.due_at && timefmt::is_overdue(task_.due_at, std::nullopt, task_.completed);
  // Used by the badge, Project and list chips; without a readable list colour they take the
  // theme's TODAY colour.
  const QString kind_color = genre_ && !listed.isEmpty() ? listed : colors.TODAY;
  // The chips get the card as parent and are also kept in `chips_`, in the order they are shown.
  auto chip = [&](const QString& words, const QString& color = QString(), bool danger = false) {
    QLabel* label = _meta(words, color, danger, this);
    chips_.push_back(label);
    meta->addWidget(label);
  };
  // A badge wins over the project form: a project given a badge shows the badge and its length,
  // with no percentage chip.
  if (options.badge && !options.badge->isEmpty()) {
    chip(*options.badge, kind_color);
    chip(chip_minutes(task_.minutes));
  } else if (task_.is_project) {
    chip(QStringLiteral("Project"), kind_color);
    // At 40 percent with 90 minutes remaining, the chip reads "40% · ", the 90 minutes as
    // formatted by chip_minutes(), then " left". A missing remainder counts as 0, and a project
    // without a percentage shows its own length.
    if (options.project_percent)
      chip(QStringLiteral("%1% \u00B7 %2 left")
               .arg(*options.project_percent)
               .arg(chip_minutes(options.project_remaining.value_or(0))));
    else chip(chip_minutes(task_.minutes));
  } else {
    chip(chip_minutes(task_.minutes));
  }
  if (task_.due_at) chip(QString::fromStdString(timefmt::format_due(task_.due_at)), QString(), overdue);
  if (show_genre_ && genre_) chip(QString::fromStdString(genre_->name), kind_color);
  // One strike shows a muted "1×"; from two on the chip turns to the danger colour.
  if (task_.strikes != 0) chip(QString::number(task_.strikes) + QChar(0x00D7), QString(), task_.strikes > 1);
  if (overdue && !task_.completed) {
    // The pill's length comes from the options when given, otherwise from the preferences. It only
    // labels the pill, since ask_push() reads the preference again.
    push_button_ = _push_pill(options.push_days ? *options.push_days : prefs::current_push_days());
    meta->addWidget(push_button_);
  }

  // The same percentage feeds the chip and the bar. A badge suppresses that chip but not the bar.
  if (task_.is_project && options.project_percent) {
    bar_ = new ProgressBar(genre_ && !listed.isEmpty() ? listed : QString(), this);
    bar_->set_value(*options.project_percent);
    text->addSpacing(2);
    text->addWidget(bar_);
  }

  // The chevron appears only for a project with sessions. Its spoken name follows the count: "1
  // work session", "3 work sessions".
  if (task_.is_project && options.session_count != 0) {
    chevron_ = new ChevronButton(options.sessions_open, this);
    chevron_->setAccessibleName(QStringLiteral("%1 work session%2")
                                    .arg(options.session_count)
                                    .arg(options.session_count == 1 ? QString() : QStringLiteral("s")));
    connect(chevron_, &QAbstractButton::clicked, this, [this] { emit toggle_sessions(id_); });
    top->addWidget(chevron_, 0, Qt::AlignTop);
  }

  if (options.deletable) {
    delete_button_ = new TrashButton(this);
    // This names the task by its own title, even when the card shows a heading instead.
    delete_button_->setAccessibleName(QStringLiteral("Delete ") + QString::fromStdString(task_.title));
    connect(delete_button_, &QAbstractButton::clicked, this, [this] { emit delete_requested(id_); });
    top->addWidget(delete_button_, 0, Qt::AlignVCenter);
  }

  const QString notes = QString::fromStdString(task_.description);
  // The short form is shown first; the flag tells toggle_details() whether there is more to
  // unfold.
  std::tie(notes_short_, notes_more_) = task_card::notes_preview(notes);
  notes_full_ = task_card::notes_expanded(notes);
  details_ = new QLabel(this);
  details_->setTextFormat(Qt::PlainText);
  details_->setText(task_card::soft_wrap(notes_short_));
  details_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  details_->setWordWrap(true);
  // A least width of 1 lets the notes wrap at whatever width the card is given, instead of holding
  // it open.
  details_->setMinimumWidth(1);
  details_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  details_->setContentsMargins(34, density_.notes_top, 0, density_.notes_bottom);
  details_->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(colors.TEXT_MUTED));
  // Notes of nothing but white space are hidden, so their margins take up no height.
  details_->setVisible(!notes.trimmed().isEmpty());
  left->addWidget(details_);
}

// Danger outranks a given colour, which outranks the muted default, so an overdue due chip is in
// the danger colour. The colour goes into a style sheet as it stands, so callers must pass a
// checked one, as list_color() returns.
QLabel* TaskCard::_meta(const QString& text, const QString& color, bool danger, QWidget* parent) {
  const theme::ColorVars& colors = theme::colors();
  const QString ink = danger ? colors.DANGER : !color.isEmpty() ? color : colors.TEXT_MUTED;
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setAutoFillBackground(false);
  label->setAttribute(Qt::WA_TranslucentBackground, true);
  label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  label->setStyleSheet(
      QStringLiteral("color: %1; background: transparent; border: none; font-size: 12px; font-weight: 600;").arg(ink));
  return label;
}

// Makes the pill that asks to push the task; `days` affects its words only.
QPushButton* TaskCard::_push_pill(int days) {
  const QString length = QString::fromStdString(prefs::push_label(days));
  auto* pill = new QPushButton(QStringLiteral("Push ") + length, this);
  pill->setObjectName(QStringLiteral("pushPill"));
  pill->setCursor(Qt::PointingHandCursor);
  // Clicking the pill leaves the keyboard focus where it was.
  pill->setFocusPolicy(Qt::NoFocus);
  const QString accent = theme::colors().TODAY;
  const QColor c(accent);
  // The style needs the accent at two strengths, so it is split into numbers that rgba() can take
  // with an alpha: "10, 20, 30" becomes rgba(10, 20, 30, 110) for the border and 40 for the hover
  // fill.
  const QString rgb = QStringLiteral("%1, %2, %3").arg(c.red()).arg(c.green()).arg(c.blue());
  pill->setStyleSheet(QStringLiteral("QPushButton#pushPill { background: transparent; border: 1px solid rgba(%1, 110); "
                                     "border-radius: 8px; color: %2; font-size: 11px; font-weight: 600; "
                                     "padding: 0px 7px; min-height: 16px; }"
                                     "QPushButton#pushPill:hover { background: rgba(%1, 40); border-color: %2; }")
                          .arg(rgb, accent));
  pill->setAccessibleName(QStringLiteral("Push ") + name_ + QLatin1Char(' ') + length);
  guarded::guarded_connect(pill, &QPushButton::clicked, this, [this] { request_push(); });
  return pill;
}

// Gathers all that a question needs while the card is still there: the card, relay and window to
// reach, plus the task, shown name and id.
TaskCard::Asking TaskCard::asking() { return Asking{this, relay_, window(), task_, name_.toStdString(), id_}; }

// Returns true once the request has been sent, and false when the user declines or no receiver is
// left.
bool TaskCard::request_push() { return ask_push(asking()); }

bool TaskCard::ask_push(const Asking& a) {
  // The length of this moment: the pill's label keeps the one read when the card was built.
  const int days = prefs::current_push_days();
  // The card may be destroyed while the question is open, so from here on nothing but `a` may be
  // used, not the card's members.
  if (!push_task::confirm_push_task(a.window.data(), a.task, days, a.name)) return false;
  return deliver(a, Request::Reschedule, a.id);
}

// Sends the request once, through the card if it still exists, otherwise through the relay. True
// means a signal was emitted, not that the task was changed. A new Request value needs a case in
// both switches, or it would return true having emitted nothing.
bool TaskCard::deliver(const Asking& a, Request request, const QString& task_id) {
  if (TaskCard* card = a.card.data()) {
    switch (request) {
      case Request::Edit: emit card->edit_requested(task_id); break;
      case Request::Delete: emit card->delete_requested(task_id); break;
      case Request::Reschedule: emit card->reschedule_requested(task_id); break;
      case Request::PlanProject: emit card->plan_project_requested(task_id); break;
      case Request::Unproject: emit card->unproject_requested(task_id); break;
    }
    // A receiver may delete the card in answer to the signal, so `card` must not be touched after
    // the switch.
    return true;
  }
  // This path serves a card that was replaced during the question: the answer still gets through
  // under the same task id.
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

void TaskCard::toggle_details() {
  // Notes that already fit the short form have nothing to unfold, so the call does nothing.
  if (!notes_more_) return;
  expanded_ = !expanded_;
  details_->setText(task_card::soft_wrap(expanded_ ? notes_full_ : notes_short_));
  // The label's new height has to reach both the card's own layout and the layout that holds the
  // card, hence the two calls.
  details_->updateGeometry();
  updateGeometry();
}

QSize TaskCard::sizeHint() const {
  QSize hint = QFrame::sizeHint();
  // The density's least height is a floor, not a fixed size: with a floor of 44, a hint of 38
  // becomes 44 and one of 60 stays.
  hint.setHeight(std::max(hint.height(), density_.min_height));
  return hint;
}
