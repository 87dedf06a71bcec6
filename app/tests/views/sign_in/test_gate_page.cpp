// The gate page frame: its fixed role and button texts, the label and button factories, fitting
// the card, the keys and the keyboard under the update panel, and the backdrop and hand-off
// picture, judged by sizes, fonts, palettes and pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "views/sign_in/gate_page.h"
#include "widgets/sign_in/login_brand.h"

namespace {

namespace gp = gate_page;

// Turns a font's point size into pixels by the widget's DPI: at 96 DPI, 8.625 pt gives 8.625 * 96
// / 72 = 11.5. QFont::pixelSize() is a whole number and could not show the half. The font must be
// sized in points, because one sized in pixels reports -1 here.
double px_of(const QWidget* w) { return w->font().pointSizeF() * w->logicalDpiY() / 72.0; }

// A window that says whether its update panel shows, as the main window does.
class PanelWindow : public QWidget, public UpdatePanelHost {
 public:
  // Set directly by a test. It is a plain flag and announces nothing, so a page learns of a change
  // only when it next asks.
  bool panel = false;
  bool is_update_panel_visible() const override { return panel; }
  bool is_critical_update_active() const override { return false; }
};

// A parent that writes down the keys its page passes on.
class KeyParent : public QWidget {
 public:
  QList<int> keys;

 protected:
  // The base handler is not called, so the event is not ignored again and travels no further up.
  void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// A page whose main control is a button on its card.
class ButtonPage : public GatePage {
 public:
  using GatePage::GatePage;
  // Null until a test makes the button, and `primary_widget` answers null until then.
  QPushButton* button = nullptr;
  QWidget* primary_widget() override { return button; }
};

// A page whose picture cannot be drawn.
class BrokenPage : public GatePage {
 protected:
  // Lets a test see that the page's `_bare` flag is put back even when drawing is cut short by an
  // exception.
  void render_foreground(QPaintDevice&) override { throw std::runtime_error("no picture"); }
};

class GatePageTest : public widget_test::MotionTest {};

// The sheets are held character by character, so any change to a colour, size or padding on the
// page has to be made here as well.
TEST(GatePageLook, RolesAndButtonStylesHoldTheirExactTexts) {
  const std::vector<std::pair<QString, QString>> roles = {
      {"card-title", "color: #F5F5F7; font-size: 20px; font-weight: 700;"},
      {"caption", "color: #9B9BA3; font-size: 11px; font-weight: 600; letter-spacing: 1px;"},
      {"body", "color: rgba(235, 235, 240, 0.72); font-size: 13px;"},
      {"bullet", "color: #F5F5F7; font-size: 13px;"},
      {"note", "color: rgba(235, 235, 240, 0.72); font-size: 11.5px;"},
      {"links", "color: rgba(235, 235, 240, 0.72); font-size: 12px;"},
  };
  EXPECT_EQ(gp::STYLES, roles);  // the order too
  for (const auto& [role, text] : roles) EXPECT_EQ(gp::style(role), text) << role.toStdString();
  EXPECT_EQ(gp::SOFT, QStringLiteral("rgba(235, 235, 240, 0.72)"));
  // The focus rule adds a 2 px border and takes the same 2 px off the padding: 7 + 2 = 9 and 26 +
  // 2 = 28, the unfocused padding. FocusedPrimaryKeepsItsSize measures the result.
  EXPECT_EQ(gp::PRIMARY_STYLE,
            QStringLiteral(
                "QPushButton#gatePrimary { color: #0B0B0D; border: none; border-radius: 18px; padding: 9px 28px; "
                "font-weight: 700; background: #F2F2F5; }QPushButton#gatePrimary:hover { background: #FFFFFF; "
                "}QPushButton#gatePrimary:pressed { background: #D9D9DE; }QPushButton#gatePrimary:disabled { color: "
                "rgba(11, 11, 13, 0.45); background: rgba(242, 242, 245, 0.35); }QPushButton#gatePrimary:focus { "
                "outline: none; border: 2px solid rgba(156, 203, 255, 0.9); padding: 7px 26px; }"));
  // The ghost button has its 1 px border in every state, so focus changes only the border's colour
  // and the padding needs no correction.
  EXPECT_EQ(gp::GHOST_STYLE,
            QStringLiteral(
                "QPushButton#gateGhost { color: #F5F5F7; background: rgba(255, 255, 255, 0.06); border: 1px solid "
                "rgba(255, 255, 255, 0.16); border-radius: 18px; padding: 7px 22px; font-weight: 600; "
                "}QPushButton#gateGhost:hover { background: rgba(255, 255, 255, 0.12); border-color: rgba(255, 255, "
                "255, 0.28); }QPushButton#gateGhost:pressed { background: rgba(255, 255, 255, 0.18); "
                "}QPushButton#gateGhost:focus { border-color: rgba(156, 203, 255, 0.9); }"));
  EXPECT_EQ(gp::LINK_STYLE,
            QStringLiteral("QPushButton#gateLink { color: rgba(235, 235, 240, 0.72); background: transparent; border: "
                           "none; font-size: 11.5px; text-decoration: underline; padding: 2px 8px; "
                           "}QPushButton#gateLink:hover { color: white; }"));
  // An unknown role throws and does not fall back to some default look; "title" is not taken for
  // "card-title".
  EXPECT_THROW(gp::style(QStringLiteral("title")), std::out_of_range);
  // The object name is "gate" followed by the role's hyphenated parts, each with a capital:
  // card-title becomes gateCardTitle.
  EXPECT_EQ(gp::role_name(QStringLiteral("card-title")), QStringLiteral("gateCardTitle"));
  EXPECT_EQ(gp::role_name(QStringLiteral("links")), QStringLiteral("gateLinks"));
  EXPECT_THROW(gp::role_name(QStringLiteral("title")), std::out_of_range);
  // One sheet on the page carries every role and kind; its children carry none.
  for (const auto& [role, text] : roles) EXPECT_TRUE(gp::page_sheet().contains(text)) << role.toStdString();
  for (const QString& kind : {gp::PRIMARY_STYLE, gp::GHOST_STYLE, gp::LINK_STYLE})
    EXPECT_TRUE(gp::page_sheet().contains(kind));
  // Names are matched with their case: "body" is a role, "Body" is not.
  EXPECT_THROW(GatePage::_label(QStringLiteral("x"), QStringLiteral("Body")), std::out_of_range);
  EXPECT_THROW(GatePage::_button(QStringLiteral("x"), QStringLiteral("flat")), std::out_of_range);
}

TEST_F(GatePageTest, LabelsArePlainLeftWrappedAndWearTheirRoleOnAPage) {
  GatePage page;
  // Without a parent the label belongs to the caller. After the setParent below it is still
  // deleted once: `label` is declared after `page`, so it goes first and takes itself off the
  // card.
  std::unique_ptr<QLabel> label(GatePage::_label(QStringLiteral("<b>bold</b> &amp;"), QStringLiteral("card-title")));
  EXPECT_EQ(label->parent(), nullptr);
  // The label brings no sheet of its own, so the fonts and colours checked below can come only
  // from the page it is moved to.
  EXPECT_TRUE(label->styleSheet().isEmpty());
  label->setParent(page.card);
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->text(), QStringLiteral("<b>bold</b> &amp;"));
  EXPECT_EQ(label->alignment(), Qt::Alignment(Qt::AlignLeft));
  EXPECT_TRUE(label->wordWrap());
  // The page is never shown here, so the sheet's font and palette have to be brought in by hand
  // before they are read.
  label->ensurePolished();
  EXPECT_EQ(QFontInfo(label->font()).pixelSize(), 20);
  EXPECT_TRUE(label->font().bold());
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(login_brand::INK));

  // Made on its parent, as the pages make theirs.
  QLabel* mark = GatePage::_label(QStringLiteral("x"), QStringLiteral("bullet"), Qt::AlignHCenter, false, page.card);
  EXPECT_EQ(mark->parent(), page.card);
  EXPECT_EQ(mark->alignment(), Qt::Alignment(Qt::AlignHCenter));
  EXPECT_FALSE(mark->wordWrap());
  mark->ensurePolished();
  EXPECT_EQ(QFontInfo(mark->font()).pixelSize(), 13);
  EXPECT_EQ(mark->palette().color(QPalette::WindowText), QColor(login_brand::INK));

  // A sheet takes whole pixels only: the note's 11.5 is the font's own.
  QLabel* note = GatePage::_label(QStringLiteral("x"), QStringLiteral("note"), Qt::AlignLeft, true, page.card);
  note->ensurePolished();
  EXPECT_NEAR(px_of(note), 11.5, 0.01);
  // The sheet's 0.72 alpha is 0.72 * 255 = 183.6, which rounds to 184; the tolerance of 1 covers
  // rounding.
  EXPECT_TRUE(look_test::near_color(note->palette().color(QPalette::WindowText), QColor(235, 235, 240, 184), 1));
}

TEST_F(GatePageTest, ButtonsTakeTheirKindsNameAndHeight) {
  // Two very different lengths show that the height does not depend on the text.
  for (const QString& text : {QStringLiteral("Go"), QStringLiteral("A much longer label that says a great deal")}) {
    std::unique_ptr<QPushButton> primary(GatePage::_button(text, QStringLiteral("primary")));
    std::unique_ptr<QPushButton> ghost(GatePage::_button(text, QStringLiteral("ghost")));
    EXPECT_EQ(primary->objectName(), QStringLiteral("gatePrimary"));
    EXPECT_EQ(ghost->objectName(), QStringLiteral("gateGhost"));
    for (QPushButton* b : {primary.get(), ghost.get()}) {
      b->ensurePolished();
      // Equal minimum and maximum fix the height at 36.
      EXPECT_EQ(b->minimumHeight(), 36);
      EXPECT_EQ(b->maximumHeight(), 36);
      EXPECT_TRUE(b->autoDefault()) << "Return presses it where it has the keyboard";
      EXPECT_FALSE(b->isFlat());
      EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
      EXPECT_EQ(b->parent(), nullptr);
    }
  }
  GatePage page;
  // Only the link is checked on a page, because its size and underline come from the page's sheet.
  std::unique_ptr<QPushButton> link(GatePage::_button(QStringLiteral("Quit"), QStringLiteral("link")));
  EXPECT_TRUE(link->styleSheet().isEmpty());
  link->setParent(page.card);  // the page's sheet gives the link its look
  link->ensurePolished();
  EXPECT_EQ(link->objectName(), QStringLiteral("gateLink"));
  EXPECT_TRUE(link->isFlat());
  // The default maximum, meaning that no height is fixed: the link keeps its natural one, unlike
  // the other two kinds.
  EXPECT_EQ(link->maximumHeight(), QWIDGETSIZE_MAX);
  EXPECT_NE(link->sizeHint().height(), 36);
  EXPECT_NEAR(px_of(link.get()), 11.5, 0.01);
  EXPECT_TRUE(link->font().underline());
}

TEST_F(GatePageTest, FocusedPrimaryKeepsItsSize) {
  KeyParent window;
  window.resize(600, 400);
  auto* page = new GatePage(&window);
  page->resize(600, 400);
  auto* primary = GatePage::_button(QStringLiteral("Accept and continue"), QStringLiteral("primary"));
  page->card_layout->addWidget(primary);
  window.show();
  QApplication::setActiveWindow(&window);
  // Measured before the button gets the keyboard, as the size to compare with.
  const QSize plain = primary->sizeHint();
  primary->setFocus();
  ASSERT_TRUE(primary->hasFocus());
  // Polished again so that the size below is worked out with the focus rule applied.
  primary->style()->polish(primary);
  EXPECT_EQ(primary->sizeHint(), plain);
}

// Heights are built up from the margins, 26 above the content and 22 below it.
TEST_F(GatePageTest, CardFitsItsWrappedWords) {
  {
    GatePage page;
    auto* fixed = new QWidget;
    // Content of a known height makes the sum exact: 26 + 57 + 22 = 105.
    fixed->setFixedSize(100, 57);
    page.card_layout->addWidget(fixed);
    page.fit_card();
    EXPECT_EQ(page.card->height(), page.card_layout->totalSizeHint().height());
    EXPECT_EQ(page.card->height(), 26 + 57 + 22);
    EXPECT_EQ(page.card->width(), GatePage::CARD_WIDTH);
  }
  // The second width shows that a card follows the width it was given and not just the default.
  for (int width : {GatePage::CARD_WIDTH, 640}) {
    GatePage page(nullptr, width);
    QString words;
    for (int i = 0; i < 40; ++i) words += QStringLiteral("wrapping words ");
    QLabel* label = GatePage::_label(words, QStringLiteral("body"));
    page.card_layout->addWidget(label);
    page.fit_card();
    EXPECT_EQ(page.card->width(), width);
    // The words wrap at the card's width less 64 px of side margins: a 640 px card leaves them
    // 576.
    const int needed = label->heightForWidth(width - 64);
    // Makes sure that the text really wraps, to more than two lines; a single line would prove
    // nothing about fitting.
    EXPECT_GT(needed, QFontMetrics(label->font()).height() * 2);
    EXPECT_EQ(page.card->height(), 26 + needed + 22);

    // Fitting again after a change of text must let the card grow.
    label->setText(words + words);
    page.fit_card();
    EXPECT_EQ(page.card->height(), 26 + label->heightForWidth(width - 64) + 22);

    // Here `fit_card` is not called: showing the page has to fit the card by itself, and has to
    // shrink it too.
    label->setText(QStringLiteral("short"));
    page.resize(1000, 800);
    page.show();
    EXPECT_EQ(page.card->height(), 26 + label->heightForWidth(width - 64) + 22);
  }
}

TEST_F(GatePageTest, EscIsSwallowedAndOtherKeysPassOn) {
  KeyParent parent;
  auto* page = new GatePage(&parent);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // A key event is created accepted. Clearing that first means the acceptance seen below comes
  // from the page.
  esc.setAccepted(false);
  QApplication::sendEvent(page, &esc);
  EXPECT_TRUE(esc.isAccepted());
  EXPECT_TRUE(parent.keys.isEmpty());
  // A key the page ignores is passed by Qt to its parent, which records it in order of arrival.
  for (int key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_A}) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(page, &event);
  }
  EXPECT_EQ(parent.keys, (QList<int>{Qt::Key_Return, Qt::Key_Space, Qt::Key_A}));
  // Tab takes the standard road: it moves the focus, and the page does not swallow it.
  parent.keys.clear();
  // Makes the protected handler callable. Sent as an ordinary event, Tab would be used by QWidget
  // to move the focus before this handler was asked.
  struct Open : GatePage {
    using GatePage::keyPressEvent;
  };
  Open open;
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  open.keyPressEvent(&tab);
  EXPECT_FALSE(tab.isAccepted());
}

TEST_F(GatePageTest, KeyboardGoesToThePageOrItsPrimaryUnlessThePanelShows) {
  {
    KeyParent window;
    window.resize(900, 700);
    auto* page = new GatePage(&window);
    page->resize(window.size());
    window.show();
    QApplication::setActiveWindow(&window);
    // A plain page has no main control, so it takes the keyboard itself when shown. This window is
    // no UpdatePanelHost, which counts as no panel showing.
    EXPECT_TRUE(page->hasFocus());
    EXPECT_FALSE(gp::update_panel_showing(page));
  }
  PanelWindow window;
  window.resize(900, 700);
  window.panel = true;
  auto* page = new ButtonPage(&window);
  page->button = GatePage::_button(QStringLiteral("Go"), QStringLiteral("primary"));
  page->card_layout->addWidget(page->button);
  page->resize(window.size());
  // Asked from the button, deep inside the page: any widget in the window finds the same answer.
  EXPECT_TRUE(gp::update_panel_showing(page->button));
  // The window is active first, so only the page's show could hand out the keyboard.
  page->hide();
  window.show();
  QApplication::setActiveWindow(&window);
  page->show();
  EXPECT_FALSE(page->button->hasFocus());
  EXPECT_FALSE(page->hasFocus());
  // An explicit request is held back as well while the panel shows, not only the one made on show.
  page->focus_primary();
  EXPECT_FALSE(page->button->hasFocus());
  window.panel = false;
  EXPECT_FALSE(gp::update_panel_showing(page));
  // The panel hands the keyboard back through the interface it knows.
  static_cast<PrimaryFocusPage*>(page)->focus_primary();
  EXPECT_TRUE(page->button->hasFocus());
  // Null is a valid argument and means no panel.
  EXPECT_FALSE(gp::update_panel_showing(nullptr));
}

// The picture's page part holds the logo and card on transparency, without the backdrop, in device
// pixels.
TEST_F(GatePageTest, PictureIsTheForegroundAloneAtTheRatioAsked) {
  GatePage page;
  page.resize(800, 600);
  // The page is never shown, so the layout is run by hand to put the logo in its place before its
  // centre is used.
  page.layout()->activate();
  const HandOffPicture two = page._picture(2.0);
  EXPECT_EQ(two.page.size(), QSize(1600, 1200));
  EXPECT_EQ(two.page.devicePixelRatio(), 2.0);
  EXPECT_TRUE(two.rings.isEmpty());
  EXPECT_FALSE(page._bare);
  const QImage image = two.page.toImage();
  // The four corners and a point near the middle of the bottom edge, in device pixels; any
  // backdrop would make them opaque.
  for (const QPoint at : {QPoint(4, 4), QPoint(1595, 4), QPoint(4, 1195), QPoint(1595, 1195), QPoint(800, 1150)})
    EXPECT_EQ(qAlpha(image.pixel(at)), 0) << at.x() << "," << at.y();
  // Page coordinates are doubled to match the picture's ratio of 2. The probe 30 device pixels to
  // the right is 15 page pixels from the centre.
  const QPointF glow = page._glow_centre() * 2.0;
  EXPECT_GT(qAlpha(image.pixel(glow.toPoint() + QPoint(30, 0))), 0);

  // An exact half rounds to the even number: 603 * 1.5 = 904.5 gives 904 and 601 * 1.5 = 901.5
  // gives 902. Rounding halves up would give 905 for the first, and cutting them off 901 for the
  // second.
  for (const auto& [width, want] : {std::pair{603, 904}, std::pair{601, 902}}) {
    page.resize(width, 400);
    EXPECT_EQ(page._picture(1.5).page.width(), want);
  }
  const HandOffPicture own = page.hand_off_picture();
  EXPECT_EQ(own.page.size(), page.size() * page.devicePixelRatioF());
  EXPECT_FALSE(page._bare);

  BrokenPage broken;
  // The exception reaches the caller, yet the flag must be cleared on the way out; left set, it
  // would make later paints bare.
  EXPECT_THROW(broken.hand_off_picture(), std::runtime_error);
  EXPECT_FALSE(broken._bare);
}

TEST_F(GatePageTest, BareWhileThePictureIsTaken) {
  struct Watching : GatePage {
    std::vector<bool> seen;
    void paintEvent(QPaintEvent* e) override {
      // Noted before the base class paints, so each entry is the flag that this paint worked
      // under.
      seen.push_back(_bare);
      GatePage::paintEvent(e);
    }
  };
  Watching page;
  page.resize(200, 200);
  page.hand_off_picture();
  ASSERT_FALSE(page.seen.empty());
  EXPECT_TRUE(page.seen.back());
  // An ordinary grab afterwards paints the backdrop again, hence the opaque pixel near the corner.
  const QImage shown = page.grab().toImage();
  EXPECT_FALSE(page.seen.back());
  EXPECT_EQ(qAlpha(shown.pixel(2, 2)), 255);
}

TEST_F(GatePageTest, BackdropRunsCornerToCornerWithItsLightOnTheLogo) {
  GatePage page;
  page.resize(800, 600);
  page.show();
  const QImage shown = page.grab().toImage();
  // The top left corner has the gradient's first colour and both bottom corners its last, each
  // within 1 per channel.
  EXPECT_TRUE(look_test::near_color(shown.pixelColor(0, 0), QColor(login_brand::NAVY_TOP), 1));
  EXPECT_TRUE(look_test::near_color(shown.pixelColor(0, 599), QColor(login_brand::NAVY_BOTTOM), 1));
  EXPECT_TRUE(look_test::near_color(shown.pixelColor(799, 599), QColor(login_brand::NAVY_BOTTOM), 1));

  // The hand-off's backdrop is the page's: lit at once, its light where the logo stands.
  const auto backdrop = [&page] {
    // Painted straight onto an image, without the page's own paint event, as the hand-off would
    // use it.
    QImage image(page.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    page.paint_backdrop(p, QRectF(page.rect()));
    return image;
  };
  const auto red = [](const QImage& image, QPointF at) { return qRed(image.pixel(at.toPoint())); };
  QPointF centre = page._glow_centre();
  QImage image = backdrop();
  // Navy with white at alpha 14 over it; a veil would leave it near navy.
  EXPECT_GE(red(image, centre), 22);
  // Dimmer 120 px to either side, so the light peaks at the logo and does not merely brighten one
  // half.
  EXPECT_GT(red(image, centre), red(image, centre + QPointF(120, 0)));
  EXPECT_GT(red(image, centre), red(image, centre - QPointF(120, 0)));

  page.resize(1200, 800);
  const QPointF moved = page._glow_centre();
  // The page is 400 px wider, so a logo in the middle moves 200 px. The check makes sure that the
  // two points compared below lie well apart.
  ASSERT_GT(moved.x() - centre.x(), 150);
  image = backdrop();
  // Both points are read from the new picture: a light left at its old place would make the second
  // one brighter.
  EXPECT_GT(red(image, moved), red(image, centre));
}

TEST_F(GatePageTest, BackdropHandsThePainterBackAsItCame) {
  GatePage page;
  page.resize(400, 300);
  QImage image(400, 300, QImage::Format_ARGB32);
  QPainter p(&image);
  // Every setting from here to the opacity differs from a new painter's default, so one that was
  // reset and not restored would show.
  p.setRenderHint(QPainter::Antialiasing, false);
  const QPen pen(QColor(10, 200, 30), 3.0);
  const QBrush brush(QColor(1, 2, 3));
  p.setPen(pen);
  p.setBrush(brush);
  p.translate(5, 7);
  p.setOpacity(0.4);
  page.paint_backdrop(p, QRectF(0, 0, 400, 300));
  EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing));
  EXPECT_EQ(p.pen(), pen);
  EXPECT_EQ(p.brush(), brush);
  EXPECT_EQ(p.transform(), QTransform::fromTranslate(5, 7));
  EXPECT_DOUBLE_EQ(p.opacity(), 0.4);
  page.paint_rings(p, QRectF(0, 0, 50, 50), 0.3);
  // An empty rectangle and no value are accepted too, and leave the pen as it was.
  page.paint_rings(p, QRectF(), std::nullopt);
  EXPECT_EQ(p.pen(), pen);
}

TEST_F(GatePageTest, CardCentreIsInPageCoordinates) {
  GatePage page;
  page.resize(1000, 800);
  page.card->setFixedSize(468, 300);
  page.card->setGeometry(266, 180, 468, 300);
  // QRect::center() works in whole pixels: 468 columns run from 0 to 467, giving 233, and 300 rows
  // give 149.
  EXPECT_EQ(page.card->rect().center(), QPoint(233, 149));
  // The card's offset is added to its own centre: 266 + 233 = 499 and 180 + 149 = 329.
  EXPECT_EQ(page.hand_off_card_centre(), QPointF(499.0, 329.0));
  EXPECT_EQ(page._glow_centre(), QPointF(page.logo->mapTo(&page, page.logo->rect().center())));
}

TEST_F(GatePageTest, SmallLogoKeepsItsSizeWithoutAnIcon) {
  // With a null pixmap the widget still keeps its full size, so the page's layout does not depend
  // on the icon being there.
  gp::SmallLogo logo{QPixmap()};
  EXPECT_EQ(logo.size(), QSize(112, 112));
  EXPECT_EQ(logo.side(), 56);
  const QImage image = widget_test::paint(logo);
  EXPECT_GT(qAlpha(image.pixel(56, 56)), 0);  // the glow alone
  GatePage page;
  EXPECT_EQ(page.logo->size(), QSize(112, 112));
}

TEST_F(GatePageTest, SamePixelsWhateverTheThemeAndLook) {
  GatePage page;
  QLabel* note = GatePage::_label(QStringLiteral("Small print"), QStringLiteral("note"));
  page.card_layout->addWidget(note);
  page.card_layout->addWidget(GatePage::_label(QStringLiteral("A title"), QStringLiteral("card-title")));
  page.card_layout->addWidget(GatePage::_button(QStringLiteral("Go"), QStringLiteral("primary")));
  page.resize(800, 600);
  page.show();
  // Taken before any theme is applied below; all four combinations are held against this one
  // picture.
  const QImage first = page.grab().toImage();
  for (bool tahoe : {true, false})
    for (const char* id : {"honey", "ember"}) {
      theme::set_tahoe(tahoe);
      theme::apply_theme(qApp, QString::fromLatin1(id));
      page.apply_theme();
      // A gap of 0 allows no difference in any pixel: the page's colours are its own and not the
      // theme's.
      EXPECT_EQ(look_test::worst_gap(page.grab().toImage(), first), 0) << id << tahoe;
      // The note's size is set on its font and not by the sheet, so it is checked separately after
      // each change of theme.
      EXPECT_NEAR(px_of(note), 11.5, 0.01);
    }
}

}  // namespace
