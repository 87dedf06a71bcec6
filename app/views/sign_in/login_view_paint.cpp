// What the log-in page paints itself: its backdrop with the veil that lifts as the intro
// starts; and its answers to the hand-off overlay, which plays the page away from a picture of
// its content with the backdrop and the rings painted on request.
#include <QPaintEvent>

#include "views/sign_in/login_view.h"
#include "widgets/sign_in/login_brand.h"

namespace {

// Clears the flags that blank the page and its rings however the render ends.
class BareScope {
 public:
  BareScope(bool& bare, login_parts::RingLoader& loader) : bare_(bare), loader_(loader) {
    loader_.set_blank(true);
    bare_ = true;
  }
  ~BareScope() {
    loader_.set_blank(false);
    bare_ = false;
  }
  BareScope(const BareScope&) = delete;
  BareScope& operator=(const BareScope&) = delete;

 private:
  bool& bare_;
  login_parts::RingLoader& loader_;
};

}  // namespace

QPointF LoginView::_logo_centre() const { return QPointF(logo->mapTo(this, logo->rect().center())); }

void LoginView::paintEvent(QPaintEvent*) {
  if (_bare) return;
  QPainter p(this);
  login_brand::paint_scene(p, QRectF(rect()), _t, _scene_cache, _logo_centre(), _t - _intro_start);
}

HandOffPicture LoginView::hand_off_picture() {
  QPixmap pixmap;
  {
    BareScope bare(_bare, *loader);
    const double ratio = devicePixelRatioF();
    pixmap = QPixmap(hand_off_size(size(), ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  const QRectF rings(loader->mapTo(this, QPoint(0, 0)), QSizeF(loader->size()));
  return {pixmap, rings, login_parts::RingLoader::frame_reach(rings)};
}

void LoginView::paint_backdrop(QPainter& painter, const QRectF& rect) {
  const QPointF centre = _logo_centre();
  painter.save();
  // Always past the lights-up: the hand-off never shows the veil.
  login_brand::paint_scene(painter, rect, _t, _scene_cache, centre, login_brand::LIGHTS_UP + 1.0);
  painter.restore();
}

void LoginView::paint_rings(QPainter& painter, const QRectF& rect, std::optional<double> fill) {
  loader->paint_frame(painter, rect, fill);
}

QPointF LoginView::hand_off_card_centre() const { return QPointF(card->mapTo(this, card->rect().center())); }
