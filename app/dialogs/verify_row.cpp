#include "dialogs/verify_row.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "look/layer_cache.h"
#include "look/theme.h"
#include "rules/imports_texts.h"
#include "widgets/controls.h"
#include "widgets/plain.h"

namespace dialogs {

VerifyRow::VerifyRow(const QString& title, std::vector<Line> lines, QCheckBox* check, QWidget* parent)
    : QWidget(parent), check_(check) {
  setObjectName(QStringLiteral("verifyRow"));
  const theme::ThemeTokens& t = theme::current_tokens();
  panel_ = controls::_color(t.panel_soft);
  border_ = controls::_color(t.line);
  title_color_ = controls::_color(t.text);
  radius_ = static_cast<int>(theme::corner(12));

  title_ = PaintedText(imports_view::breakable(title), sized_font(font(), 13, QFont::DemiBold), true);
  QStringList spoken;
  for (Line& line : lines) {
    lines_.emplace_back(imports_view::breakable(line.text), sized_font(font(), 12, QFont::Medium), true);
    colors_.push_back(line.color);
    spoken << line.text;
  }
  setAccessibleName(title);
  setAccessibleDescription(spoken.join(QLatin1Char('\n')));
  setToolTip(plain::plain_tooltip(title));

  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  if (check_) {
    check_->setParent(this);
    check_->resize(check_->sizeHint());
    check_->move(PAD_X, PAD_Y);
  }
}

int VerifyRow::text_left() const { return PAD_X + (check_ ? check_->sizeHint().width() + GAP : 0); }

int VerifyRow::text_height(const PaintedText& text, int width) const {
  // An empty line still takes its line, so rows with and without a calendar name line up.
  if (text.text().isEmpty()) return QFontMetrics(text.font()).height();
  return text.height_for_width(width);
}

int VerifyRow::heightForWidth(int width) const {
  const int text_width = std::max(1, width - text_left() - PAD_X);
  int h = text_height(title_, text_width);
  for (const PaintedText& line : lines_) h += LINE_GAP + text_height(line, text_width);
  const int check_h = check_ ? check_->sizeHint().height() : 0;
  return PAD_Y + std::max(h, check_h) + PAD_Y;
}

QSize VerifyRow::sizeHint() const {
  const int width = 420;
  return {width, heightForWidth(width)};
}

// The height follows the width given (heightForWidth); measured at the narrowest width it would
// make every row's scroll area far taller than its rows.
QSize VerifyRow::minimumSizeHint() const {
  return {text_left() + PAD_X + 40, PAD_Y + QFontMetrics(title_.font()).height() + PAD_Y};
}

void VerifyRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (check_) check_->move(PAD_X, PAD_Y);
}

void VerifyRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect());
  const auto panel = [&](QPainter& q) {
    q.setPen(QPen(border_, 1));
    q.setBrush(panel_);
    q.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
  };
  layer_cache::Key key("verify-row");
  key.add(box.width()).add(box.height()).add(panel_.name(QColor::HexArgb)).add(border_.name(QColor::HexArgb)).add(radius_);
  if (!layer_cache::paint(p, box, key, panel)) panel(p);

  const int left = text_left();
  const int text_width = std::max(1, width() - left - PAD_X);
  int y = PAD_Y;
  title_.paint(p, QRect(left, y, text_width, text_height(title_, text_width)), title_color_);
  y += text_height(title_, text_width);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    y += LINE_GAP;
    const int h = text_height(lines_[i], text_width);
    if (!lines_[i].text().isEmpty()) lines_[i].paint(p, QRect(left, y, text_width, h), colors_[i]);
    y += h;
  }
}

}  // namespace dialogs
