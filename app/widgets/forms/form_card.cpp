/*
 * Assembles form rows inside a rounded card and paints the card with its hairlines. Both add_row
 * forms get an empty row from _row, put their label in, and let _finish add the control and record
 * the row. That record drives paintEvent, which draws a line at the top of later visible rows, so
 * a widget added through add_widget gets none.
 */
#include "widgets/forms/form_card.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "look/theme.h"
#include "widgets/controls.h"
#include "widgets/plain.h"

using controls::_color;
using controls::_lerp;

FormCard::FormCard(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FormCard"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
}

QWidget* FormCard::_row(QWidget* control) {
  auto* row = new QWidget(this);
  // The 16 is the row's 8 px margins above and below: a 40 px control needs 56 and gets the
  // standard 58, a 100 px one gets 116. The minimum is read once, so set it on the control before
  // adding the row.
  row->setMinimumHeight(std::max(ROW_HEIGHT, control->minimumHeight() + 16));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(18, 8, 14, 8);
  line->setSpacing(12);
  return row;
}

QWidget* FormCard::add_row(const QString& label, QWidget* control, const FormRowOptions& options) {
  QWidget* row = _row(control);
  // The cast is valid because _row gives its rows a QHBoxLayout; changing that layout means
  // changing three casts.
  auto* line = static_cast<QHBoxLayout*>(row->layout());
  const theme::ColorVars& c = theme::colors();
  QLabel* title = plain::sheet_label(label, QStringLiteral("font-size: 14px; font-weight: 600; color: %1;").arg(c.TEXT));
  if (!options.caption.isEmpty()) {
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(title);
    column->addWidget(plain::sheet_label(options.caption, QStringLiteral("font-size: 12px; color: %1;").arg(c.TEXT_MUTED)));
    line->addWidget(stack, 1, Qt::AlignVCenter);
  } else {
    // The stretch gives the label the spare width and keeps the control at the right edge.
    line->addWidget(title, 1);
  }
  return _finish(row, control, options);
}

QWidget* FormCard::add_row(QWidget* label, QWidget* control, const FormRowOptions& options) {
  QWidget* row = _row(control);
  static_cast<QHBoxLayout*>(row->layout())->addWidget(label, 1);
  return _finish(row, control, options);
}

QWidget* FormCard::_finish(QWidget* row, QWidget* control, const FormRowOptions& options) {
  if (options.control_width && *options.control_width != 0) control->setFixedWidth(*options.control_width);
  static_cast<QHBoxLayout*>(row->layout())->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
  layout_->addWidget(row);
  // Recorded in layout order, which paintEvent needs to tell the first row from the rest.
  rows_.append(row);
  return row;
}

void FormCard::add_widget(QWidget* widget) { layout_->addWidget(widget); }

void FormCard::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
  p.fillPath(path, _color(t.surface));
  QPen edge(_color(t.line));
  edge.setWidthF(1.0);
  p.setPen(edge);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);

  QPen hair(_lerp(_color(t.surface), _color(t.line), 0.7));
  hair.setWidthF(1.0);
  p.setPen(hair);
  // The first row added never gets a line, even while hidden. Visibility is asked relative to
  // the card, so an unshown card renders the same lines it will show.
  for (int i = 1; i < rows_.size(); ++i) {
    QWidget* row = rows_.at(i);
    if (!row->isVisibleTo(this)) continue;
    // Half a pixel down, so the 1 px line fills one pixel row instead of blurring over two.
    const double y = row->geometry().top() + 0.5;
    p.drawLine(QPointF(18, y), QPointF(width() - 18, y));
  }
}

namespace fields {

QLabel* section_caption(const QString& text) {
  // The muted colour is written into the style text here, once, from the theme current at the
  // call.
  return plain::sheet_label(text.toUpper(),
                      QStringLiteral("font-size: 11px; font-weight: 700; letter-spacing: 1px; color: %1; "
                                     "padding-left: 4px;")
                          .arg(theme::colors().TEXT_MUTED));
}

}  // namespace fields
