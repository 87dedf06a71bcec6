#include "widgets/sheet.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QVariant>
#include <QWindow>
#include <algorithm>

namespace sheet {

namespace {

constexpr const char* HEADING_PROPERTY = "sheetHeading";
constexpr int TOP_GAP = 10;
// Kept between a sheet and its window's bottom edge.
constexpr int BOTTOM_GAP = 10;
constexpr int MAX_CORRECTIONS = 3;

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

Attach::Attach(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}

bool Attach::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched != dialog_) {
    // The native window: its place as reported, and its first picture on the screen. Looked at
    // once Qt has handed the report to the dialog, which it has not yet while filters run.
    // A few times a showing at most: a window manager that puts the sheet elsewhere each time
    // is left to it.
    if ((type == QEvent::Move || type == QEvent::Expose) && corrections_ < MAX_CORRECTIONS)
      QMetaObject::invokeMethod(
          this, [this] { corrections_ += keep_place(dialog_) ? 1 : 0; }, Qt::QueuedConnection);
    if (type == QEvent::Expose && !raised_ && dialog_->isVisible()) {
      // A window manager that keeps a new window from taking the focus may stack it under the
      // sheet it came from: raised, it shows above that sheet in its first frame.
      raised_ = true;
      dialog_->raise();
    }
    return false;
  }
  if (type == QEvent::Paint) {
    paint_sheet(dialog_);
  } else if (type == QEvent::Resize && dialog_->isVisible() && !covering_) {
    // A message box takes its own size again after a change of style or text: a cover stays one,
    // at once, before the smaller size reaches the screen.
    if (const QDialog* under = sheet_under(dialog_)) {
      covering_ = true;
      cover_sheet(dialog_, under);
      covering_ = false;
    }
  } else if (type == QEvent::Show) {
    _add_heading(dialog_);
    raised_ = false;
    corrections_ = 0;
    // Made on the first show; made again only when Qt builds a new native window, so the
    // filter is put on each one it meets (installing twice keeps one).
    if (QWindow* handle = dialog_->windowHandle()) {
      handle->installEventFilter(this);
      // Shown before the window maps: the window manager reads the transient parent then. Only
      // the native window changes hands; whoever made the dialog still owns it.
      QWidget* over = owner(dialog_->parentWidget(), dialog_);
      if (QWindow* above = over ? over->window()->windowHandle() : nullptr; above && above != handle)
        handle->setTransientParent(above);
    }
    place_sheet(dialog_);
  }
  return false;
}

namespace {

// The window a shown dialog stands over: its transient parent, else its parent's window.
bool stands_over(const QDialog* dialog, const QWidget* window) {
  if (const QWindow* handle = dialog->windowHandle(); handle && handle->transientParent())
    return handle->transientParent() == window->windowHandle();
  return dialog->parentWidget() && dialog->parentWidget()->window() == window;
}

}  // namespace

QWidget* owner(QWidget* asked, const QWidget* excluding) {
  if (asked == nullptr) return nullptr;
  QWidget* top = asked->window();
  QWidget* const modal = QApplication::activeModalWidget();
  // Each pass climbs one sheet; a chain is never longer than the windows there are.
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (qsizetype pass = 0; pass < windows.size(); ++pass) {
    QWidget* next = nullptr;
    for (QWidget* w : windows) {
      auto* dialog = qobject_cast<QDialog*>(w);
      if (dialog == nullptr || dialog == top || dialog == excluding || !dialog->isVisible() || !dialog->isModal())
        continue;
      if (!stands_over(dialog, top)) continue;
      // Two sheets over one window: the one Qt runs on top.
      if (next == nullptr || dialog == modal) next = dialog;
    }
    if (next == nullptr) break;
    top = next;
  }
  return top == asked->window() ? asked : top;
}

namespace {

void dress_as_sheet(QDialog* dialog) {
  dialog->setWindowFlag(Qt::FramelessWindowHint, true);
  dialog->setAttribute(Qt::WA_TranslucentBackground, true);
  dialog->setAttribute(Qt::WA_StyledBackground, true);
  dialog->setProperty("sheet", true);
  dialog->installEventFilter(new Attach(dialog));
}

}  // namespace

void as_sheet(QDialog* dialog) {
  if (dialog->parentWidget() != nullptr) dress_as_sheet(dialog);
}

void as_lone_sheet(QDialog* dialog) { dress_as_sheet(dialog); }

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
  // The style sheet's padding gives the label a frame, and with it an automatic indent of half
  // an "x": the heading would stand 6 px right of the body text.
  heading->setIndent(0);
  box->insertWidget(0, heading);
  // The dialog took its size before the heading came. Growing only to the new minimum would
  // squeeze wrapped text and fields, so it grows to the height its contents want at its width.
  // Shown now: Qt would show it only at the next pass, and a layout skips hidden widgets.
  heading->show();
  box->activate();
  const int wanted = box->hasHeightForWidth() ? box->totalHeightForWidth(dialog->width())
                                              : box->totalSizeHint().height();
  if (dialog->height() < wanted) dialog->resize(dialog->width(), wanted);
  dialog->setProperty(HEADING_PROPERTY, true);
}

int bars_height(const QWidget* host) {
  int bars = 0;
  if (const QVariant v = host->property("title_bar_height"); v.isValid()) bars = static_cast<int>(v.toDouble());
  // A menu bar that the desktop shows elsewhere takes no room in the window.
  const auto* main = qobject_cast<const QMainWindow*>(host);
  const QWidget* menu = main ? main->menuWidget() : nullptr;
  const auto* menu_bar = qobject_cast<const QMenuBar*>(menu);
  if (menu && !menu->isHidden() && !(menu_bar && menu_bar->isNativeMenuBar()))
    bars = std::max(bars, menu->geometry().bottom() + 1);
  return std::max(bars, 0);
}

QRect sheet_geometry(const QRect& host, int bars, const QSize& size, int least_height, const QRect& available) {
  int x = std::max(host.x(), host.x() + floor_half(host.width() - size.width()));
  // The room: under the bars, above the window's bottom edge, and on the screen.
  int top = host.y() + bars + TOP_GAP;
  int bottom = host.y() + host.height() - BOTTOM_GAP;
  if (available.isValid()) {
    top = std::max(top, available.top());
    bottom = std::min(bottom, available.top() + available.height());
  }
  int height = size.height();
  if (height > bottom - top) height = std::max(std::min(least_height, height), bottom - top);
  // A sheet that cannot shrink so far rises over the bars, as far as the window's top.
  const int y = std::max(host.y(), std::min(top, bottom - height));
  if (!available.isValid()) return QRect(x, y, size.width(), height);
  // The screen has the last word, its right and bottom edges first, so a sheet larger than the
  // screen keeps its top left in view.
  x = std::max(available.left(), std::min(x, available.left() + available.width() - size.width()));
  return QRect(x, std::max(available.top(), std::min(y, available.top() + available.height() - height)), size.width(),
               height);
}

const QDialog* sheet_under(const QDialog* dialog) {
  QWidget* over = owner(dialog->parentWidget(), dialog);
  const auto* under = over ? qobject_cast<const QDialog*>(over->window()) : nullptr;
  return under && under != dialog && attachment(under) ? under : nullptr;
}

void cover_sheet(QDialog* dialog, const QDialog* under) {
  if (qobject_cast<QMessageBox*>(dialog)) {
    // A message box fixes its own size on each show, so its cover is fixed after it: as wide as
    // the sheet under it, over its heading and tabs, and as tall as its text then needs.
    const int width = std::max(dialog->width(), under->width());
    const QLayout* layout = dialog->layout();
    const int height = layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : dialog->height();
    if (QSize(width, height) != dialog->size()) dialog->setFixedSize(width, height);
  } else {
    const QSize cover = dialog->size().expandedTo(under->size()).boundedTo(dialog->maximumSize());
    if (cover != dialog->size()) dialog->resize(cover);
  }
  const QRect at = under->geometry();
  dialog->move(at.x() + floor_half(at.width() - dialog->width()), at.y());
}

void place_sheet(QDialog* dialog) {
  QWidget* parent = owner(dialog->parentWidget(), dialog);
  if (parent == nullptr) {
    if (attachment(dialog) == nullptr) return;
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
      QRect centred(QPoint(), dialog->size());
      centred.moveCenter(screen->availableGeometry().center());
      dialog->move(centred.topLeft());
    }
    return;
  }
  QWidget* host = parent->window();
  if (host == nullptr) return;
  if (const QDialog* under = sheet_under(dialog)) {
    cover_sheet(dialog, under);
    return;
  }
  QScreen* screen = host->screen() ? host->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  QSize size = dialog->size();
  Attach* attach = attachment(dialog);
  if (attach && attach->asked_height > 0 && attach->given_height == size.height())
    size.setHeight(attach->asked_height);
  // Qt makes a window at most two thirds of the screen tall at first; a sheet that could shrink
  // to that would scroll where there is room.
  if (const QLayout* layout = dialog->layout(); layout && dialog->property(SCROLLING_PROPERTY).toBool())
    size.setHeight(std::max(size.height(), layout->hasHeightForWidth() ? layout->totalHeightForWidth(size.width())
                                                                          : layout->totalSizeHint().height()));
  // What its layout and its own limits let it shrink to.
  const int least = std::max(dialog->minimumHeight(), dialog->minimumSizeHint().height());
  const QRect at = sheet_geometry(host->geometry(), bars_height(host), size, least, available);
  if (attach) {
    const bool shorter = at.height() < size.height();
    attach->asked_height = shorter ? size.height() : 0;
    attach->given_height = shorter ? at.height() : 0;
  }
  if (at.height() != dialog->height()) dialog->resize(dialog->width(), at.height());
  dialog->move(at.topLeft());
}

bool keep_place(QDialog* dialog) {
  QWindow* handle = dialog->windowHandle();
  if (handle == nullptr || !dialog->isVisible()) return false;
  const QPoint placed = dialog->geometry().topLeft();
  if (handle->position() == placed) return false;
  handle->setPosition(placed);
  return true;
}

}  // namespace sheet
