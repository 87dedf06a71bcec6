#include "widgets/imports/imports_parts.h"

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QSizePolicy>
#include <QStyle>

#include <algorithm>
#include <utility>
#include <vector>

#include "look/theme.h"
#include "rules/imports_texts.h"
#include "widgets/plain.h"
#include "widgets/press_cooldown.h"
#include "widgets/sheet_messages.h"

namespace imports_view {

QLabel* _shrinkable(QLabel* label) {
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  label->setSizePolicy(policy);
  label->setMinimumWidth(0);
  return label;
}

QLabel* _error_label() {
  QLabel* label = plain::label(QString(), {.size = 12, .weight = 600, .color = theme::current_tokens().danger, .wrap = true});
  label->hide();
  return label;
}

QPushButton* _link_button(const QString& text, const QString& tip, const QString& name) {
  auto* button = new RowButton(text);
  button->setObjectName(QStringLiteral("link"));
  // Rows repeat these by the hundred: the application sheet's rule sizes them, matched by the
  // class's "small", not a sheet of each button's own.
  button->setCursor(Qt::PointingHandCursor);
  if (!tip.isEmpty()) button->setAccessibleDescription(tip);
  if (!name.isEmpty()) button->setAccessibleName(name);
  return button;
}

void _notice(QWidget* parent, const QString& text, bool warning) {
  const QString title = QStringLiteral("Orvane");
  if (warning) sheet::warning(parent, title, text);
  else sheet::information(parent, title, text);
}

void _drop_layout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    else if (QLayout* inner = item->layout()) _drop_layout(inner);
    delete item;
  }
}

StyleKey _style_key() { return {theme::active_theme(), theme::tahoe()}; }

QString sync_cooldown_key(const QString& feed_id) {
  QString key = QString::fromLatin1(SYNC_COOLDOWN_KEY.data(), static_cast<qsizetype>(SYNC_COOLDOWN_KEY.size()));
  return key.replace(key.indexOf(QLatin1String("{}")), 2, feed_id);
}

int _cooldown_left(const QString& feed_id) { return press_cooldown::cooldown_left(sync_cooldown_key(feed_id)); }

void _press_cooldown(const QString& feed_id) { press_cooldown::_press(sync_cooldown_key(feed_id)); }

}  // namespace imports_view

// Its least height is a painted text's: the bounding box of its words on one line. The words of
// one font on one line make the same box whatever they are, so a text of Latin letters takes the
// box of a probe in its font, worked out once; any other text (a fallback font's glyphs may be
// taller, line breaks add lines) measures itself, once.
QSize RowText::minimumSize() const {
  if (least_height_ < 0) {
    const QString& shown = text().text();
    const bool latin = std::all_of(shown.cbegin(), shown.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x250; });
    if (latin && !shown.isEmpty()) {
      // The GUI thread alone lays rows out.
      static QHash<QFont, int> heights;
      const QFont& font = text().font();
      auto it = heights.constFind(font);
      if (it == heights.constEnd()) it = heights.insert(font, PaintedText(QStringLiteral("x"), font, true).natural_size().height());
      least_height_ = *it;
    } else {
      least_height_ = text().natural_size().height();
    }
  }
  return {0, least_height_};
}

QSize RowText::sizeHint() const { return minimumSize(); }

namespace {

// What a row button's size depends on when no widget above it has a sheet of its own.
struct ButtonLook {
  QString text;
  QFont font;
  const QStyle* style = nullptr;
  QString object_name;
  int dpi = 0;
  bool enabled = true;
  bool auto_default = false;
  bool operator==(const ButtonLook&) const = default;
};

bool under_own_sheet(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (!w->styleSheet().isEmpty()) return true;
  return false;
}

}  // namespace

QSize RowButton::sizeHint() const {
  ensurePolished();
  if (!icon().isNull() || menu() || under_own_sheet(this)) return QPushButton::sizeHint();
  // The GUI thread alone lays buttons out. A new application sheet (a theme change) starts over.
  static QString sheet;
  static std::vector<std::pair<ButtonLook, QSize>> sizes;
  const QString now = qApp->styleSheet();
  if (!now.isSharedWith(sheet) && now != sheet) {
    sheet = now;
    sizes.clear();
  }
  ButtonLook look{text(), font(), style(), objectName(), logicalDpiY(), isEnabled(), autoDefault()};
  for (const auto& [known, size] : sizes)
    if (known == look) return size;
  const QSize size = QPushButton::sizeHint();
  if (sizes.size() >= 64) sizes.erase(sizes.begin());
  sizes.emplace_back(std::move(look), size);
  return size;
}

bool RowButton::_paints_at_rest() const {
  return isEnabled() && !underMouse() && !hasFocus() && !isDown() && !isChecked() && !isDefault() && icon().isNull() &&
         !menu() && !text().contains(QLatin1Char('&')) && !under_own_sheet(this);
}

// As the style draws a flat link button's label: the words centred in its box (the sheet's
// padding is the same on both sides), in the button text colour.
void RowButton::paintEvent(QPaintEvent* event) {
  if (!_paints_at_rest()) {
    QPushButton::paintEvent(event);
    return;
  }
  QPainter p(this);
  p.setPen(palette().color(QPalette::ButtonText));
  p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}
