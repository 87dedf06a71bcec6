// The rounded card that groups a dialog's form rows (a label on the left, its control on the
// right, hairlines between), and the small capital caption set above such a card.
#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <optional>

#include "widgets/forms/field_chrome.h"

class QLabel;
class QVBoxLayout;

struct FormRowOptions {
  QString caption = QString();  // one muted line under a text label; empty means none
  // Fixed on the control; nothing (or 0) leaves the control's own width.
  std::optional<int> control_width = fields::FIELD_WIDTH;
};

class FormCard : public QFrame {
  Q_OBJECT
 public:
  static constexpr int ROW_HEIGHT = 58;

  explicit FormCard(QWidget* parent = nullptr);

  // Answers the new row, for the caller to show or hide. A widget label takes no caption.
  QWidget* add_row(const QString& label, QWidget* control, const FormRowOptions& options = {});
  QWidget* add_row(QWidget* label, QWidget* control, const FormRowOptions& options = {});
  // A full-width block with no margins, label or hairline of its own.
  void add_widget(QWidget* widget);

  const QList<QWidget*>& rows() const { return rows_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* _row(QWidget* control);
  QWidget* _finish(QWidget* row, QWidget* control, const FormRowOptions& options);

  QVBoxLayout* layout_;
  QList<QWidget*> rows_;
};

namespace fields {

// A new parentless label: the text in capitals, 11 px bold, letter-spaced, 4 px in from the left.
QLabel* section_caption(const QString& text);

}  // namespace fields
