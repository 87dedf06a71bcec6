// The wide glass bar at the top of the Projects page that starts a new project: a plus in an
// accent disc, "New project" and a hint, brightening while the pointer is over it.
#pragma once

#include <QAbstractButton>

#include "widgets/controls.h"

class NewProjectButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int HEIGHT = 52;
  static constexpr double RADIUS = 24.0;
  static constexpr int GLIDE_MS = 180;
  static inline const QString HINT = QStringLiteral("Big work, split into daily sessions");

  explicit NewProjectButton(QWidget* parent = nullptr);

  double hover_level() const { return hover_.level(); }
  QPointer<QVariantAnimation> hover_animation() const { return hover_.animation(); }
  // Where the hint is drawn at this width, and its text as drawn; nothing when there is no room.
  struct HintBox {
    QRectF rect;
    QString text;
  };
  std::optional<HintBox> hint_box() const;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF bar_rect() const;
  QFont name_font() const;

  HoverLevel hover_;
};
