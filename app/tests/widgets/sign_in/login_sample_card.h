// A card of the sign-in page's size for pictures and benchmarks: a faint rounded panel with a
// title and every registered method's button, fixed at 404 × 312.
#pragma once

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include "cloud/sign_in/providers.h"
#include "widgets/controls.h"
#include "widgets/sign_in/login_brand.h"
#include "widgets/sign_in/provider_button.h"

namespace login_parts {

// Stacks a centred title, a stretch and one button for each registered provider in a frame of
// fixed size, and paints a translucent rounded panel behind them. The constructor builds
// everything, so the card can be shown or painted as soon as it is made.
class SampleCard : public QWidget {
 public:
  SampleCard() {
    setFixedSize(404, 312);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Sign in to Orvane"));
    QFont font = title->font();
    font.setPixelSize(22);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, QColor(login_brand::INK));
    title->setPalette(palette);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    // The stretch takes the spare height, so the title stays at the top and the buttons gather at
    // the bottom.
    column->addStretch();
    for (const cloud::providers::ProviderPtr& provider : cloud::providers::all_providers())
      column->addWidget(new ProviderButton(*provider));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(controls::rgba(login_brand::EDGE, 28), 1.0));
    p.setBrush(controls::rgba(login_brand::EDGE, 12));
    // Half a pixel in on each side centres the 1 px outline on the outermost pixels: across 404 px
    // it runs from 0.5 to 403.5, so its outer half is not cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
  }
};

}  // namespace login_parts
