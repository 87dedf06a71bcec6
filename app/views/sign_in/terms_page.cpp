// The terms page: its links, the agree box's painting, the clickable words, and the page's
// construction and choices.
#include "views/sign_in/terms_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include "platform/browser.h"
#include "shell/guarded_connect.h"
#include "widgets/sign_in/link_label.h"

namespace terms_page {

// Built anew on each call. The key ties the parts together: links_markup writes it as the anchor's
// href, and open_link looks it up here to find the address.
std::vector<Link> LINKS() {
  return {
      {QStringLiteral("rid-ar"), QStringLiteral("Read the RID-AR"), QString::fromStdString(terms::ssp_eu_url())},
      {QStringLiteral("terms"), QStringLiteral("Full terms"), QString::fromStdString(terms::terms_url())},
      {QStringLiteral("privacy"), QStringLiteral("Privacy"), QString::fromStdString(terms::privacy_url())},
  };
}

QStringList points(const updates::AppFacts& facts) {
  QStringList shown = POINTS;
  // Replaces by position: index 1 is the update point in POINTS, so reordering that list means
  // changing this index too. `shown` is a copy, and the shared constant keeps its text.
  if (!updates::installs_in_place(facts)) shown[1] = OWN_UPDATES;
  return shown;
}

QString links_markup() {
  QStringList anchors;
  for (const Link& link : LINKS())
    anchors << QStringLiteral("<a href=\"%1\" style=\"color: #D6D6DC; text-decoration: underline;\">%2</a>")
                   .arg(link.key, link.label);
  // The separator goes between anchors only: three links give two dots.
  return anchors.join(QStringLiteral("  \u00B7  "));
}

AgreeBox::AgreeBox(QWidget* parent) : QCheckBox(parent) {
  // 20 + 4 makes a 24 px square; the extra pixels hold the keyboard ring, which is drawn outside
  // the box.
  setFixedSize(SIZE + 4, SIZE + 4);
  setCursor(Qt::PointingHandCursor);
}

void AgreeBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Runs from 2.5 to 21.5, 19 px each way. The half pixels put the thin outline on pixel centres,
  // which keeps its straight edges crisp.
  const QRectF box(2.5, 2.5, SIZE - 1, SIZE - 1);
  const bool ticked = isChecked();
  if (hasFocus()) {
    p.setPen(QPen(QColor(156, 203, 255, 230), 2.0));
    p.setBrush(Qt::NoBrush);
    // The ring's path runs from 1 to 23, and its 2 px pen covers 0 to 24, just the widget's size.
    // A wider pen or a larger offset would be cut off at the edge.
    p.drawRoundedRect(box.adjusted(-1.5, -1.5, 1.5, 1.5), 7, 7);
  }
  const QColor light(242, 242, 245);
  p.setPen(QPen(ticked ? light : QColor(255, 255, 255, 120), 1.2));
  p.setBrush(ticked ? light : QColor(255, 255, 255, 16));
  p.drawRoundedRect(box, 5.5, 5.5);
  if (!ticked) return;
  QPainterPath tick;
  // The tick's three points are fractions of the box, so they follow SIZE. The first lies at 2.5 +
  // 0.26 * 19 = 7.44 across and 2.5 + 0.53 * 19 = 12.57 down.
  tick.moveTo(box.left() + 0.26 * box.width(), box.top() + 0.53 * box.height());
  tick.lineTo(box.left() + 0.43 * box.width(), box.top() + 0.70 * box.height());
  tick.lineTo(box.left() + 0.75 * box.width(), box.top() + 0.32 * box.height());
  p.setPen(QPen(QColor(11, 11, 13), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(tick);
}

void AgreeBox::keyPressEvent(QKeyEvent* event) {
  // Return ticks the box as Space does: it is the control the keyboard is on.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // click() goes the way of a mouse click, so toggled fires and Accept follows. The return keeps
    // the base class from handling the same key as well.
    click();
    return;
  }
  QCheckBox::keyPressEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  // The widget that took the press also gets the release, even when the pointer has left it. The
  // rect test therefore lets a person drag off the words to change their mind.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
  QLabel::mouseReleaseEvent(event);
}

}  // namespace terms_page

namespace tp = terms_page;

TermsPage::TermsPage(QWidget* parent) : GatePage(parent) {
  setObjectName(QStringLiteral("TermsPage"));
  setAccessibleName(QStringLiteral("Orvane terms of service"));

  version = _label(tp::VERSION_LINE.toUpper(), QStringLiteral("caption"), Qt::AlignLeft, true, card);
  card_layout->addWidget(version);
  card_layout->addSpacing(6);
  title = _label(tp::TITLE, QStringLiteral("card-title"), Qt::AlignLeft, true, card);
  card_layout->addWidget(title);
  card_layout->addSpacing(8);
  intro = _label(tp::INTRO, QStringLiteral("body"), Qt::AlignLeft, true, card);
  card_layout->addWidget(intro);
  card_layout->addSpacing(14);

  // tp::points() is the free function that gives the texts; the plain `points` below is the page's
  // own list of labels. Bullet and text are separate labels, so a wrapped line starts under the
  // text and not under the bullet.
  for (const QString& text : tp::points()) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QLabel* mark = _label(QStringLiteral("\u2022"), QStringLiteral("bullet"), Qt::AlignLeft, false, card);
    mark->setAlignment(Qt::AlignTop);
    QLabel* point = _label(text, QStringLiteral("bullet"), Qt::AlignLeft, true, card);
    row->addWidget(mark, 0, Qt::AlignTop);
    row->addWidget(point, 1);
    card_layout->addLayout(row);
    card_layout->addSpacing(7);
    points.push_back(point);
  }
  card_layout->addSpacing(5);
  card_layout->addSpacing(12);

  // Without a site named by the build there is no page to open: no links line.
  if (!terms::terms_url().empty()) {
    // The one rich text of the page, from compiled constants; its links hand over keys only.
    links = new login_parts::LinkLabel(tp::links_markup());
    // Made here and not through _label, so its role has to be given by hand; the words beside the
    // agree box need the same.
    gate_page::apply_role(links, QStringLiteral("links"));
    guarded::guarded_connect(links, &QLabel::linkActivated, this, &TermsPage::open_link);
    card_layout->addWidget(links);
    card_layout->addSpacing(14);
  }

  auto* agree_row = new QHBoxLayout;
  agree_row->setContentsMargins(0, 0, 0, 0);
  agree_row->setSpacing(8);
  // Made without a parent: the card takes ownership of the box and its words once their row joins
  // card_layout.
  agree = new tp::AgreeBox;
  agree->setAccessibleName(tp::AGREE);
  agree_label = new tp::ClickLabel(tp::AGREE);
  agree_label->setTextFormat(Qt::PlainText);
  agree_label->setWordWrap(true);
  gate_page::apply_role(agree_label, QStringLiteral("bullet"));
  agree_label->setCursor(Qt::PointingHandCursor);
  // The words only flip the box. Accept is never touched from here; it follows through the box's
  // own toggled signal.
  connect(agree_label, &tp::ClickLabel::clicked, agree, &QAbstractButton::toggle);
  agree_row->addWidget(agree, 0, Qt::AlignTop);
  agree_row->addWidget(agree_label, 1);
  card_layout->addLayout(agree_row);
  card_layout->addSpacing(16);

  accept_button = _button(tp::ACCEPT, QStringLiteral("primary"));
  guarded::guarded_connect(accept_button, &QPushButton::clicked, this, &TermsPage::_accept);
  sign_out_button = _button(tp::SIGN_OUT, QStringLiteral("ghost"));
  connect(sign_out_button, &QPushButton::clicked, this, &TermsPage::sign_out_requested);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(10);
  buttons->addWidget(sign_out_button);
  buttons->addStretch(1);
  buttons->addWidget(accept_button);
  card_layout->addLayout(buttons);
  card_layout->addSpacing(8);

  quit_button = _button(tp::QUIT, QStringLiteral("link"));
  connect(quit_button, &QPushButton::clicked, this, &TermsPage::quit_requested);
  card_layout->addWidget(quit_button, 0, Qt::AlignHCenter);

  // Listens to toggled, not clicked: toggle() from the words and setChecked() in reset() change
  // the box without emitting clicked.
  guarded::guarded_connect(agree, &QCheckBox::toggled, this, &TermsPage::_agree_changed);
  // The box starts unticked and has emitted nothing yet, so Accept is turned off here.
  _agree_changed(false);
}

void TermsPage::reset() {
  agree->setChecked(false);
  // Also when it was unticked already and no toggle fired.
  _agree_changed(false);
}

// Takes a key, not an address: what reaches the browser comes from LINKS() alone. A known key with
// an empty address returns without opening or reporting anything, and link_opened follows only
// after the browser call.
void TermsPage::open_link(const QString& key) {
  for (const tp::Link& link : tp::LINKS()) {
    if (link.key != key) continue;
    if (link.address.isEmpty()) return;
    browser::open(QUrl(link.address));
    emit link_opened(key);
    return;
  }
}

// Accept is disabled while the box is unticked and could not take the keyboard then. The cast is
// needed because the two branches are pointers to different classes.
QWidget* TermsPage::primary_widget() { return agreed() ? static_cast<QWidget*>(accept_button) : agree; }

void TermsPage::_agree_changed(bool on) { accept_button->setEnabled(on); }

void TermsPage::_accept() {
  // Asks the box itself, so a call that does not come from the enabled button still cannot report
  // acceptance without a tick.
  if (agreed()) emit accepted();
}
