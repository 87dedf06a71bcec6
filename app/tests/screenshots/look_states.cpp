// The look's states: the glass panels in every variant and both looks, a dressed context menu,
// and the standard widgets under the application style sheet.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "look/glass_paint.h"
#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"

namespace shots {

namespace {

// Builds the widgets for three pictures and registers a builder for each: a hand-painted gallery
// of glass panels, a menu laid over a window, and a grid of standard widgets. The gallery takes
// its size, positions and labels from one table, so a new row there is enough to add a panel.
// While painting it switches the look that the rest of the program shares, and must put it back at
// the end. The other two return a backdrop that owns everything placed on it.
constexpr int CELL_W = 320;
constexpr int CELL_H = 72;
constexpr int GAP = 16;
constexpr int HEAD = 44;

// One panel of the gallery. The label is not copied, so it must outlive the table; string literals
// do.
struct Cell {
  const char* label;
  bool tahoe;
  glass_paint::PanelOptions options;
  // Last and defaulted, so that just the two focus ring rows of the table have to name it.
  bool focus_ring = false;
};

glass_paint::PanelOptions opts(double hover, bool muted, const char* accent, bool drop, bool quiet) {
  glass_paint::PanelOptions o;
  o.radius = 18;
  o.hover = hover;
  o.muted = muted;
  o.accent = QString::fromLatin1(accent);
  o.drop_target = drop;
  o.quiet = quiet;
  return o;
}

// Every panel variant, Tahoe in the left column and minimal in the right.
const std::vector<Cell>& cells() {
  // Built on the first call and kept, so the returned reference and those to its cells stay valid.
  // The index decides the place: even goes left, odd goes right. Add rows in pairs, or every later
  // panel changes column.
  static const std::vector<Cell> all = {
      {"Tahoe at rest", true, opts(0, false, "", false, false)},
      {"Minimal at rest", false, opts(0, false, "", false, false)},
      {"Tahoe hovered", true, opts(1, false, "", false, false)},
      {"Minimal hovered", false, opts(1, false, "", false, false)},
      {"Tahoe quiet", true, opts(0, false, "", false, true)},
      {"Minimal quiet", false, opts(0, false, "", false, true)},
      {"Tahoe muted", true, opts(0, true, "", false, false)},
      {"Minimal muted", false, opts(0, true, "", false, false)},
      {"Tahoe stripe", true, opts(0, false, "#4A9FFF", false, false)},
      {"Minimal stripe", false, opts(0, false, "#4A9FFF", false, false)},
      {"Tahoe quiet stripe", true, opts(0, false, "#FFB74D", false, true)},
      {"Minimal quiet stripe", false, opts(0, false, "#FFB74D", false, true)},
      {"Tahoe drop target", true, opts(0, false, "", true, false)},
      {"Minimal drop target", false, opts(0, false, "", true, false)},
      {"Tahoe focus ring", true, opts(0, false, "", false, true), true},
      {"Minimal focus ring", false, opts(0, false, "", false, true), true},
  };
  return all;
}

// Paints all panels in one paint event instead of using a child widget for each, so the look can
// be switched between two panels of the same picture.
class PanelGallery : public QWidget {
 public:
  PanelGallery() {
    // Rounds up, so an odd last cell still gets a row: 16 cells give 17 / 2 = 8 rows, and 15 would
    // give 8 too.
    const int rows = static_cast<int>((cells().size() + 1) / 2);
    // With 8 rows this is 688 by 764: 48 + 640 wide, and 44 + 8 * 88 + 16 high.
    setFixedSize(GAP * 3 + CELL_W * 2, HEAD + rows * (CELL_H + GAP) + GAP);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Runs before p is opened, because Qt allows one active painter on a widget at a time and this
    // call is given the widget itself.
    theme::paint_window_background(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::ThemeTokens& t = theme::current_tokens();
    QFont heading = font();
    heading.setPixelSize(16);
    heading.setBold(true);
    p.setFont(heading);
    p.setPen(QColor(t.text));
    p.drawText(QRect(GAP, 0, width() - 2 * GAP, HEAD), Qt::AlignVCenter | Qt::AlignLeft, t.name + "  (" + t.id + ")");

    // Remembered here because the loop overwrites the shared look for each cell.
    const bool look = theme::tahoe();
    for (size_t i = 0; i < cells().size(); ++i) {
      const Cell& c = cells()[i];
      const int col = static_cast<int>(i % 2);
      const int row = static_cast<int>(i / 2);
      // Cell 5, for example, has column 1 and row 2, so its box starts at x = 16 + 336 = 352 and y
      // = 44 + 176 = 220.
      const QRect box(GAP + col * (CELL_W + GAP), HEAD + row * (CELL_H + GAP), CELL_W, CELL_H);
      // Moves the edges to pixel centres, so a one pixel outline fills whole pixels instead of
      // being smeared over two.
      const QRectF panel = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
      // Comes before the panel, the ring and corner(), so that all three run under this cell's
      // look.
      theme::set_tahoe(c.tahoe);
      // Keeps pen, brush or clip changes made by the panel and ring painting away from the label
      // below.
      p.save();
      glass_paint::paint_glass_panel(p, panel, c.options);
      if (c.focus_ring) glass_paint::paint_focus_ring(p, panel, theme::corner(c.options.radius));
      p.restore();
      // Starts again from the widget's font: p still holds the bold 16 px heading font, which
      // restore() brings back.
      QFont label = font();
      label.setPixelSize(14);
      p.setFont(label);
      p.setPen(QColor(c.options.muted ? t.text_muted : t.text));
      p.drawText(box.adjusted(20, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromLatin1(c.label));
    }
    // The last cell is a minimal one, so without this the program would stay in the minimal look
    // after a paint.
    theme::set_tahoe(look);
  }
};

// The window behind a menu: two cards, so the menu's translucency shows.
class MenuBackdrop : public Backdrop {
 protected:
  void paintEvent(QPaintEvent* event) override {
    // The base paints first and is done before p opens; the cards then go on top of its
    // background.
    Backdrop::paintEvent(event);
    QPainter p(this);
    const theme::ThemeTokens& t = theme::current_tokens();
    glass_paint::PanelOptions o;
    o.radius = 18;
    o.accent = QStringLiteral("#4A9FFF");
    for (int i = 0; i < 2; ++i) {
      // The cards start at y = 60.5 and 148.5; at 72 high, that leaves a gap of 16 between them.
      const QRectF card(110.5, 60.5 + i * 88, 280, 72);
      glass_paint::paint_glass_panel(p, card, o);
      p.setPen(QColor(t.text));
      p.drawText(card.adjusted(20, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight,
                 i ? QStringLiteral("Call the bank") : QStringLiteral("Write the weekly report"));
    }
  }
};

// A dressed menu cannot be grabbed as a window here (no compositor: its corners would be
// black), so its own rendering is laid over the window behind it.
QWidget* menu_shot() {
  auto* backdrop = new MenuBackdrop;
  backdrop->setFixedSize(420, 280);
  // Menu and label are both children of the backdrop, so deleting the returned widget frees them
  // too.
  auto* menu = new QMenu(backdrop);
  theme::dress_menu(menu);
  menu->addAction("Open");
  QAction* edit = menu->addAction("Edit task…");
  menu->addAction("Move to list");
  menu->addSeparator();
  menu->addAction("Unavailable")->setEnabled(false);
  menu->addAction("Delete");
  menu->adjustSize();
  menu->setActiveAction(edit);
  auto* shot = new QLabel(backdrop);
  shot->setAttribute(Qt::WA_TranslucentBackground);
  shot->move(40, 30);
  // popup() returns at once, where exec() would wait for a choice, so the menu can be grabbed
  // while it is open.
  menu->popup(QPoint(-2000, -2000));
  // Repeated after popup(), so the grab shows this row highlighted whatever opening the menu did
  // to the active action.
  menu->setActiveAction(edit);
  QPixmap pix = menu->grab();
  // The pixmap is a copy, so the menu can close before the label shows its picture.
  menu->hide();
  shot->setPixmap(pix);
  // The label is in no layout, so nothing else would fit it to the pixmap.
  shot->resize(pix.size());
  return backdrop;
}

// Only the width is fixed; the height follows from the grid. Widgets are made without a parent,
// and adding them to the grid hands them to w.
QWidget* widgets_shot() {
  auto* w = new Backdrop;
  w->setFixedWidth(560);
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(24, 20, 24, 24);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(12);
  // The left widget of a pair uses row and the right one row++, so both share a row: the two line
  // edits land in row 2, after the heading and the muted label.
  int row = 0;

  auto* heading = new QLabel("Standard widgets");
  // Object names here and below are what #name selectors in a style sheet match, so renaming one
  // drops such rules from the picture.
  heading->setObjectName("sheetHeading");
  grid->addWidget(heading, row++, 0, 1, 2);
  auto* muted = new QLabel("A muted label under the heading");
  muted->setObjectName("muted");
  grid->addWidget(muted, row++, 0, 1, 2);

  auto* line = new QLineEdit("Write the weekly report");
  grid->addWidget(line, row, 0);
  auto* empty = new QLineEdit;
  empty->setPlaceholderText("Placeholder text");
  grid->addWidget(empty, row++, 1);

  auto* combo = new QComboBox;
  combo->addItems({"Inbox", "Work", "Home"});
  grid->addWidget(combo, row, 0);
  auto* spin = new QSpinBox;
  spin->setRange(0, 999);
  spin->setValue(25);
  grid->addWidget(spin, row++, 1);

  auto* plain = new QPushButton("Button");
  grid->addWidget(plain, row, 0);
  auto* primary = new QPushButton("Primary");
  primary->setObjectName("primary");
  grid->addWidget(primary, row++, 1);
  auto* link = new QPushButton("Link button");
  link->setObjectName("link");
  grid->addWidget(link, row, 0);
  auto* pill = new QPushButton("Pill");
  pill->setObjectName("pill");
  // The pill's 22 px corners need a button at least 44 px tall; Qt squares smaller ones.
  pill->setMinimumHeight(44);
  grid->addWidget(pill, row++, 1);
  auto* danger = new QPushButton("Delete");
  danger->setObjectName("danger");
  grid->addWidget(danger, row++, 0);

  auto* on = new QCheckBox("Checked");
  on->setChecked(true);
  grid->addWidget(on, row, 0);
  auto* off = new QCheckBox("Unchecked");
  grid->addWidget(off, row++, 1);
  auto* off_disabled = new QCheckBox("Disabled");
  off_disabled->setEnabled(false);
  grid->addWidget(off_disabled, row, 0);
  auto* on_disabled = new QCheckBox("Checked, disabled");
  on_disabled->setChecked(true);
  on_disabled->setEnabled(false);
  grid->addWidget(on_disabled, row++, 1);

  auto* list = new QListWidget;
  list->addItems({"First row", "Selected row", "Third row"});
  // Rows count from 0, so this picks the one labelled "Selected row".
  list->setCurrentRow(1);
  list->setFixedHeight(96);
  grid->addWidget(list, row, 0);
  auto* notes = new QPlainTextEdit("Notes in a plain text field.\nA second line.");
  notes->setFixedHeight(96);
  grid->addWidget(notes, row++, 1);
  return w;
}

}  // namespace

// Stores the builders without calling them, so no widget exists until a picture is wanted.
void add_look_states(Registry& states) {
  states.push_back({"panels", true, [] { return static_cast<QWidget*>(new PanelGallery); }});
  states.push_back({"menu", true, menu_shot});
  states.push_back({"widgets", true, widgets_shot});
}

}  // namespace shots
