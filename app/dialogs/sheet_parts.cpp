#include "dialogs/sheet_parts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <date/date.h>

#include <algorithm>

#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "widgets/button_keys.h"
#include "widgets/plain.h"
#include "widgets/sheet.h"
#include "widgets/sheet_messages.h"

namespace dialogs {

namespace {
const char* const ACCEPT_NAME = "sheetAccept";
const char* const CANCEL_NAME = "sheetCancel";
// What a shrunk sheet keeps of its scrolling body at the least.
constexpr int BODY_LEAST_HEIGHT = 120;

// A scroll area that asks for what it holds, at the width it is given: a plain one asks for at
// most 24 lines of text, and the sheet would scroll where it has room.
class SheetBody : public QScrollArea {
 public:
  SheetBody() {
    setObjectName(QStringLiteral("sheetBody"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // No stop of its own: Tab scrolls it to each control it reaches.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
  }
  bool hasHeightForWidth() const override { return widget() && widget()->hasHeightForWidth(); }
  int heightForWidth(int width) const override {
    return widget() ? widget()->heightForWidth(width) : QScrollArea::heightForWidth(width);
  }
  QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
  QSize minimumSizeHint() const override {
    if (!widget()) return QScrollArea::minimumSizeHint();
    // As wide as its body at the least, with room for the scroll bar when it shows.
    const QSize least = widget()->minimumSizeHint();
    return {least.width() + verticalScrollBar()->sizeHint().width(), std::min(least.height(), BODY_LEAST_HEIGHT)};
  }
};
}  // namespace

QDateTime _qdatetime(const timefmt::AwareDateTime& value) {
  // The wall clock as written: relabelling it (timefmt::local_due) keeps these fields.
  const auto day = date::floor<date::days>(value.wall);
  const date::year_month_day ymd{day};
  const date::hh_mm_ss<timefmt::Micros> clock{value.wall - day};
  const QDate d(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                static_cast<int>(static_cast<unsigned>(ymd.day())));
  const QTime t(static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return QDateTime(d, t);
}

QLabel* plain_label(const QString& text, const QString& style, bool wrap) { return plain::sheet_label(text, style, wrap); }

QLabel* _heading(const QString& text) {
  return plain_label(text, QStringLiteral("font-size: 22px; font-weight: 700; color: %1;").arg(theme::colors().TEXT));
}

QLabel* _muted(const QString& text, int size) {
  return plain_label(text, QStringLiteral("color: %1; font-size: %2px;").arg(theme::colors().TEXT_MUTED).arg(size));
}

QPushButton* link_style_button(const QString& text) {
  auto* button = new QPushButton(text);
  button->setObjectName(QStringLiteral("link"));
  button->setCursor(Qt::PointingHandCursor);
  button->setAutoDefault(false);
  return button;
}

QHBoxLayout* _footer(QDialog* dialog, std::function<void()> on_accept, const FooterOptions& options) {
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  if (options.leading) row->addWidget(options.leading);
  row->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setProperty(CANCEL_NAME, true);
  cancel->setMinimumSize(92, 40);
  cancel->setAutoDefault(false);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* accept = new QPushButton(options.accept_text);
  accept->setProperty(ACCEPT_NAME, true);
  accept->setObjectName(QStringLiteral("primary"));
  accept->setMinimumSize(104, 40);
  accept->setDefault(true);
  guarded::guarded_connect(accept, &QPushButton::clicked, dialog, [on_accept = std::move(on_accept)] { on_accept(); });
  row->addWidget(cancel);
  row->addWidget(accept);
  // Return on a focused Cancel cancels: the default takes it only from a field, a choice or itself.
  button_keys::follow(dialog);
  return row;
}

namespace {
QPushButton* marked(QHBoxLayout* row, const char* mark) {
  for (int i = 0; i < row->count(); ++i)
    if (auto* b = qobject_cast<QPushButton*>(row->itemAt(i)->widget()); b && b->property(mark).toBool()) return b;
  return nullptr;
}
}  // namespace

QPushButton* footer_accept(QHBoxLayout* footer) { return marked(footer, ACCEPT_NAME); }
QPushButton* footer_cancel(QHBoxLayout* footer) { return marked(footer, CANCEL_NAME); }

QVBoxLayout* frame_sheet(QDialog* dialog, const FrameOptions& options) {
  sheet::as_sheet(dialog);
  dialog->setWindowTitle(options.title);
  if (options.min_width > 0) dialog->setMinimumWidth(options.min_width);
  if (options.max_width > 0) dialog->setMaximumWidth(options.max_width);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(options.margins);
  layout->setSpacing(options.spacing);
  return layout;
}

QVBoxLayout* scrolling_body(QVBoxLayout* frame) {
  if (QWidget* dialog = frame->parentWidget()) dialog->setProperty(sheet::SCROLLING_PROPERTY, true);
  auto* area = new SheetBody;
  auto* body = new QWidget;
  body->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(frame->spacing());
  area->setWidget(body);
  frame->addWidget(area, 1);
  return layout;
}

void warn(QDialog* dialog, const QString& text) { sheet::warning(dialog, QStringLiteral("Orvane"), text); }

QString grouped(long long n) {
  QString digits = QString::number(n < 0 ? -n : n);
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
  return n < 0 ? QLatin1Char('-') + digits : digits;
}

}  // namespace dialogs
