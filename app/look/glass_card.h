// The container of the glass look: a frame whose whole face is a painted glass panel, with a
// vertical layout `body` its users fill. The style sheet keeps the frame's own background
// transparent (it addresses the object name), so only the panel shows.
#pragma once

#include <QFrame>
#include <QMargins>
#include <QString>
#include <optional>

class QVBoxLayout;

struct GlassCardOptions {
  QString object_name = QStringLiteral("GlassCard");
  QMargins margins{18, 16, 18, 16};  // of `body`
  std::optional<double> radius;      // GlassCard::RADIUS when absent; 0.0 is a radius
};

class GlassCard : public QFrame {
  Q_OBJECT

 public:
  // Subclasses with a radius of their own pass it: a constructor cannot see theirs.
  static constexpr double RADIUS = 24.0;

  explicit GlassCard(QWidget* parent = nullptr, const GlassCardOptions& options = {});

  QVBoxLayout* body() const { return body_; }
  double radius() const { return radius_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* body_;
  double radius_;
  double hover_ = 0.0;
};
