// The motion's states: glass cards as the board, sidebar and insights use them, in each look,
// and a completion burst half-way over a task row.
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "look/anim_overlays.h"
#include "look/glass_card.h"
#include "look/glass_paint.h"
#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"

namespace shots {

namespace {

// Builds glass cards in either look, and a completion burst frozen over a ticked row. Both scenes
// place their cards by fixed coordinates on a backdrop, which owns them and is what the builder
// returns. Label colours are read from the current theme while a card is being built, so the theme
// must be in place before a builder runs.
QLabel* text(const QString& words, const QString& color, int px, bool bold = false) {
  auto* label = new QLabel(words);
  label->setTextFormat(Qt::PlainText);
  QFont f = label->font();
  f.setPixelSize(px);
  f.setBold(bold);
  label->setFont(f);
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
  return label;
}

// The parent owns the card, so callers may ignore the result unless they want to change it.
// Options left out keep their defaults.
GlassCard* card(QWidget* parent, const QRect& where, const QString& title, const QString& detail,
                const GlassCardOptions& options = {}) {
  const theme::ThemeTokens& t = theme::current_tokens();
  auto* c = new GlassCard(parent, options);
  c->setGeometry(where);
  c->body()->addWidget(text(title, t.text, 15, true));
  c->body()->addWidget(text(detail, t.text_muted, 13));
  // Takes up the spare height, so title and detail stay together at the top.
  c->body()->addStretch();
  return c;
}

QWidget* glass_cards(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  w->resize(720, 300);
  // The cards fill 720 by 300 with gaps and margins of 20: the top row ends at 500 + 200 = 700,
  // the lower one at 370 + 330 = 700. The captions repeat the options by hand, so change both
  // together.
  card(w, QRect(20, 20, 220, 120), QStringLiteral("Plain card"), QStringLiteral("radius 24, at rest"));
  card(w, QRect(260, 20, 220, 120), QStringLiteral("List column"), QStringLiteral("radius 26"),
       {.object_name = QStringLiteral("GenreColumn"), .margins = QMargins(12, 12, 12, 12), .radius = 26.0});
  auto* drop = card(w, QRect(500, 20, 200, 120), QStringLiteral("Drop target"), QStringLiteral("dropTarget = true"),
                    {.object_name = QStringLiteral("GenreColumn"), .radius = 26.0});
  // Set on the finished card, and as the text "true" rather than a bool.
  drop->setProperty("dropTarget", QStringLiteral("true"));
  card(w, QRect(20, 160, 330, 120), QStringLiteral("Insights hero"), QStringLiteral("margins 24, 20, 26, 20"),
       {.margins = QMargins(24, 20, 26, 20), .radius = 26.0});
  card(w, QRect(370, 160, 330, 120), QStringLiteral("Square corners"), QStringLiteral("radius 0"), {.radius = 0.0});
  return w;
}

// The round tick just turned on, as a task card shows it.
class Tick : public QWidget {
 public:
  explicit Tick(QWidget* parent) : QWidget(parent) { resize(22, 22); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(glass_paint::_parse_color(theme::current_tokens().success));
    // One pixel is left free on each side of the 22 px widget, so the smoothed edge is not cut
    // off.
    p.drawEllipse(QRectF(1, 1, 20, 20));
    p.setPen(QPen(QColor(theme::current_tokens().bg), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(6.5, 11.5), QPointF(9.5, 14.5), QPointF(15.5, 7.5)}));
  }
};

QWidget* burst_half_way() {
  const theme::ThemeTokens& t = theme::current_tokens();
  auto* w = new Backdrop;
  w->resize(440, 200);
  // The left margin of 72 starts the text at x = 92, clear of the tick, which covers 49 to 70.
  card(w, QRect(20, 50, 400, 100), QStringLiteral("Write the weekly report"),
       QStringLiteral("ticked: the burst half-way"), {.margins = QMargins(72, 24, 18, 16), .radius = 20.0});
  auto* tick = new Tick(w);
  tick->move(49, 89);
  // Whole-number centre of the tick, (59, 99), in the coordinates of w, which the burst shares as
  // its sibling.
  const QPoint centre = tick->geometry().center();
  auto* burst = new anim::Burst(w, glass_paint::_parse_color(t.success));
  burst->setGeometry(centre.x() - anim::Burst::SIDE / 2, centre.y() - anim::Burst::SIDE / 2, anim::Burst::SIDE,
                     anim::Burst::SIDE);
  // Sets the moment directly instead of playing the animation, so the picture doesn't depend on
  // timing.
  burst->set_progress(0.5);
  // Keeps the burst above its siblings, the card and the tick.
  burst->raise();
  return w;
}

}  // namespace

// The lambdas fix the look, since a builder takes no arguments.
void add_motion_states(Registry& states) {
  states.push_back({QStringLiteral("glass-cards-tahoe"), true, [] { return glass_cards(true); }});
  states.push_back({QStringLiteral("glass-cards-minimal"), true, [] { return glass_cards(false); }});
  states.push_back({QStringLiteral("burst-half-way"), false, burst_half_way});
}

}  // namespace shots
