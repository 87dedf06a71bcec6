/*
 * Builds editable dropdowns whose items stay sorted by their data, and turns typed text into a
 * choice among them. When editing finishes, commit passes the text to a Reader, ensure_item finds
 * or inserts the value, and setCurrentIndex announces it. select_value takes the same insertion
 * path but with the combo's signals blocked. Both rely on the list being sorted already, which the
 * two builders ensure by filling it from a std::set. A separate event filter keeps a group of
 * dropdowns equally wide.
 */
#include "widgets/forms/default_combos.h"

#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTime>

#include <algorithm>
#include <set>

#include "rules/timefmt.h"
#include "rules/typed_duration.h"
#include "shell/guarded_connect.h"
#include "widgets/forms/round_combo.h"
#include "widgets/forms/time_of_day_box.h"

namespace default_combos {

namespace {

// Looks for an equal item first, then for the first greater one, where the value belongs: 75 among
// 30, 60, 90 gives index 2. With nothing greater it answers count(), the end. Values that can't be
// ordered against the items also land there, so a list must hold one data type.
int place_of(const QComboBox* combo, const QVariant& value, bool* found) {
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->itemData(i) == value) {
      *found = true;
      return i;
    }
  }
  *found = false;
  for (int i = 0; i < combo->count(); ++i) {
    if (QVariant::compare(combo->itemData(i), value) == QPartialOrdering::Greater) return i;
  }
  return combo->count();
}

// The index of `value`, inserted in its place first when it is not listed.
int ensure_item(QComboBox* combo, const QVariant& value, const Labeller& label) {
  bool found = false;
  const int at = place_of(combo, value, &found);
  if (!found) combo->insertItem(at, label(value), value);
  return at;
}

// The one place where typed text becomes a choice; it can run again for text it has already
// settled.
void commit(QComboBox* combo, const Reader& read, const Labeller& label) {
  QLineEdit* edit = combo->lineEdit();
  if (!edit) return;
  // The shown item's own label is no new value: "1.3 hours" reads 78, not the 75 it stands for,
  // and Qt may finish editing twice for one Return.
  if (combo->currentIndex() >= 0 && edit->text() == combo->itemText(combo->currentIndex())) return;
  const std::optional<QVariant> value = read(edit->text());
  if (!value) {
    // Unreadable text is replaced by the current label; with no current item, itemText(-1) is
    // empty and so the edit is cleared.
    edit->setText(combo->itemText(combo->currentIndex()));
    return;
  }
  int at = 0;
  {
    // Inserting before the current item moves the index while the choice stays.
    const bool was = combo->blockSignals(true);
    at = ensure_item(combo, *value, label);
    // Restores the earlier state instead of plain unblocking, so a caller's own block survives.
    combo->blockSignals(was);
  }
  // The text named the item already chosen, perhaps in another spelling: the label is put back and
  // no change is announced.
  if (at == combo->currentIndex()) {
    edit->setText(combo->itemText(at));
  } else {
    // Runs after the signals are restored, because this is the change listeners must hear.
    combo->setCurrentIndex(at);
  }
}

RoundCombo* editable_combo() {
  auto* combo = new RoundCombo();
  return combo;
}

}  // namespace

QString length_label(int minutes) {
  // 45 and 90 go through format_hours; 75 would be rounded there to "1.3 hours", so it takes the
  // exact chip form.
  if (minutes < 60 || minutes % 30 == 0) return QString::fromStdString(timefmt::format_hours(minutes));
  return QString::fromStdString(timefmt::format_minutes_chip(minutes));
}

QString time_label(HourMinute time) {
  const QTime t(time.hour, time.minute);
  // An hour of 24 or a minute of 60 makes the QTime invalid and the label empty.
  if (!t.isValid()) return QString();
  return time_of_day::format_time_of_day(t);
}

QString time_label(const prefs::TimeOfDay& time) { return time_label(HourMinute{time.first, time.second}); }

QString length_label_of(const QVariant& value) { return length_label(value.toInt()); }
QString time_label_of(const QVariant& value) { return time_label(value.value<HourMinute>()); }

RoundCombo* length_combo(int minutes) {
  RoundCombo* combo = editable_combo();
  // The set sorts the presets and drops the current value if it is already among them, so a
  // value's position in the set is also its item index.
  std::set<int> values(prefs::MINUTE_CHOICES.begin(), prefs::MINUTE_CHOICES.end());
  values.insert(minutes);
  // These first labels use format_hours even where length_label would pick the chip: a current 75
  // shows as "1.3 hours", which commit must therefore not read back.
  for (int value : values) combo->addItem(QString::fromStdString(timefmt::format_hours(value)), value);
  combo->setCurrentIndex(static_cast<int>(std::distance(values.begin(), values.find(minutes))));
  _typeable(
      combo,
      [](const QString& text) -> std::optional<QVariant> {
        const auto read = typed_duration::parse_minutes(text);
        // Both limits are allowed values. The range is checked before the narrowing to int below,
        // and a rejected length makes commit put the old label back.
        if (!read || *read < prefs::MIN_DEFAULT || *read > prefs::MAX_DEFAULT) return std::nullopt;
        return QVariant(static_cast<int>(*read));
      },
      length_label_of);
  return combo;
}

RoundCombo* due_time_combo(const prefs::TimeOfDay& time) {
  RoundCombo* combo = editable_combo();
  // Ordered by HourMinute's own comparison, hour before minute, the same order place_of later
  // relies on for insertions.
  std::set<HourMinute> values;
  for (const auto& [h, m] : prefs::DUE_TIME_CHOICES) values.insert({h, m});
  const HourMinute current{time.first, time.second};
  values.insert(current);
  for (const HourMinute& value : values) combo->addItem(time_label(value), QVariant::fromValue(value));
  combo->setCurrentIndex(static_cast<int>(std::distance(values.begin(), values.find(current))));
  _typeable(
      combo,
      [](const QString& text) -> std::optional<QVariant> {
        const auto read = timefmt::parse_time_of_day(text);
        if (!read) return std::nullopt;
        return QVariant::fromValue(HourMinute{read->first, read->second});
      },
      time_label_of);
  return combo;
}

void select_value(QComboBox* combo, const QVariant& value, const Labeller& label) {
  const bool was = combo->blockSignals(true);
  combo->setCurrentIndex(ensure_item(combo, value, label));
  // Replaces half-typed text as well, even when the value was already the current one.
  if (combo->isEditable() && combo->lineEdit()) combo->lineEdit()->setText(combo->itemText(combo->currentIndex()));
  combo->blockSignals(was);
}

void _typeable(QComboBox* combo, Reader read, Labeller label) {
  // Must come first: the line edit used below exists only once the combo is editable.
  combo->setEditable(true);
  // The default policy would append the typed text as an item without data on Return, breaking the
  // order.
  combo->setInsertPolicy(QComboBox::NoInsert);
  // Qt's inline completer would pick "45 min" for a typed "4" before the commit reads it.
  combo->setCompleter(nullptr);
  QLineEdit* edit = combo->lineEdit();
  guarded::guarded_connect(edit, &QLineEdit::editingFinished, combo,
                           [combo, read = std::move(read), label = std::move(label)] { commit(combo, read, label); });
}

// The first dropdown owns this object, so the measuring ends when that one is destroyed; the
// others keep the width they last got.
_SameWidth::_SameWidth(const std::vector<QComboBox*>& group) : QObject(group.empty() ? nullptr : group.front()) {
  for (QComboBox* combo : group) {
    combos.emplace_back(combo);
    combo->installEventFilter(this);
  }
  fit();
}

void _SameWidth::fit() {
  int width = 0;
  for (const auto& combo : combos) {
    // Destroyed dropdowns read as null and are skipped. The size hint is measured, not the fixed
    // width, so the group can shrink again.
    if (combo) width = std::max(width, combo->sizeHint().width());
  }
  for (const auto& combo : combos) {
    // Hints of 120 and 150 make both 150. A dropdown already at that width is left alone, which
    // spares a needless layout pass.
    if (combo && (combo->minimumWidth() != width || combo->maximumWidth() != width)) combo->setFixedWidth(width);
  }
}

bool _SameWidth::eventFilter(QObject* watched, QEvent* event) {
  // One member's event measures the whole group again; the event itself is passed on, not
  // consumed.
  if (event->type() == QEvent::Show || event->type() == QEvent::StyleChange) fit();
  return QObject::eventFilter(watched, event);
}

void same_width(const std::vector<QComboBox*>& combos) {
  if (!combos.empty()) new _SameWidth(combos);
}

}  // namespace default_combos
