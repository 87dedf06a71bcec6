#include "widgets/imports/imports_parts.h"

#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSizePolicy>

#include <algorithm>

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
  auto* button = new QPushButton(text);
  button->setObjectName(QStringLiteral("link"));
  // Rows repeat these by the hundred: the application sheet's rule sizes them, not a sheet of
  // each button's own.
  button->setProperty("small", QStringLiteral("true"));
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
      static QHash<QString, int> heights;
      const QString key = text().font().key();
      auto it = heights.constFind(key);
      if (it == heights.constEnd()) it = heights.insert(key, PaintedText(QStringLiteral("x"), text().font(), true).natural_size().height());
      least_height_ = *it;
    } else {
      least_height_ = text().natural_size().height();
    }
  }
  return {0, least_height_};
}

QSize RowText::sizeHint() const { return minimumSize(); }
