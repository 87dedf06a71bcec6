// The number field of the dialogs, [ − 0.50 h + ]: a centred, bold number with a unit or suffix
// inside one field capsule, typed into or nudged by the step buttons at its ends. The spin box
// alone holds the value, range, step and rounding; the suffix and the buttons' states follow
// every change before valueChanged goes out.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <utility>

class QDoubleSpinBox;
class QLineEdit;
class StepButton;

struct StepperOptions {
  double step = 1.0;
  int decimals = 0;
  // Shown verbatim after the number (" h"); a unit wins over it.
  QString suffix = QString();
  // (singular, plural), after a space; the singular for a value of 1.
  std::optional<std::pair<QString, QString>> unit = std::nullopt;
  std::optional<double> value = std::nullopt;
  QWidget* parent = nullptr;
};

class Stepper : public QWidget {
  Q_OBJECT
 public:
  Stepper(double minimum, double maximum, const StepperOptions& options = {});

  // With 0 decimals these are whole numbers, rounded half to even.
  double value() const;
  double minimum() const;
  double maximum() const;
  // Rounded to the decimals and clamped by the spin box; emits only when the value moves.
  void setValue(double value);
  // Clamps the value into the new range (emitting if it moves), then re-evaluates the buttons.
  void setMaximum(double value);

  QDoubleSpinBox* spin() const { return spin_; }
  StepButton* minus() const { return minus_; }
  StepButton* plus() const { return plus_; }
  // The spin box's editor (lineEdit() is protected).
  QLineEdit* editor() const;

 signals:
  // The spin box's value, unrounded; emitted once per change, whatever made it.
  void valueChanged(double value);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* obj, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  double _whole(double v) const;
  void _refresh_suffix();
  void _update_buttons();
  void _on_changed(double value);
  void _style_spin();
  void _fit_editor();

  int decimals_;
  QString suffix_;
  std::optional<std::pair<QString, QString>> unit_;
  QDoubleSpinBox* spin_;
  StepButton* minus_;
  StepButton* plus_;
};
