/*
 * Draws a frame's whole face as one glass panel: the constructor fixes the radius and the layout,
 * and each paint event passes the state of that moment to glass_paint.
 */
#include "look/glass_card.h"

#include <QPainter>
#include <QVBoxLayout>

#include "look/glass_paint.h"

GlassCard::GlassCard(QWidget* parent, const GlassCardOptions& options)
    : QFrame(parent), radius_(options.radius.value_or(RADIUS)) {
  setObjectName(options.object_name);
  // Neither the style sheet nor the widget fills anything behind the painted panel.
  setAttribute(Qt::WA_StyledBackground, false);
  setAttribute(Qt::WA_TranslucentBackground, true);
  setProperty(glass_paint::PANEL_PROPERTY, true);
  body_ = new QVBoxLayout(this);
  body_->setContentsMargins(options.margins);
  body_->setSpacing(10);
}

void GlassCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  glass_paint::PanelOptions panel;
  panel.radius = radius_;
  panel.hover = hover_;
  panel.drop_target = property("dropTarget").toString() == QLatin1String("true");
  // Half a pixel in on each side, so a 1 px edge centred on this outline covers exactly the
  // widget's outermost pixels.
  glass_paint::paint_glass_panel(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), panel);
}
