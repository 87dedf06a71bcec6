#include "widgets/sheet.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVariant>
#include <algorithm>

namespace sheet {

namespace {

constexpr const char* HEADING_PROPERTY = "sheetHeading";
constexpr int TOP_GAP = 10;

// Floor division: a sheet wider than its host gives a negative half.
int floor_half(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

const QRegularExpression& OWN_FONT() {
  // Qt reads property names in any case.
  static const QRegularExpression re(QStringLiteral("font(-size)?\\s*:"), QRegularExpression::CaseInsensitiveOption);
  return re;
}

}  // namespace

const QRegularExpression& BIG_TEXT() {
  static const QRegularExpression re(QStringLiteral("font-size:\\s*(1[8-9]|[2-9][0-9])px"));
  return re;
}

Attach::Attach(QDialog* dialog) : QObject(dialog) {}

bool Attach::eventFilter(QObject* watched, QEvent* event) {
  auto* dialog = qobject_cast<QDialog*>(watched);
  if (!dialog) return false;
  if (event->type() == QEvent::Paint) {
    paint_sheet(dialog);
  } else if (event->type() == QEvent::Show) {
    _add_heading(dialog);
    place_sheet(dialog);
  }
  return false;
}

void as_sheet(QDialog* dialog) {
  if (dialog->parentWidget() == nullptr) return;
  dialog->setWindowFlag(Qt::FramelessWindowHint, true);
  dialog->setAttribute(Qt::WA_TranslucentBackground, true);
  dialog->setAttribute(Qt::WA_StyledBackground, true);
  dialog->setProperty("sheet", true);
  dialog->installEventFilter(new Attach(dialog));
}

Attach* attachment(const QDialog* dialog) { return dialog->findChild<Attach*>(QString(), Qt::FindDirectChildrenOnly); }

bool _has_heading(const QDialog* dialog, const QString& title) {
  for (const QLabel* label : dialog->findChildren<QLabel*>()) {
    const QString text = label->text().trimmed();
    if (text.isEmpty()) continue;
    if (text.contains(title)) return true;
    const QString style = label->styleSheet();
    if (BIG_TEXT().match(style).hasMatch()) return true;
    // A font the label's own style sheet sets is judged by BIG_TEXT alone: once polished, a
    // "font-size: 100px" label reports 100 and would pass for a heading. A point-sized font
    // reports -1 and never counts.
    if (!OWN_FONT().match(style).hasMatch() && label->font().pixelSize() >= 18) return true;
  }
  return false;
}

void _add_heading(QDialog* dialog) {
  const QString title = dialog->windowTitle().trimmed();
  if (title.isEmpty()) return;
  if (dialog->property(HEADING_PROPERTY).isValid()) return;
  QLayout* layout = dialog->layout();
  if (layout == nullptr || _has_heading(dialog, title)) {
    dialog->setProperty(HEADING_PROPERTY, false);
    return;
  }
  // Only a box layout can insert at the top; the decision waits for the next show.
  auto* box = qobject_cast<QBoxLayout*>(layout);
  if (box == nullptr) return;
  auto* heading = new QLabel(title);
  heading->setObjectName(QStringLiteral("sheetHeading"));
  heading->setTextFormat(Qt::PlainText);
  box->insertWidget(0, heading);
  dialog->setProperty(HEADING_PROPERTY, true);
}

int title_bar_height(const QWidget* host) {
  const QVariant v = host->property("title_bar_height");
  if (!v.isValid()) return 0;
  bool ok = false;
  const double h = v.toDouble(&ok);
  return ok ? static_cast<int>(h) : 0;
}

QPoint sheet_position(const QRect& host, int title_bar, const QSize& size, const QRect& available) {
  int x = std::max(host.x(), host.x() + floor_half(host.width() - size.width()));
  int y = host.y() + title_bar + TOP_GAP;
  if (available.isValid()) {
    // The right and bottom edges first, so a sheet larger than the screen keeps its top left.
    x = std::max(available.left(), std::min(x, available.left() + available.width() - size.width()));
    y = std::max(available.top(), std::min(y, available.top() + available.height() - size.height()));
  }
  return QPoint(x, y);
}

void place_sheet(QDialog* dialog) {
  QWidget* parent = dialog->parentWidget();
  if (parent == nullptr) return;
  QWidget* host = parent->window();
  if (host == nullptr) return;
  QScreen* screen = host->screen() ? host->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  dialog->move(sheet_position(host->geometry(), title_bar_height(host), dialog->size(), available));
}

}  // namespace sheet
