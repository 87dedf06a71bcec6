// The opaque rounded background of sheets and floating popups. Their windows are transparent
// (Qt paints no style-sheet background there), so the panel is painted under their contents at
// every paint: flat, or with the quiet glass finish while the glass look is on (sheets only).
#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QString>
#include <optional>

class QWidget;

namespace sheet {

inline constexpr double RADIUS = 16.0;
inline constexpr double GLASS_RADIUS = 20.0;

inline const QString LOOK_GLASS = QStringLiteral("glass");
inline const QString LOOK_FLAT = QStringLiteral("flat");

// "glass" while the glass look is on and the widget is a sheet (or none is given), else "flat".
QString sheet_look(const QWidget* widget = nullptr);
double sheet_radius(const QWidget* widget = nullptr);

// Paints the panel over the widget's whole rectangle. Call while the widget handles a paint
// event, before its own painting. No radius: the radius of the look.
void paint_sheet(QWidget* widget, std::optional<double> radius = std::nullopt);

// A copy of `colour` with its alpha clamped into 0..255.
QColor _tinted(const QColor& colour, int alpha);

// The glass finish's figures, from the outline rectangle r: the band of light along the top
// and the rim highlight, which stops 0.6 × radius short of each side.
double glass_light_height(const QRectF& r);
QRectF glass_rim(const QRectF& r, double radius);

// The filter make_solid installs: paints the panel before every paint of its widget.
class SolidPanel : public QObject {
  Q_OBJECT
 public:
  SolidPanel(QWidget* widget, std::optional<double> radius);
  bool eventFilter(QObject* watched, QEvent* event) override;
  std::optional<double> radius() const { return radius_; }

 private:
  std::optional<double> radius_;
};

// Makes a floating panel paint itself solid and rounded under its contents; its window's
// frameless and translucent set-up stays the caller's. Each call adds a filter.
void make_solid(QWidget* widget, std::optional<double> radius = RADIUS);

}  // namespace sheet
