#include "widgets/sign_in/link_label.h"

#include <QFocusEvent>
#include <QPen>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTextCharFormat>

#include "widgets/sign_in/login_brand.h"

namespace login_parts {

namespace {

// Qt marks the link that holds the keyboard with a dotted line in the text's colour, lost on the
// dark card: here it is outlined in the light blue of the pages' other focused controls, on a
// faint tint of it. Everything else is Fusion's, as the application's.
class LinkFocusStyle : public QProxyStyle {
 public:
  LinkFocusStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint != SH_TextControl_FocusIndicatorTextCharFormat)
      return QProxyStyle::styleHint(hint, option, widget, answer);
    if (auto* variant = qstyleoption_cast<QStyleHintReturnVariant*>(answer)) {
      QColor line(login_brand::BLUE_LIGHT);
      line.setAlpha(230);
      QColor tint(line);
      tint.setAlpha(50);
      QTextCharFormat format;
      format.setProperty(QTextFormat::OutlinePen, QPen(line, 1.0));
      format.setBackground(tint);
      variant->variant = format;
    }
    return 1;
  }
};

}  // namespace

LinkLabel::LinkLabel(const QString& markup, QWidget* parent) : QLabel(markup, parent) {
  setTextFormat(Qt::RichText);
  // The page opens an address itself, through the one browser helper.
  setOpenExternalLinks(false);
  setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // One for every label, for the life of the program: a widget does not own its style.
  static LinkFocusStyle* const focus_style = new LinkFocusStyle;
  setStyle(focus_style);
}

void LinkLabel::focusInEvent(QFocusEvent* event) {
  QLabel::focusInEvent(event);
  const Qt::FocusReason reason = event->reason();
  // Onto a link at once: the label alone would be a stop with nothing marked. Without a link
  // the keyboard moves on.
  if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
    focusNextPrevChild(reason == Qt::TabFocusReason);
}

}  // namespace login_parts
