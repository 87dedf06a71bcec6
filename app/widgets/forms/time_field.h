// The duration field: a capsule with a minus button, the length as text ("1h 30m") that can be
// typed over in any form the duration reader takes, and a plus button. It offers a spin box's
// interface in whole minutes; the buttons, Up/Down and the wheel walk the 5/15-minute ladder,
// Page Up/Down move an hour. Typed text is committed on Return, on leaving the box and before an
// arrow or wheel step; text that does not read goes back to the committed value silently.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>

class QLineEdit;
class StepButton;

class TimeField : public QWidget {
  Q_OBJECT
 public:
  // The label is never drawn: it names the field, its text box and its buttons for screen
  // readers. With bare hours a plain number up to 24 means hours.
  explicit TimeField(std::int64_t value = 30, const QString& label = QStringLiteral("Time"), bool bare_hours = false,
                     QWidget* parent = nullptr);

  int value() const { return value_; }
  // Clamped into the range; emits valueChanged only when the stored value moved.
  void setValue(std::int64_t minutes);
  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  // A maximum below the minimum is raised to it; the value is clamped again.
  void setRange(int minimum, int maximum);
  // The committed value as a chip text ("45m", "2h", "1h 30m"), not what the box holds.
  QString text() const;
  // |steps| notches along the ladder from the committed value, then one setValue.
  void step_by(int steps);
  bool bare_hours() const { return bare_hours_; }

  // The inner text box: owners focus it (the composer's effort popup does).
  QLineEdit* edit() const { return edit_; }
  StepButton* minus() const { return minus_; }
  StepButton* plus() const { return plus_; }

 signals:
  void valueChanged(int minutes);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int _clamp(std::int64_t minutes) const;
  // Shows the value (unless the user is typing), the buttons' bound rule and the spoken form.
  void _show();
  // Reads typed text into the value, then shows the committed value's text.
  void _commit();
  // The text box's colours from the current theme.
  void _style();
  bool key_press(int key);
  void wheel_step(int delta_y);

  bool bare_hours_;
  int minimum_ = 0;
  int maximum_ = 0;
  int value_ = 0;
  QLineEdit* edit_;
  StepButton* minus_;
  StepButton* plus_;
};
