// The typeable dropdowns for the default task length and the default due time: presets plus the
// current value in ascending order, a typed value read and put in its place, and a way to show a
// value without anyone hearing it. Items are only ever added, so the order and uniqueness hold.
#pragma once

#include <QComboBox>
#include <QMetaType>
#include <QObject>
#include <QVariant>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "system/prefs.h"

class QEvent;
class RoundCombo;
class QComboBox;

namespace default_combos {

// A due-time item's data: compares by hour, then minute (Qt 6 compares QVariants through these).
struct HourMinute {
  int hour = 0;
  int minute = 0;
  friend bool operator==(const HourMinute&, const HourMinute&) = default;
  friend auto operator<=>(const HourMinute&, const HourMinute&) = default;
};

// Under 60 or a multiple of 30 as hours ("45 min", "1.5 hours"), else as a chip ("1h 15m").
QString length_label(int minutes);
// "7:30 AM"; "" for a pair that is no time of day.
QString time_label(HourMinute time);
QString time_label(const prefs::TimeOfDay& time);

// Editable, without parent, with the current value chosen; nothing can hear the choice.
RoundCombo* length_combo(int minutes);
RoundCombo* due_time_combo(const prefs::TimeOfDay& time);

using Reader = std::function<std::optional<QVariant>(const QString& text)>;
using Labeller = std::function<QString(const QVariant& value)>;

QString length_label_of(const QVariant& value);
QString time_label_of(const QVariant& value);

// Shows `value` (minutes or a HourMinute) with the signals blocked, adding it in its place.
void select_value(QComboBox* combo, const QVariant& value, const Labeller& label);
// Typed text is read on Return or focus loss: a value is put in its place and chosen, anything
// else puts the current item's text back. No completer: only this step decides.
void _typeable(QComboBox* combo, Reader read, Labeller label);

// Keeps the dropdowns as wide as the widest size hint, measured again on Show and StyleChange.
void same_width(const std::vector<QComboBox*>& combos);

class _SameWidth : public QObject {
  Q_OBJECT
 public:
  explicit _SameWidth(const std::vector<QComboBox*>& combos);
  void fit();
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::vector<QPointer<QComboBox>> combos;
};

}  // namespace default_combos

Q_DECLARE_METATYPE(default_combos::HourMinute)
