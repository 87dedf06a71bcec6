// The length step (how long a new task starts) and the push step (how far Push moves an overdue
// task), each over an inert preview card whose length chip or Push pill rolls to the pick.
#include <QComboBox>

#include "rules/timefmt.h"
#include "shell/guarded_connect.h"
#include "views/onboarding/onboarding_sheet.h"
#include "views/tasks/task_card.h"
#include "widgets/forms/default_combos.h"
#include "widgets/forms/round_combo.h"
#include "widgets/onboarding/onboarding_segmented.h"
#include "widgets/onboarding/roll_text.h"

namespace views {

namespace ob = widgets::onboarding;
using guarded::guarded_connect;

namespace {

// Turns the UTF-8 text from the rules and preferences into the QString the widgets take.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Builds a throwaway task for the length card from the minutes alone. No due time is set, unlike
// the push card's task, which has to be overdue.
models::Task length_task(int minutes) {
  models::Task task;
  task.id = "onboarding-length";
  // The same list is handed to TaskCard in _card, so the task's list id and the list drawn with it
  // agree.
  task.genre_id = ob::PREVIEW_LIST().id;
  task.title = "Plan the essay";
  task.minutes = minutes;
  task.created_at = timefmt::now_local();
  return task;
}

}  // namespace

// The holder and the note stay empty here; _show_length_card puts in the card and the words once
// there is a length to show.
ObPage* OnboardingSheet::_build_length() {
  ObPage* page = _choice_page(ob::LENGTH, QStringLiteral("How long is a new task?"),
                              QStringLiteral("New tasks start at this length. You can always change it when you add a "
                                             "task."));
  length_combo = default_combos::length_combo(prefs::DEFAULT_MINUTES);
  length_combo->setFixedWidth(200);
  // This signal also fires when code changes the index, so _pick_length compares with _minutes and
  // reports nothing for a length the sheet already holds.
  guarded_connect(length_combo, &QComboBox::currentIndexChanged, this,
                  [this](int) { _pick_length(length_combo->currentData()); });
  page->add(length_combo, 16);
  length_holder = _holder();
  page->add(length_holder, 14);
  length_note = _centred_label(QString(), QStringLiteral("obNote"));
  page->add(length_note, 10, false);
  page->_layout->addStretch(1);
  return page;
}

ObPage* OnboardingSheet::_build_push() {
  ObPage* page = _choice_page(ob::PUSH, QStringLiteral("How far should Push move a task?"),
                              QStringLiteral("Push moves an overdue task forward. It counts as a strike either way."));
  QList<ob::Segmented::Option> options;
  // Each option pairs the label with the plain number of days, which comes back through changed
  // and toInt() as the value for _pick_push.
  for (int d : prefs::PUSH_CHOICES) options.append({q(prefs::push_label(d)), d});
  push_choice = new ob::Segmented(options, nullptr, {.pad = 22});
  guarded_connect(push_choice, &ob::Segmented::changed, this, [this](const QVariant& value) { _pick_push(value.toInt()); });
  page->add(push_choice, 16);
  push_holder = _holder();
  page->add(push_holder, 14);
  push_note = _centred_label(QString(), QStringLiteral("obNote"));
  page->add(push_note, 10, false);
  page->_layout->addStretch(1);
  return page;
}

// The layout made here is the one _card fetches through holder->layout(), so a holder must come
// from this method or bring a layout of its own.
QWidget* OnboardingSheet::_holder() {
  auto* holder = new QWidget;
  holder->setFixedWidth(ob::CONTENT_W);
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  return holder;
}

TaskCard* OnboardingSheet::_card(const models::Task& task, QWidget* holder, TaskCard* old) {
  QLayout* column = holder->layout();
  if (old) {
    // The old card leaves the layout and hides at once, so two cards never share the holder on
    // screen. deleteLater() waits for the event loop, so code still running in the old card can
    // finish.
    column->removeWidget(old);
    old->hide();
    old->deleteLater();
  }
  TaskCardOptions options;
  options.show_genre = true;
  options.accent = true;
  // Read once here: building a preview reads no preference.
  options.push_days = _push;
  // Only the length card's chip rolls.
  options.length_label = holder == length_holder;
  auto* card = new TaskCard(task, ob::PREVIEW_LIST(), holder, options);
  // A picture only: no click, drag, menu or push reaches it or its pill.
  // No stop of Tab's either, nor its check: the keyboard could do nothing there.
  card->setAttribute(Qt::WA_TransparentForMouseEvents);
  card->setFocusPolicy(Qt::NoFocus);
  // A focus policy is not inherited by children, so each nested widget has to be told as well.
  for (QWidget* part : card->findChildren<QWidget*>()) part->setFocusPolicy(Qt::NoFocus);
  column->addWidget(card);
  return card;
}

// Finds the chip by its words: the label whose text is the formatted _card_minutes. That field
// must therefore still hold the length the card shows, not the newly picked one, when this is
// called.
QLabel* OnboardingSheet::length_chip() const {
  if (!length_card || !_card_minutes) return nullptr;
  const QString text = q(timefmt::format_minutes_chip(*_card_minutes));
  for (QLabel* label : length_card->findChildren<QLabel*>())
    if (label->text() == text) return label;
  return nullptr;
}

// Takes one of three ways. With a chip reading 30 minutes and _minutes at 45, the chip rolls up to
// 45; with both at 45 the card is left alone; with `rebuild`, or when no chip is found, a new card
// is built at the current length without a roll.
void OnboardingSheet::_show_length_card(bool animate, bool rebuild) {
  QLabel* chip = rebuild ? nullptr : length_chip();
  if (chip && _card_minutes != _minutes) {
    const bool up = _minutes > _card_minutes.value_or(0);
    ob::roll_text(chip, q(timefmt::format_minutes_chip(_minutes)), {.up = up, .pill = false, .animate = animate});
    length_card->length_text_changed();
  } else if (!chip) {
    length_card = _card(length_task(_minutes), length_holder, length_card);
  }
  // Updated only after the chip was looked up and the direction chosen, as both need the length
  // shown before.
  _card_minutes = _minutes;
  length_note->setText(QStringLiteral("New tasks start at ") + q(timefmt::format_hours(_minutes)) + QLatin1Char('.'));
}

models::Task OnboardingSheet::_push_task(const timefmt::AwareDateTime& now) {
  models::Task task;
  task.id = "onboarding-push";
  task.genre_id = ob::PREVIEW_LIST().id;
  task.title = "Lab report";
  task.minutes = 45;
  task.created_at = now;
  // Dropping the time of day and subtracting through sys_days counts real days across month ends:
  // on the 1st, the task falls due on the last day but one of the month before.
  const auto today = date::year_month_day(date::floor<date::days>(now.wall));
  // 17:00 on that day's own clock, whatever offset today has.
  task.due_at = timefmt::local_at(date::year_month_day(date::sys_days(today) - date::days(2)), 17);
  return task;
}

void OnboardingSheet::_show_push_card(bool animate, bool rebuild) {
  // No pill means a new card: on a forced rebuild, before the first card, or when the card has no
  // push button.
  QAbstractButton* pill = rebuild || !push_card ? nullptr : push_card->push_button();
  if (!pill) {
    push_card = _card(_push_task(timefmt::now_local()), push_holder, push_card);
    pill = push_card->push_button();
    // A new card's first text is set, never rolled.
    animate = false;
  }
  // Even a new card may give no pill; then only the remembered days and the note change.
  if (pill) {
    // The first text counts as upward; after that the larger number of days rolls up, so 1 to 3
    // goes up and 3 to 1 goes down.
    const bool up = !_card_push || _push > *_card_push;
    ob::roll_text(pill, QStringLiteral("Push ") + q(prefs::push_label(_push)), {.up = up, .pill = true, .animate = animate});
  }
  _card_push = _push;
  push_note->setText(QStringLiteral("Push moves it ") + q(prefs::push_label(_push)) + QStringLiteral(" forward."));
}

// Reached from the combo box. The step is marked touched and _minutes is set before the signal
// goes out, so whatever a listener sets off already finds the new pick, and a reload leaves it
// alone.
void OnboardingSheet::_pick_length(const QVariant& data) {
  // Only an item's own minutes: toInt() of anything else would pick 0.
  if (data.typeId() != QMetaType::Int) return;
  const int minutes = data.toInt();
  if (minutes != _minutes) {
    touched.insert(std::string(ob::LENGTH));
    _minutes = minutes;
    emit default_minutes_changed(minutes);
    _show_length_card(true);
  }
  _show_summary();
}

void OnboardingSheet::_pick_push(int days) {
  if (days != _push) {
    touched.insert(std::string(ob::PUSH));
    // Set before the card is shown, since _show_push_card reads _push for the pill, the direction
    // and the note.
    _push = days;
    emit push_days_changed(days);
    _show_push_card(true);
  }
  _show_summary();
}

}  // namespace views
