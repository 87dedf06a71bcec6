/*
 * Builds the labels, link buttons and messages that the imports widgets share, and works out the
 * key each import's cooldown is kept under. The cooldown helpers hold no state themselves: both
 * pass the key from `sync_cooldown_key` to `press_cooldown`. `RowText` answers layouts with a
 * height estimated from its font.
 */
#include "widgets/imports_parts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSizePolicy>

#include "look/theme.h"
#include "rules/imports_texts.h"
#include "widgets/plain.h"
#include "widgets/press_cooldown.h"
#include "widgets/sheet_messages.h"

namespace imports_view {

QLabel* _shrinkable(QLabel* label) {
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The new policy replaces the label's whole one, so height-for-width has to be set again or
  // wrapped lines would not get their height.
  policy.setHeightForWidth(true);
  label->setSizePolicy(policy);
  label->setMinimumWidth(0);
  return label;
}

QLabel* _error_label() {
  // The danger colour is read once here; a later theme change does not recolour the label.
  QLabel* label = plain::label(QString(), {.size = 12, .weight = 600, .color = theme::current_tokens().danger, .wrap = true});
  label->hide();
  return label;
}

QPushButton* _link_button(const QString& text, const QString& tip, const QString& name) {
  auto* button = new QPushButton(text);
  // The sheet's selectors match this name and the "small" property, so both are set before the
  // button is first polished.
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
  // A widget's item does not own the widget, so both go separately; a nested layout is itself the
  // item, emptied first and then deleted. Spacers only need the delete. `deleteLater` lets a
  // widget's running signal handler finish.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    else if (QLayout* inner = item->layout()) _drop_layout(inner);
    delete item;
  }
}

StyleKey _style_key() { return {theme::active_theme(), theme::tahoe()}; }

QString sync_cooldown_key(const QString& feed_id) {
  QString key = QString::fromLatin1(SYNC_COOLDOWN_KEY.data(), static_cast<qsizetype>(SYNC_COOLDOWN_KEY.size()));
  // The id takes the place of the "{}" in the template, which must therefore contain one.
  return key.replace(key.indexOf(QLatin1String("{}")), 2, feed_id);
}

int _cooldown_left(const QString& feed_id) { return press_cooldown::cooldown_left(sync_cooldown_key(feed_id)); }

void _press_cooldown(const QString& feed_id) { press_cooldown::_press(sync_cooldown_key(feed_id)); }

}  // namespace imports_view

// Its least height is that of its lines as written, as a painted text's is; worked out from the
// font's line height, once, without shaping the words.
QSize RowText::minimumSize() const {
  // -1 means not measured yet. The result is kept, so text and font must be settled before a
  // layout first asks. With height 15 and line spacing 16, two breaks give 15 + 2 * 16 = 47.
  if (least_height_ < 0) {
    const QFontMetrics metrics(text().font());
    const QString& shown = text().text();
    const qsizetype breaks = shown.count(QLatin1Char('\n')) + shown.count(QChar::LineSeparator);
    least_height_ = metrics.height() + static_cast<int>(breaks) * metrics.lineSpacing();
  }
  return {0, least_height_};
}

QSize RowText::sizeHint() const { return minimumSize(); }
