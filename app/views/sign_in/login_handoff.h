// The change from a sign-in gate page into the app, played over the window's page stack. The
// stack is switched to the app at once; the overlay only paints the look of the change above
// it from two pictures (the page being left, taken at the start, and the app, taken when its
// fade begins), lets every click through, and goes when the change ends, when the stack is
// resized or hidden, or when told.
#pragma once

#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QStackedWidget>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

#include "widgets/sign_in/hand_off_page.h"

namespace login_handoff {

inline constexpr double FADE_S = 0.22;     // the fade of the page into the app
inline constexpr double OVERLAP_S = 0.06;  // the fade starts this much before the rings are full
inline constexpr int PICTURE_AFTER_MS = 16;  // a fade from the start waits a frame for the app's picture

}  // namespace login_handoff

class HandOff : public QWidget {
 public:
  // Takes both pictures and switches `stack` to `app_page`; a failure of the page's picture or
  // card centre reaches the caller before the stack switches. `on_done` runs once, with the
  // overlay still alive and its deletion already scheduled: the owner keeps a QPointer.
  HandOff(QStackedWidget* stack, HandOffPage& page, QWidget* app_page, bool fill,
          std::function<void(HandOff*)> on_done = {});

  bool done() const { return _done; }
  // 0 at the start, 1 at the end.
  double progress() const;
  // Ends the change at once; only the first call acts.
  void finish_now();

  // Seconds into the change; the clock's value times the whole length.
  void _tick(const QVariant& value);
  double _total() const { return _total_s; }
  double _fade_start() const { return _fade_at; }
  double _elapsed_s() const { return _elapsed; }
  QVariantAnimation* _clock() const { return _anim; }
  const QPixmap& _app_picture() const { return _app; }
  // One frame as it stands, onto any painter: what paintEvent draws, failures passed on.
  void _paint(QPainter& painter);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _finish(QObject* filtered);
  void _take_app_picture();

  QPointer<QStackedWidget> _stack;
  HandOffPage& _login;
  std::function<void(HandOff*)> _on_done;
  bool _done = false;
  bool _broken = false;  // a hook failed: nothing more is asked of the page
  double _fill_s = 0.0;
  double _fade_at = 0.0;
  double _total_s = 0.0;
  double _elapsed = 0.0;
  QPixmap _page;
  QRectF _ring_rect;
  QRect _rings_reach;  // what a frame of the fill paints again; empty: the whole overlay
  QPointF _card_centre;
  QPixmap _app;
  bool _aside = false;  // while the app's picture is taken
  QVariantAnimation* _anim = nullptr;
};
