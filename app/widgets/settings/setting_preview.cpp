/*
 * Plays a short captioned WebP clip about a setting in a popup card hung from a "Preview" button.
 * preview_button creates the button only if the name is in the table, its file exists and Qt can
 * play WebP. A click builds a PreviewPopover, which loads the clip, finds its place through
 * hang_from, shows itself and then starts the movie; MovieView repaints at each new frame. The
 * availability checks go through one shared, replaceable Probe.
 */
#include "widgets/settings/setting_preview.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "look/theme.h"
#include "system/paths.h"
#include "widgets/key_focus.h"
#include "widgets/sheet_paint.h"

namespace setting_preview {

const std::vector<Preview>& PREVIEWS() {
  static const std::vector<Preview> previews = {
      {"cards", "Task cards", "Relaxed gives each task room. Compact fits more on screen."},
      {"dock", "Live Dock icon", "With it on, the Dock icon's rings fill as you finish today's tasks."},
      {"board", "Board layout", "Board, Adaptive grid and List, with one busy list."},
      {"tahoe", "Tahoe look", "The glass look, then the minimal one."},
      {"header", "Compact header", "The full header, then the compact one: today's numbers take turns in one chip."},
  };
  return previews;
}

// The match is exact, and an unknown name gives null. The table is a constant static, so the
// returned pointer stays valid.
const Preview* find(const QString& name) {
  for (const Preview& p : PREVIEWS())
    if (p.name == name) return &p;
  return nullptr;
}

QString preview_path(const QString& name) {
  // "cards" becomes "preview-cards.webp". The name goes in unchecked, so available and the popover
  // look it up in the table first.
  const std::string file = "preview-" + name.toStdString() + ".webp";
  return QString::fromStdString(paths::resource_path(file).string());
}

namespace {

Probe real_probe() {
  return {[](const std::filesystem::path& path) {
            std::error_code ec;
            // With the error code, a path that cannot be examined gives false instead of throwing.
            return std::filesystem::is_regular_file(path, ec);
          },
          [] { return QImageReader::supportedImageFormats(); }, [] { return QMovie::supportedFormats(); }};
}

}  // namespace

Probe& _probe() {
  // Handed out by reference so that its functions can be replaced; _reset_probe puts the real ones
  // back.
  static Probe probe = real_probe();
  return probe;
}

void _reset_probe() { _probe() = real_probe(); }

bool can_play_webp() {
  const QByteArray webp("webp");
  // QMovie lists only formats whose reader can animate, so support for still WebP images is not
  // enough.
  return _probe().image_formats().contains(webp) && _probe().movie_formats().contains(webp);
}

bool available(const QString& name) {
  // Comes first so that an unknown name never becomes a path to look up.
  if (!find(name)) return false;
  if (!_probe().is_regular_file(std::filesystem::path(preview_path(name).toStdString()))) return false;
  return can_play_webp();
}

// Across, with an area from 100 to 499 and a card 200 wide, x is held between 104 and 296: 350
// becomes 296 and 50 becomes 104. If the card is too wide for the area, the left edge wins, since
// the maximum is applied last. An invalid area leaves its axis alone.
QPoint _place(QPoint spot, QSize size, const QRect& across, const QRect& down) {
  // 4 px clear of each edge: QRect's right and bottom are the last pixels inside.
  if (across.isValid())
    spot.setX(std::max(across.left() + 4, std::min(spot.x(), across.right() + 1 - 4 - size.width())));
  // Down, the spot moves only when the card would pass the bottom, and then no higher than 4 px
  // below the top.
  if (down.isValid() && spot.y() + size.height() > down.bottom() + 1 - 4)
    spot.setY(std::max(down.top() + 4, down.bottom() + 1 - 4 - size.height()));
  return spot;
}

// Picks the area for each axis, counting only what lies on the available screen. A fit means the
// card plus 4 px on both sides: a card 300 wide needs 308, so a sheet of 280 is passed over for a
// window of 900. With no screen given, the last resort is a null rectangle, which _place skips.
std::pair<QRect, QRect> _bounds(const QRect& sheet, const QRect& window, QSize size, std::optional<QRect> available) {
  const auto within = [&](const QRect& r) { return available ? r & *available : r; };
  const QRect screen = available.value_or(QRect());
  const QRect in_window = within(window), in_sheet = within(sheet);
  const auto wide = [&](const QRect& r) { return r.width() >= size.width() + 8; };
  const QRect across = wide(in_sheet) ? in_sheet : wide(in_window) ? in_window : screen;
  // The sheet is not considered for the height, so the card may hang past its lower edge.
  return {across, in_window.height() >= size.height() + 8 ? in_window : screen};
}

QPoint hang_from(const QWidget* anchor, QPoint spot, QSize size) {
  std::optional<QRect> area;
  if (QScreen* screen = anchor->screen()) area = screen->availableGeometry();
  // A sheet stands over the window of its parent; a window of its own is both.
  const QWidget* sheet = anchor->window();
  const QWidget* window = sheet->parentWidget() ? sheet->parentWidget()->window() : sheet;
  // The geometry of a top-level window is in screen coordinates, as is the spot mapped below.
  const auto [across, down] = _bounds(sheet->geometry(), window->geometry(), size, area);
  return _place(anchor->mapToGlobal(spot), size, across, down);
}

PreviewButton* preview_button(const QString& name, QWidget* parent) {
  // Null means there is nothing to show, so the caller has to check before placing the button.
  if (name.isEmpty() || !available(name)) return nullptr;
  return new PreviewButton(name, parent);
}

}  // namespace setting_preview

// ---- The view -------------------------------------------------------------------------------

MovieView::MovieView(QMovie* m, QWidget* parent) : QWidget(parent), movie(m) {
  setFixedSize(setting_preview::CLIP_SIZE);
  connect(movie, &QMovie::frameChanged, this, [this](int) { update(); });
}

void MovieView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  const QRectF r(rect());
  QPainterPath shape;
  shape.addRoundedRect(r, RADIUS, RADIUS);
  p.setClipPath(shape);
  const QPixmap frame = movie->currentPixmap();
  // There is no pixmap until a frame has been decoded, and none at all if no file was set; the
  // rounded area then shows the plain surface colour.
  if (frame.isNull()) {
    p.fillRect(r, QColor(theme::current_tokens().surface));
    return;
  }
  // The frame is stretched to the fixed view size, whatever its own pixel size.
  p.drawPixmap(r, frame, QRectF(frame.rect()));
}

// ---- The popover ----------------------------------------------------------------------------

PreviewPopover::PreviewPopover(const QString& preview_name, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), name(preview_name) {
  setObjectName(QStringLiteral("settingPreview"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  sheet::make_solid(this, theme::corner(16));

  const setting_preview::Preview* preview = setting_preview::find(name);
  setAccessibleName((preview ? preview->title : QString()) + QStringLiteral(" preview"));
  // Only a known name becomes a file name; another opens nothing.
  movie = new QMovie(this);
  if (preview) {
    movie->setFormat("webp");
    movie->setFileName(setting_preview::preview_path(name));
  }
  // Frames are decoded as they play, so the whole clip is not held in memory.
  movie->setCacheMode(QMovie::CacheNone);
  view = new MovieView(movie, this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 12);
  column->setSpacing(8);
  column->addWidget(view);
  caption = new QLabel(preview ? preview->caption : QString());
  caption->setObjectName(QStringLiteral("settingsNote"));
  caption->setTextFormat(Qt::PlainText);
  caption->setWordWrap(true);
  // Lets the layout make the caption narrower than the minimum the label would ask for itself.
  caption->setMinimumWidth(1);
  caption->setContentsMargins(4, 0, 4, 0);
  column->addWidget(caption);
}

void PreviewPopover::show_under(QWidget* anchor) {
  // The size must be settled first, as the position depends on it. For a button 90 wide and a card
  // 340 wide, x is 90 - 340 + 10 = -240, which puts the card's right edge 10 px beyond the
  // button's.
  adjustSize();
  move(setting_preview::hang_from(anchor, QPoint(anchor->width() - width() + 10, anchor->height() + 6), size()));
  show();
  movie->start();
}

void PreviewPopover::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QFrame::keyPressEvent(event);
}

void PreviewPopover::closeEvent(QCloseEvent* event) {
  movie->stop();
  QFrame::closeEvent(event);
}

void PreviewPopover::hideEvent(QHideEvent* event) {
  // A card can be hidden without being closed, so the movie stops here too; stopping it twice does
  // nothing.
  movie->stop();
  QFrame::hideEvent(event);
}

// ---- The link -------------------------------------------------------------------------------

PreviewButton::PreviewButton(const QString& preview_name, QWidget* parent) : QAbstractButton(parent), name(preview_name) {
  setText(QStringLiteral("Preview"));
  setObjectName(QStringLiteral("settingPreviewButton"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  key_focus::wear_ring(this);
  const setting_preview::Preview* preview = setting_preview::find(name);
  setAccessibleName(QStringLiteral("Preview ") + (preview ? preview->title : QString()));
  QFont f = font();
  f.setPixelSize(12);
  f.setWeight(QFont::DemiBold);
  setFont(f);
  // Of the extra 30 px, 21 lie before the text, for the triangle, and 9 after it. The font is set
  // above because this width is measured with it.
  setFixedSize(QFontMetrics(f).horizontalAdvance(text()) + 30, 24);
  connect(this, &QAbstractButton::clicked, this, [this] { open_preview(); });
}

PreviewPopover* PreviewButton::open_preview() {
  // A click while the card is visible returns that card instead of stacking a second one.
  if (popover && popover->isVisible()) return popover;
  auto* card = new PreviewPopover(name, window());
  popover = card;
  card->show_under(this);
  // Emitted after show_under, so receivers get a card that is already placed and started.
  emit opened(card);
  return card;
}

void PreviewButton::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  const QColor accent(t.accent);
  const bool lit = underMouse() || isDown();
  const QColor ink = lit ? accent.lighter(120) : accent;
  if (lit) {
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(pill, theme::qcolor(t.accent, 28));
  }
  key_focus::paint_ring(p, *this, QRectF(rect()), 12);
  const double cy = height() / 2.0;
  // In the 24 px button the triangle runs from 7.5 to 16.5 down and from 9 to 16.5 across, which
  // leaves 4.5 px before the text at 21.
  const QPointF triangle[] = {{9, cy - 4.5}, {9, cy + 4.5}, {16.5, cy}};
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPolygon(triangle, 3);
  p.setPen(ink);
  p.setFont(font());
  p.drawText(QRectF(21, 0, width() - 21, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
