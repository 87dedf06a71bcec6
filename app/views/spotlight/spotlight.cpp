// The overlay's construction, its opening and closing, and where and how it paints itself.
#include "views/spotlight/spotlight.h"

#include <QGraphicsOpacityEffect>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "look/anim.h"
#include "rules/floor_division.h"
#include "shell/guarded_connect.h"
#include "widgets/spotlight/spotlight_motion.h"

namespace spotlight {

namespace {

constexpr int SETTLE_MS = 150;  // the completion timers' margin past their animation
constexpr int HEIGHT_GLIDE_MS = 170;
constexpr int SHADOW_SCALE = 8;

}  // namespace

// All controls sit in _content, not directly in the panel. That lets _place resize the panel while
// its content keeps its full layout size, and lets one opacity effect fade every control together.
Spotlight::Spotlight(QWidget* parent, views::SpotlightSources sources)
    : SpotlightBase(parent), sources_(std::move(sources)) {
  panel = new GlassPanel(this);
  panel->setObjectName(QStringLiteral("spotlightPanel"));
  panel->setAttribute(Qt::WA_TranslucentBackground);
  _content = new QWidget(panel);
  _fade = new QGraphicsOpacityEffect(_content);
  _content->setGraphicsEffect(_fade);
  lens = new Lens(_content);
  chip = new ModeChip(_content);
  line = new SearchLine(_content);
  line->setFixedHeight(36);
  pills = new QWidget(_content);
  // Hidden explicitly, so the layout gives the row no space until it is shown.
  pills->hide();
  list_pill = new ValuePill(pills);
  time_pill = new ValuePill(pills);
  done_pill = new ValuePill(pills);
  keys = new KeysHint(pills);
  list = new RowList(_content);

  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(18, 14, 14, 12);
  column->setSpacing(8);
  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  top->addWidget(lens, 0, Qt::AlignVCenter);
  top->addWidget(chip, 0, Qt::AlignVCenter);
  top->addWidget(line, 1);
  column->addLayout(top);
  column->addWidget(pills);
  column->addWidget(list);
  auto* row = new QHBoxLayout(pills);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(list_pill);
  row->addWidget(time_pill);
  row->addWidget(done_pill);
  row->addStretch(1);
  row->addWidget(keys, 0, Qt::AlignVCenter);

  guarded::guarded_connect(line, &QLineEdit::textChanged, this, [this](const QString& text) { _on_text(text); });
  guarded::guarded_connect(list_pill, &ValuePill::clicked, this, [this] { cycle(+1); });
  guarded::guarded_connect(time_pill, &ValuePill::clicked, this, [this] { change_time(+1); });
  guarded::guarded_connect(done_pill, &ValuePill::clicked, this, [this] { toggle_completed(); });
  guarded::guarded_connect(list, &RowList::activated, this, [this](int index) { _activate_row(index); });
  // Two watches through eventFilter: the parent's resizes, so the overlay keeps covering it, and
  // the line's key presses, which _key sees before the line edits anything.
  if (parent) parent->installEventFilter(this);
  line->installEventFilter(this);
  focus_watch_ = guarded::guarded_connect(qApp, &QApplication::focusChanged, this,
                                          [this](QWidget*, QWidget* now) { _keep_keyboard(now); });

  // Without an explicit hide, a child widget appears together with its parent.
  hide();
  setAttribute(Qt::WA_NoMousePropagation);
  setAccessibleName(QStringLiteral("Search"));
}

// Cut by hand because Qt drops the connection only in the QObject destructor, after this class's
// members are gone. Focus can still move while the child widgets are being destroyed, and the
// handler would then run on a half-destroyed overlay.
Spotlight::~Spotlight() { QObject::disconnect(focus_watch_); }

// ---- Opening and closing ------------------------------------------------------------------

void Spotlight::open() {
  if (parentWidget()) setGeometry(parentWidget()->rect());
  // Both read before anything changes: a reader that raises leaves the overlay as it was.
  auto lists = sources_.genres();
  auto tasks = sources_.tasks();
  genres = std::move(lists);
  all_tasks = std::move(tasks);
  tasks_by_id_.reset();
  // Opening during a close cancels it: the timer left over from that close finds _closing false in
  // _finish_close and does nothing.
  _closing = false;
  _set_mode(PICK);
  line->clear();
  // Called directly because clear() emits no textChanged when the line was already empty, and the
  // lists were just replaced.
  _on_text(QString());
  // Has to come before setFocus below, while the keyboard is still where the person left it. If
  // the line already holds it, the earlier opener is kept, so the line never becomes its own
  // opener.
  if (!line->hasFocus()) opener_ = key_focus::Opener();
  show();
  raise();
  line->setFocus(Qt::ShortcutFocusReason);
  // Set at once, without a glide: the opening animation already moves the panel, and _place needs
  // the height from its first step.
  _panel_h = _wanted_height();
  _stop(_anim);
  QEasingCurve curve(QEasingCurve::OutBack);
  // With 0.9 the curve peaks about 3% past its end, so opening from 0 takes _progress to roughly
  // 1.03 before it settles. The clamps on opacity further down allow for that. Reduced motion uses
  // a curve that never passes 1.
  curve.setOvershoot(0.9);
  if (anim::reduce_motion()) curve = QEasingCurve(QEasingCurve::OutCubic);
  _anim = spotlight::_anim(this, _ms(OPEN_MS), [this](double v) { _grow(v); },
                           {.start = _progress, .end = 1.0, .curve = curve});
  // A second way to the end, should the animation not reach it. Normally _progress is exactly 1.0
  // by then and _finish_open returns at once.
  QTimer::singleShot(_ms(OPEN_MS) + SETTLE_MS, this, [this] { guarded::run([this] { _finish_open(); }); });
}

void Spotlight::_finish_open() {
  if (!isVisible() || _closing || _progress == 1.0) return;
  _stop(_anim);
  _anim = nullptr;
  _grow(1.0);
}

void Spotlight::close_panel() {
  // A second call during the close is ignored, so animation and timer are not started twice.
  if (!isVisible() || _closing) return;
  _closing = true;
  // At once: a sheet the closing asks for (Edit) then gives the keyboard back there too. From
  // any of its controls (a pill a click focused), not only the line.
  if (isAncestorOf(QApplication::focusWidget())) opener_.give_back();
  _stop(_anim);
  // Starts from the current _progress, so closing a half-open panel shrinks it from where it
  // stands instead of jumping to full size first.
  _anim = spotlight::_anim(this, _ms(CLOSE_MS), [this](double v) { _grow(v); },
                           {.start = _progress,
                            .end = 0.0,
                            .curve = QEasingCurve::InCubic,
                            .done = [this] { guarded::run([this] { _closed(); }); }});
  QTimer::singleShot(_ms(CLOSE_MS) + SETTLE_MS, this, [this] { guarded::run([this] { _finish_close(); }); });
}

void Spotlight::_finish_close() {
  // Nothing is left to do when the animation already hid the overlay, or when it was opened again
  // in the meantime.
  if (!_closing || !isVisible()) return;
  _stop(_anim);
  _anim = nullptr;
  _grow(0.0);
  _closed();
}

void Spotlight::_closed() {
  // Both the animation's end and the timer lead here. Whichever comes second finds the overlay
  // hidden and no longer closing, so closed() is emitted once per close.
  if (!_closing && !isVisible()) return;
  hide();
  _closing = false;
  // Emitted last, with the overlay hidden and the flag cleared, so a listener may open it again
  // straight away.
  emit closed();
}

void Spotlight::toggle() {
  if (is_open()) {
    close_panel();
  } else {
    open();
  }
}

// ---- Placement and size -------------------------------------------------------------------

QRect Spotlight::_target_rect() const {
  // An overlay 1000 px wide gives 820 and one 300 px wide gives 320, before the cap at WIDTH.
  const int w = std::min(WIDTH, std::max(320, int(0.82 * width())));
  // Can be negative when the overlay is narrower than the panel. Floor division rounds that down
  // too: (301 - 320) / 2 gives -10, where C++ division gives -9.
  const int left = int(floor_division::floor_div(width() - w, 2));
  // Depends on the overlay's height alone (700 gives 140, 100 gives 24), so once open the panel's
  // top edge stays put while its list grows downward.
  const int top = std::max(24, int(0.2 * height()));
  return {left, top, w, _panel_h};
}

void Spotlight::_grow(double value) {
  _progress = value;
  _place();
  // The whole overlay is repainted, since the dimming over all of it follows _progress.
  update();
}

void Spotlight::_place() {
  const QRect target = _target_rect();
  const double p = _progress;
  double sx = 1.0, sy = 1.0;
  if (!anim::reduce_motion()) {
    // Growth starts at 86% of the width and 55% of the height. Halfway, a 600 x 200 target is
    // drawn at 558 x 155. With reduced motion the size stays full and only the opacities change.
    sx = 0.86 + 0.14 * p;
    sy = 0.55 + 0.45 * p;
  }
  const int w = std::max(40, int(std::floor(target.width() * sx)));
  const int h = std::max(30, int(std::floor(target.height() * sy)));
  const QPoint c = target.center();
  const QRect before = panel->geometry();
  panel->setGeometry(c.x() - w / 2, c.y() - h / 2, w, h);
  // The shadow is this overlay's own painting, outside the panel: a panel that shrinks leaves
  // its old band to be painted over.
  if (panel->geometry() != before) update(_shadow_rect(before) | _shadow_rect(panel->geometry()));
  // The content keeps the target size and is centred in the panel, so rows do not reflow during
  // the growth; the panel's edges cut off the rest. A 558 px panel with a 600 px target puts the
  // content at x = -21.
  _content->setGeometry(int(floor_division::floor_div(w - target.width(), 2)),
                        int(floor_division::floor_div(h - target.height(), 2)), target.width(), target.height());
  // Invisible up to 0.2, half at 0.5, full from 0.8: the controls appear only once the panel has
  // some size, and are gone before it finishes closing.
  _fade->setOpacity(std::clamp((p - 0.2) / 0.6, 0.0, 1.0));
  panel->update();
}

int Spotlight::_wanted_height() {
  // Explicitly hidden children are left out of the hint: the pill row outside the new and
  // search modes, the row list without rows.
  QLayout* layout = _content->layout();
  // Drops the cached hint, so children shown, hidden or refilled just before are counted.
  layout->invalidate();
  return std::max(64, layout->sizeHint().height());
}

void Spotlight::_resize_panel() {
  const int wanted = _wanted_height();
  if (wanted == _panel_h) return;
  // Stopped before either path below, or an older glide would go on overwriting the new height.
  _stop(_height_anim);
  // Hidden or still opening, the height is simply set, as the growth already hides the step. Only
  // an open panel glides.
  if (!isVisible() || _progress < 1.0) {
    _panel_h = wanted;
    _place();
    return;
  }
  _height_anim = spotlight::_anim(this, _ms(HEIGHT_GLIDE_MS), [this](double v) { _set_height(v); },
                                  {.start = double(_panel_h), .end = double(wanted)});
}

void Spotlight::_set_height(double value) {
  // Rounds to the nearest whole pixel, halves to the even one: 210.5 becomes 210 and 211.5 becomes
  // 212.
  _panel_h = int(std::nearbyint(value));
  _place();
}

// ---- Events and painting ------------------------------------------------------------------

bool Spotlight::eventFilter(QObject* watched, QEvent* event) {
  bool swallow = false;
  guarded::run([&] {
    if (watched == line && event->type() == QEvent::KeyPress) {
      // True means the overlay used the key, and the line never sees it; otherwise the line
      // handles it as ordinary typing.
      swallow = _key(static_cast<QKeyEvent*>(event));
      return;
    }
    // Only while shown: a hidden overlay is given the page's rectangle when it opens.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
      // The new size triggers resizeEvent, which places the panel again.
      setGeometry(parentWidget()->rect());
    }
  });
  return swallow || QWidget::eventFilter(watched, event);
}

void Spotlight::keyPressEvent(QKeyEvent* event) {
  // Escape closes it wherever in the overlay the keyboard is (a pill a click focused).
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    guarded::run([this] { close_panel(); });
    return;
  }
  QWidget::keyPressEvent(event);
}

void Spotlight::_keep_keyboard(QWidget* now) {
  // Left alone: no focused widget at all, a control of the overlay, and anything in another
  // window, such as a dialog. What remains is a widget of the page behind, and the line takes the
  // keyboard back from it. The focus change this causes names the line, which passes this test, so
  // it does not loop.
  if (!is_open() || !now || now == this || isAncestorOf(now) || now->window() != window()) return;
  // The menus opened from the keyboard (F10, Alt) hold it there until a command runs.
  if (qobject_cast<QMenuBar*>(now)) return;
  line->setFocus(Qt::OtherFocusReason);
}

void Spotlight::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  guarded::run([this] { _place(); });
}

void Spotlight::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  guarded::run([&] {
    if (!panel->geometry().contains(at)) close_panel();
  });
  // Accepted inside the panel and out, so a click on the dimmed area closes the overlay without
  // also pressing something on the page below.
  event->accept();
}

void Spotlight::paintEvent(QPaintEvent*) {
  guarded::run([this] {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor dim(0, 0, 0);
    dim.setAlphaF(float(std::clamp(0.32 * _progress, 0.0, 1.0)));
    // Dimming first, then the shadow over it; the panel is a child widget and is painted after
    // both.
    p.fillRect(rect(), dim);
    _paint_shadow(p);
  });
}

QRect Spotlight::_shadow_rect(const QRect& panel_rect) {
  // Moved down by the drop, but always 2 * SHADOW_BLUR wider and taller than the panel, the same
  // proportions the cached image is built from.
  return panel_rect.adjusted(-SHADOW_BLUR, -SHADOW_BLUR + SHADOW_DROP, SHADOW_BLUR, SHADOW_BLUR + SHADOW_DROP);
}

void Spotlight::_paint_shadow(QPainter& painter) {
  const QRect r = panel->geometry();
  if (r.width() < 2 || r.height() < 2 || _progress <= 0.0) return;
  const int blur = SHADOW_BLUR;
  const QSize key(r.width(), r.height());
  // Keyed by size alone: position and opacity are applied when drawing, so moving or fading reuses
  // the image. Each new size during a growth or glide builds another, which the small scale keeps
  // cheap.
  if (!_shadow_cache || _shadow_cache->first != key) {
    // Not a real blur: the shape at an eighth of the size, stretched back with smooth filtering.
    const int iw = std::max(4, (r.width() + 2 * blur) / SHADOW_SCALE);
    const int ih = std::max(4, (r.height() + 2 * blur) / SHADOW_SCALE);
    QImage image(iw, ih, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter ip(&image);
    ip.setRenderHint(QPainter::Antialiasing);
    ip.setPen(Qt::NoPen);
    ip.setBrush(QColor(0, 0, 0, 255));
    // The clear border around the shape. Stretched back eightfold it is SHADOW_BLUR wide again,
    // which puts the shape's edge at the panel's edge.
    const double inset = double(blur) / SHADOW_SCALE;
    const double radius = GlassPanel::RADIUS / SHADOW_SCALE;
    ip.drawRoundedRect(QRectF(inset, inset, iw - 2 * inset, ih - 2 * inset), radius, radius);
    ip.end();
    _shadow_cache.emplace(key, std::move(image));
  }
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Fades with the panel up to 0.42. Set between save and restore, so the opacity does not stay on
  // the caller's painter.
  painter.setOpacity(std::clamp(0.42 * _progress, 0.0, 1.0));
  painter.drawImage(QRectF(_shadow_rect(r)), _shadow_cache->second);
  painter.restore();
}

}  // namespace spotlight
