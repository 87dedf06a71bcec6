// Small marks the Insights page shares with the summary pieces: the fixed streak colour and the
// coloured dot of a legend line.
#pragma once

#include <QString>
#include <QWidget>

namespace insights_marks {

// The streak orange, the same in every theme.
inline const QString STREAK_COLOR = QStringLiteral("#FF9F43");

// A 10 px filled circle in a colour text, as QColor reads it.
class Dot : public QWidget {
  Q_OBJECT

 public:
  explicit Dot(const QString& color, QWidget* parent = nullptr);

  void set_color(const QString& color);
  const QString& color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString color_;
};

}  // namespace insights_marks
