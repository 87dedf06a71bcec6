/*
 * Restyles the stock combo box list as a rounded panel, places it and fades it in. showPopup
 * dresses the list's window once, then lets the stock code open it; during that call the event
 * filter puts the window in place on its Show event. The geometry is applied again afterwards, and
 * the fade starts from zero opacity. combo_popup_geometry does the placing from plain numbers, and
 * its height assumes the row height the delegate reports.
 */
#include "widgets/forms/round_combo.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QScreen>
#include <algorithm>

#include "look/theme.h"
#include "widgets/controls.h"
#include "widgets/sheet_paint.h"

namespace {

constexpr const char* DRESSED_PROPERTY = "orvaneRounded";
constexpr int LIST_PADDING = 10;  // the view's 4 px padding on both sides, and the frame

}  // namespace

ComboRowDelegate::ComboRowDelegate(RoundCombo* combo) : QStyledItemDelegate(combo), combo_(combo) {}

QSize ComboRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QSize stock = QStyledItemDelegate::sizeHint(option, index);
  // The stock width grows by 28 px towards the text insets and the check. The height is fixed,
  // because the popup's height is computed as rows times ROW_H.
  return QSize(stock.width() + 28, ROW_H);
}

QFont ComboRowDelegate::row_font(const QFont& base, bool current) {
  QFont f(base);
  f.setPixelSize(13);
  f.setWeight(current ? QFont::DemiBold : QFont::Normal);
  return f;
}

void ComboRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const theme::ThemeTokens& t = theme::current_tokens();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(option.rect).adjusted(2, 1, -2, -1);
  if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
    QPainterPath path;
    path.addRoundedRect(r, 7, 7);
    painter->fillPath(path, controls::_color(t.accent, 0.2));
  }
  // Asked of the combo, not of the option's state: the selected state follows the highlight as it
  // moves through the open list, while the check stays on the real choice.
  const bool current = index.row() == combo_->currentIndex();
  const QFont font = row_font(painter->font(), current);
  painter->setFont(font);
  painter->setPen(controls::_color(t.text));
  // The 26 px on the right are kept clear in unchecked rows too; the check's points lie 9.5 to
  // 18.5 px from the row's right edge.
  const QRectF text_rect = r.adjusted(10, 0, -26, 0);
  const QString text = index.data(Qt::DisplayRole).toString();
  // Measured with the row's own font, since the DemiBold of the current row runs wider than the
  // normal weight.
  const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, static_cast<int>(text_rect.width()));
  painter->drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter, shown);
  if (current) {
    QPen pen(controls::_color(t.accent), 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const double cx = r.right() - 14;
    const double cy = r.center().y();
    QPainterPath check;
    check.moveTo(cx - 4.5, cy + 0.2);
    check.lineTo(cx - 1.5, cy + 3.2);
    check.lineTo(cx + 4.5, cy - 3.2);
    painter->drawPath(check);
  }
  painter->restore();
}

QRect combo_popup_geometry(const QRect& box_global, int stock_width, int rows, const QRect& available) {
  const int height = rows * ComboRowDelegate::ROW_H + LIST_PADDING;
  // At least as wide as the box, at most 120 px wider: for a 200 px box a stock width of 400 gives
  // 320, and 150 gives 200.
  const int width = std::max(box_global.width(), std::min(stock_width, box_global.width() + RoundCombo::WIDER_BY));
  // Top plus height, because QRect::bottom() is one pixel less.
  const QPoint below(box_global.left(), box_global.top() + box_global.height() + RoundCombo::POPUP_GAP);
  int y = below.y();
  // Five rows are 5 * 32 + 10 = 170 high. Under a 40 px box at 900 the list would start at 944 and
  // end at 1114; if the free area ends at 1079, it opens above, at 900 - 4 - 170 = 726.
  if (y + height > available.bottom()) y = box_global.top() - RoundCombo::POPUP_GAP - height;
  const int x = std::min(std::max(below.x(), available.left()), available.right() - width);
  return QRect(x, y, width, height);
}

RoundCombo::RoundCombo(QWidget* parent) : QComboBox(parent) {
  // Setting a delegate doesn't hand over ownership; the combo owns it as its parent, so the
  // delegate's pointer back stays valid while it is in use.
  setItemDelegate(new ComboRowDelegate(this));
  view()->setAutoFillBackground(false);
  view()->viewport()->setAutoFillBackground(false);
  view()->setStyleSheet(QStringLiteral("QAbstractItemView { background: transparent; border: none; padding: 4px; }"));
  // Without tracking, moves with no button pressed would not reach the view.
  view()->setMouseTracking(true);
}

QWidget* RoundCombo::popup_window() const {
  QWidget* popup = view()->window();
  return popup == window() ? nullptr : popup;
}

QRect RoundCombo::popup_geometry() const {
  QWidget* popup = popup_window();
  // An empty list still gets the height of one row.
  const int rows = std::max(1, std::min(count(), maxVisibleItems()));
  const QRect box_global(mapToGlobal(QPoint(0, 0)), size());
  // The screen the box stands on: a window's own screen is known only once it has been shown
  // and placed there.
  QScreen* s = QGuiApplication::screenAt(box_global.center());
  if (!s) s = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect available = s ? s->availableGeometry() : QRect();
  // The popup's present width stands for the stock width. Feeding a result back in changes
  // nothing: 320 for a 200 px box stays 320, so this can run twice in one opening.
  return combo_popup_geometry(box_global, popup ? popup->width() : width(), rows, available);
}

bool RoundCombo::eventFilter(QObject* watched, QEvent* event) {
  // The list takes its place before its window maps: a window shown at the stock place and moved
  // after is where a window manager may leave it, or stack it, for a moment or for good.
  if (opening_ && event->type() == QEvent::Show && watched == popup_window())
    static_cast<QWidget*>(watched)->setGeometry(popup_geometry());
  return QComboBox::eventFilter(watched, event);
}

void RoundCombo::showPopup() {
  QWidget* popup = popup_window();
  if (popup && !popup->property(DRESSED_PROPERTY).toBool()) {
    // Changing window flags hides a visible window, so this has to happen before the stock
    // opening. The property marks the window itself, so the dressing isn't repeated on later
    // openings.
    popup->setWindowFlags(popup->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    popup->setAttribute(Qt::WA_TranslucentBackground, true);
    popup->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    sheet::make_solid(popup, 10.0);
    popup->installEventFilter(this);
    popup->setProperty(DRESSED_PROPERTY, true);
  }
  // Must be set before the stock call, during which the Show event arrives; the guard clears it on
  // the early return as well.
  opening_ = true;
  const auto done = qScopeGuard([this] { opening_ = false; });
  QComboBox::showPopup();
  if (!popup) return;

  popup->setGeometry(popup_geometry());
  // Over the sheet it opens from, whatever the window manager did with the sheet meanwhile.
  popup->raise();

  // Two running fades would both write the opacity. The old one was started to delete itself when
  // stopped, so it needs no further cleanup.
  if (popup_anim_) popup_anim_->stop();
  popup->setWindowOpacity(0.0);
  auto* fade = new QPropertyAnimation(popup, "windowOpacity", popup);
  fade->setDuration(POPUP_FADE_MS);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  fade->setEasingCurve(QEasingCurve::OutCubic);
  popup_anim_ = fade;
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}
