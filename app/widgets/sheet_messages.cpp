#include "widgets/sheet_messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>

#include <cmath>

#include "look/app_icon.h"
#include "look/focus_style.h"
#include "look/theme.h"
#include "widgets/message_glyphs.h"
#include "widgets/sheet.h"

namespace sheet {

namespace {

bool& installed_marker() {
  static bool installed = false;
  return installed;
}

// The heading's size, as the start-up notices have worn it.
constexpr int HEADING_PX = 16;

// A message's first paragraph heads it; what follows the first blank line is its body.
std::pair<QString, QString> heading_and_body(const QString& text) {
  const qsizetype gap = text.indexOf(QStringLiteral("\n\n"));
  if (gap < 0) return {text, QString()};
  return {text.left(gap), text.mid(gap + 2).trimmed()};
}

}  // namespace

QPixmap message_icon(const QMessageBox* box, QMessageBox::Icon role) {
  const int size = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
  const qreal dpr = box->devicePixelRatioF();
  const QIcon window_icon = QApplication::windowIcon();
  QPixmap icon = window_icon.isNull()
                     ? QPixmap::fromImage(app_icon::paint_icon(static_cast<int>(std::ceil(size * dpr))))
                     : window_icon.pixmap(QSize(size, size), dpr);
  icon.setDevicePixelRatio(dpr);
  if (role != QMessageBox::NoIcon) {
    const int badge = size / 2;
    QPainter p(&icon);
    p.drawPixmap(size - badge, size - badge, message_glyph(role, theme::current_tokens(), badge, dpr));
  }
  return icon;
}

namespace {

#ifdef Q_OS_LINUX
// The style of a box's buttons: the application's own (its focus ring among the rest), with no
// icons, and mnemonics underlined only while Alt is held.
class ButtonStyle : public QProxyStyle {
 public:
  ButtonStyle() : QProxyStyle(focus_style::make()) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == SH_UnderlineShortcut) return alt_held ? 1 : 0;
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
  bool alt_held = false;
};

// A message box in the application's art. Qt puts its own icon back on every style change
// (a theme change among them), so the box dresses itself again after each.
class MessageSheet : public QMessageBox {
 public:
  MessageSheet(Icon icon, const QString& title, const QString& text, StandardButtons buttons, QWidget* parent)
      : QMessageBox(icon, title, text, buttons, parent), style_(new ButtonStyle) {
    style_->setParent(this);
    if (auto* row = findChild<QDialogButtonBox*>()) row->setStyle(style_);  // it hands it to its buttons
    dress();
  }

 protected:
  // The box takes its size in its own show handler, after the sheet was placed for the size
  // before: a long line, wrapped only then, left it off centre.
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    place_sheet(this);
  }
  void changeEvent(QEvent* event) override {
    QMessageBox::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) dress();
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) hold_alt(false);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Alt) hold_alt(true);
    QMessageBox::keyPressEvent(event);
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Alt) hold_alt(false);
    QMessageBox::keyReleaseEvent(event);
  }

 private:
  void dress() {
    if (dressing_) return;  // setting a pixmap or an icon must not dress again
    dressing_ = true;
    // A box of no role shows the application's icon alone, once: Qt leaves a pixmap of its
    // own there, where it puts a role's picture back on every change of style.
    if (icon() != NoIcon) {
      if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        label->setPixmap(message_icon(this, icon()));
    } else if (iconPixmap().isNull()) {
      setIconPixmap(message_icon(this, NoIcon));
    }
    for (QAbstractButton* button : buttons()) button->setIcon(QIcon());
    dressing_ = false;
  }
  void hold_alt(bool held) {
    if (style_->alt_held == held) return;
    style_->alt_held = held;
    for (QAbstractButton* button : buttons()) button->update();
  }

  ButtonStyle* style_;
  bool dressing_ = false;
};
#endif

}  // namespace

QMessageBox* message_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                         Buttons buttons, Button default_button) {
  const auto [heading, body] = heading_and_body(text);
#ifdef Q_OS_LINUX
  auto* box = new MessageSheet(icon, title, heading, buttons, parent);
#else
  auto* box = new QMessageBox(icon, title, heading, buttons, parent);
#endif
  // Messages carry typed text, error messages and paths: never rich text.
  box->setTextFormat(Qt::PlainText);
  if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    QFont font = label->font();
    font.setPixelSize(HEADING_PX);
    font.setWeight(QFont::Bold);
    label->setFont(font);
  }
  if (!body.isEmpty()) set_plain_detail(box, body);
  if (default_button != QMessageBox::NoButton) box->setDefaultButton(default_button);
  as_sheet(box);
  return box;
}

Button message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text, Buttons buttons,
               Button default_button) {
  // On the heap and guarded: a parent freed while the box runs its loop takes the box with it.
  QPointer<QMessageBox> box = message_box(parent, icon, title, text, buttons, default_button);
  const int result = box->exec();
  if (!box) return QMessageBox::NoButton;
  delete box.data();
  return static_cast<Button>(result);
}

void set_plain_detail(QMessageBox* box, const QString& detail) {
  box->setInformativeText(detail);
  if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
    label->setTextFormat(Qt::PlainText);
}

bool run_box(QMessageBox* built, const QAbstractButton* go) {
  QPointer<QMessageBox> box = built;
  box->exec();
  if (!box) return false;
  const bool went = box->clickedButton() == go;
  delete box.data();
  return went;
}

QMessageBox* choice_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                        const QString& informative,
                        const std::vector<std::pair<QString, QMessageBox::ButtonRole>>& buttons) {
  QMessageBox* box = message_box(parent, icon, title, text, QMessageBox::NoButton);
  set_plain_detail(box, informative);
  for (const auto& [label, role] : buttons) box->addButton(label, role);
  return box;
}

int choose(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
           const QString& informative, const std::vector<std::pair<QString, QMessageBox::ButtonRole>>& buttons) {
  QPointer<QMessageBox> box = choice_box(parent, icon, title, text, informative, buttons);
  box->exec();
  if (!box) return -1;
  const QAbstractButton* clicked = box->clickedButton();
  const QString label = clicked ? clicked->text() : QString();
  delete box.data();
  // The button box orders its buttons by role; the labels name them.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (clicked && buttons[i].first == label) return static_cast<int>(i);
  return -1;
}

Button information(QWidget* parent, const QString& title, const QString& text, Buttons buttons, Button default_button) {
  return message(parent, QMessageBox::Information, title, text, buttons, default_button);
}

Button warning(QWidget* parent, const QString& title, const QString& text, Buttons buttons, Button default_button) {
  return message(parent, QMessageBox::Warning, title, text, buttons, default_button);
}

Button critical(QWidget* parent, const QString& title, const QString& text, Buttons buttons, Button default_button) {
  return message(parent, QMessageBox::Critical, title, text, buttons, default_button);
}

Button question(QWidget* parent, const QString& title, const QString& text, Buttons buttons, Button default_button) {
  return message(parent, QMessageBox::Question, title, text, buttons, default_button);
}

QMessageBox* about_box(QWidget* parent, const QString& title, const QString& text) {
  // What Qt's about box shows: the application's icon, which a box of no role wears.
  return message_box(parent, QMessageBox::NoIcon, title, text);
}

void about(QWidget* parent, const QString& title, const QString& text) {
  QPointer<QMessageBox> box = about_box(parent, title, text);
  box->exec();
  if (box) delete box.data();
}

void install_message_sheets() {
  bool& marker = installed_marker();
  if (marker) return;
  marker = true;
}

bool message_sheets_installed() { return installed_marker(); }

}  // namespace sheet
