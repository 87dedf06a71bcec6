#include "look/theme_qss.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRandomGenerator>
#include <QStringList>

#include "look/glass_paint.h"
#include "look/png_image.h"
#include "look/theme.h"

namespace theme {

namespace {

constexpr int GLYPH_SIZE = 48;
// A glyph file is a few hundred bytes; anything far larger is not ours.
constexpr off_t GLYPH_MAX_BYTES = 1 << 20;

// Opens the glyph folder, making it 0700 when missing. Refuses a link, a folder of another
// user, or one whose mode cannot be narrowed to 0700. Answers the folder's descriptor or -1.
int open_glyph_folder(const QString& dir, bool make_parent) {
  if (make_parent) QDir().mkpath(QFileInfo(dir).path());
  QByteArray path = QFile::encodeName(dir);
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return -1;
  int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      ((st.st_mode & 0077) != 0 && ::fchmod(fd, 0700) != 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True when the folder holds a regular file of that name (not a link) that reads as a
// 48 x 48 image.
bool glyph_usable(int dir_fd, const QByteArray& name) {
  int fd = ::openat(dir_fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  QByteArray bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= GLYPH_MAX_BYTES) {
    bytes.resize(static_cast<qsizetype>(st.st_size));
    qsizetype got = 0;
    while (got < bytes.size()) {
      ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
      if (n <= 0) break;
      got += n;
    }
    bytes.truncate(got);
  }
  ::close(fd);
  QBuffer buffer(&bytes);
  const QImage image = png_image::read(buffer);
  return image.width() == GLYPH_SIZE && image.height() == GLYPH_SIZE;
}

QByteArray draw_glyph(const QString& color_hex, const std::vector<QPoint>& points) {
  QImage image(GLYPH_SIZE, GLYPH_SIZE, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(color_hex), 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPolygonF line;
  for (const QPoint& pt : points) line << QPointF(pt);
  p.drawPolyline(line);
  p.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// Writes a temporary file beside the glyph and renames it over the name, so a crash or a full
// disk never leaves a truncated glyph under it. Failures are silent: the sheet shows no glyph.
void write_glyph(int dir_fd, const QByteArray& name, const QByteArray& png) {
  QByteArray tmp = "." + name + "." + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
  int fd = ::openat(dir_fd, tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  bool ok = ::fchmod(fd, 0600) == 0;
  qsizetype put = 0;
  while (ok && put < png.size()) {
    ssize_t n = ::write(fd, png.constData() + put, static_cast<size_t>(png.size() - put));
    if (n <= 0) ok = false;
    else put += n;
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::renameat(dir_fd, tmp.constData(), dir_fd, name.constData()) != 0) ::unlinkat(dir_fd, tmp.constData(), 0);
}

bool is_usable_dir(const QString& path) {
  return !path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}

QString quoted_url(const QString& path) { return "image: url(\"" + path + "\")"; }

QString button_radius(const char* object_name) {
  return "border-radius: " + QString::number(push_button_corner(QLatin1String(object_name))) + "px";
}

// The Settings sheet's chrome, scoped to it. It lives here rather than in a sheet of the dialog's
// own: a theme change re-sets this sheet anyway, and a second sheet below it would restyle every
// widget of the dialog once more. Its groups carry the look as a property, so the sheet stays the
// same in both looks.
void append_settings_rules(std::vector<QssRule>& rules, const ThemeTokens& t) {
  const QString in = QStringLiteral("QDialog#settingsDialog ");
  const QString muted = "color: " + t.text_muted;
  const QString none = QStringLiteral("border: none");
  const QString clear = QStringLiteral("background: transparent");
  rules.push_back({"QDialog#settingsDialog",
                   {"background: " + t.bg, "border: 1px solid " + t.line_strong, "border-radius: 16px"}});
  // The tabs' radii start from 10 px, under the minimal look's 12 px cap: the same in both looks.
  rules.push_back({in + "QFrame#settingsTabs",
                   {"background: " + t.panel_muted, "border: 1px solid " + t.line, "border-radius: 13px"}});
  rules.push_back({in + "QPushButton#settingsTab",
                   {clear, none, button_radius("settingsTab"), "padding: 6px 16px", muted, "font-weight: 600"}});
  rules.push_back({in + "QPushButton#settingsTab:hover", {"color: " + t.text}});
  rules.push_back({in + "QPushButton#settingsTab:checked", {clear, "color: " + t.bg, "font-weight: 700"}});
  rules.push_back({in + "QFrame#settingsTabPill", {"background: " + t.accent, none, "border-radius: 10px"}});
  for (const bool tahoe_look : {true, false})
    rules.push_back({in + "QFrame#settingsGroup[look=\"" + settings_group_look(tahoe_look) + "\"]",
                     {"background: " + sheet_panel_background(t, tahoe_look), "border: 1px solid " + t.line,
                      "border-radius: " + QString::number(static_cast<int>(corner(14, tahoe_look))) + "px"}});
  rules.push_back({in + "QFrame#settingsRule", {"background: " + t.line, none}});
  rules.push_back({in + "QLabel#settingsCaption", {muted, "font-size: 12px", "font-weight: 700", "padding-left: 4px"}});
  rules.push_back({in + "QLabel#settingsAppName", {"color: " + t.text, "font-size: 20px", "font-weight: 700"}});
  rules.push_back({in + "QLabel#settingsTitle", {"color: " + t.text, "font-size: 14px", "font-weight: 600"}});
  rules.push_back({in + "QLabel#settingsNote", {muted, "font-size: 12px"}});
  rules.push_back({in + "QLabel#betaTag",
                   {muted, clear, "border: 1px solid " + t.line_strong, "border-radius: 7px", "padding: 0 6px",
                    "font-size: 10px", "font-weight: 600"}});
  rules.push_back({in + "#settingsBody", {clear}});
  // The list rows' name fields: one rule instead of a sheet on each of them.
  rules.push_back({in + "QWidget#listRow > QLineEdit#bare",
                   {"color: " + t.text, clear, none, "font-size: 14px", "font-weight: 600", "padding: 0px"}});
}

// The onboarding sheet's plain parts, by the names they wear wherever they stand: its choice
// row's track, segments and pill, and its due preview with its texts.
void append_onboarding_rules(std::vector<QssRule>& rules, const ThemeTokens& t) {
  const QString none = QStringLiteral("border: none");
  const QString line = "border: 1px solid " + t.line;
  // corner(12) is 12 in both looks.
  const int radius = static_cast<int>(corner(12, true));
  const QString r = QString::number(radius);
  // The panels take their background and radius from the look their sheet tells them.
  auto per_look = [&](const QString& selectors, double wanted) {
    for (const bool tahoe_look : {true, false}) {
      const QString look = "[look=\"" + settings_group_look(tahoe_look) + "\"]";
      QStringList each;
      for (const QString& selector : selectors.split(QStringLiteral(", "))) each << selector + look;
      rules.push_back({each.join(QStringLiteral(", ")),
                       {"background: " + sheet_panel_background(t, tahoe_look), line,
                        "border-radius: " + QString::number(static_cast<int>(corner(wanted, tahoe_look))) + "px"}});
    }
  };
  rules.push_back({"QLabel#obKicker", {"color: " + t.accent, "font-size: 12px", "font-weight: 700"}});
  rules.push_back({"QLabel#obHero", {"color: " + t.text, "font-size: 28px", "font-weight: 700"}});
  rules.push_back({"QLabel#obTitle", {"color: " + t.text, "font-size: 24px", "font-weight: 700"}});
  rules.push_back({"QLabel#obBody", {"color: " + t.text_muted, "font-size: 14px"}});
  rules.push_back({"QLabel#obNote", {"color: " + t.text_muted, "font-size: 13px"}});
  rules.push_back({"QLabel#obValue", {"color: " + t.text, "font-size: 13px", "font-weight: 700"}});
  rules.push_back({"QLabel#obCardTitle", {"color: " + t.text, "font-size: 14px", "font-weight: 600"}});
  rules.push_back({"QLabel#obBigTime", {"color: " + t.accent, "font-size: 20px", "font-weight: 700"}});
  per_look(QStringLiteral("QFrame#obPreview, QFrame#obSummary"), 14);
  rules.push_back({"QFrame#obSegmented", {"background: " + t.panel_muted, line,
                                          "border-radius: " + QString::number(radius + 3) + "px"}});
  rules.push_back({"QPushButton#obSegment",
                   {"background: transparent", none, "border-radius: " + r + "px", "padding: 7px 10px",
                    "color: " + t.text_muted, "font-size: 13px", "font-weight: 600"}});
  rules.push_back({"QPushButton#obSegment:hover", {"color: " + t.text}});
  rules.push_back({"QPushButton#obSegment:checked", {"color: " + t.bg, "font-weight: 700"}});
  rules.push_back({"QPushButton#obSegment:focus", {"outline: none"}});
  rules.push_back({"QFrame#obSegmentPill", {"background: " + t.accent, none, "border-radius: " + r + "px"}});
  rules.push_back({"QPushButton#obHelp", {"background: transparent", line, button_radius("obHelp"),
                                          "color: " + t.text_muted, "font-size: 13px", "font-weight: 700", "padding: 0"}});
  rules.push_back({"QPushButton#obHelp:hover, QPushButton#obHelp:checked",
                   {"color: " + t.accent, "border-color: " + t.accent}});
  per_look(QStringLiteral("QFrame#obHelpBox"), 12);
}

}  // namespace

int push_button_corner(const QString& object_name) {
  static const std::pair<const char*, int> corners[] = {{"primary", 14},      {"pill", 22},         {"link", 10},
                                                        {"settingsTab", 10},  {"obHelp", 13},       {"calendarArrow", 15},
                                                        {"calendarToday", 15}};
  for (const auto& [name, corner] : corners)
    if (object_name == QLatin1String(name)) return corner;
  return 12;
}

QString settings_group_look(bool tahoe_look) {
  return tahoe_look ? QStringLiteral("tahoe") : QStringLiteral("minimal");
}

QString qss_text(const std::vector<QssRule>& rules) {
  QString out = QStringLiteral("\n");
  for (const QssRule& r : rules) {
    out += r.selector + " {\n";
    for (const QString& d : r.declarations) out += "    " + d + ";\n";
    out += "}\n";
  }
  return out;
}

QString glyph_dir() {
  QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!is_usable_dir(base)) {
    base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.cache";
  }
  return QDir::fromNativeSeparators(QDir::cleanPath(base)) + "/orvane-glyphs";
}

QString _glyph_icon(const QString& name, const QString& color_hex, const std::vector<QPoint>& points) {
  QString digits = color_hex;
  while (digits.startsWith('#')) digits.remove(0, 1);
  const QString file_name = "velora-" + name + "-" + digits + ".png";
  const QString dir = glyph_dir();
  const QString path = dir + "/" + file_name;
  // Only letters and digits may name a file; nothing else can step out of the folder.
  for (const QString& part : {name, digits})
    for (QChar c : part)
      if (!(c.isLetterOrNumber() && c.unicode() < 128)) return path;
  const bool in_cache = !is_usable_dir(qEnvironmentVariable("XDG_RUNTIME_DIR"));
  int dir_fd = open_glyph_folder(dir, in_cache);
  if (dir_fd < 0) return path;
  const QByteArray encoded = QFile::encodeName(file_name);
  if (!glyph_usable(dir_fd, encoded)) write_glyph(dir_fd, encoded, draw_glyph(color_hex, points));
  ::close(dir_fd);
  return path;
}

QString _check_icon(const QString& color_hex) {
  return _glyph_icon(QStringLiteral("check"), color_hex, {{13, 25}, {21, 33}, {36, 15}});
}

QString _chevron_icon(const QString& color_hex) {
  return _glyph_icon(QStringLiteral("chevron"), color_hex, {{12, 18}, {24, 30}, {36, 18}});
}

std::vector<QssRule> qss_rules(const ThemeTokens& t) {
  const QString text = "color: " + t.text;
  const QString transparent_bg = "background: transparent";
  // Selected text wherever it shows: the accent under the ink that reads on it, as the palette has.
  const QString selection = "selection-background-color: " + t.accent;
  const QString selected_ink = "selection-color: " + accent_ink(t);
  std::vector<QssRule> rules{
      // Windows, dialogs and base widgets.
      {"QMainWindow, QDialog", {"background-color: " + t.bg, text, selection, selected_ink}},
      {"QDialog[sheet=\"true\"]",
       {"background-color: " + t.bg_elevated, "border: 1px solid " + t.line_strong, "border-radius: 16px"}},
      {"QLabel#sheetHeading", {text, "font-size: 18px", "font-weight: 700", transparent_bg, "padding-bottom: 4px"}},
      // After the window rule with the same specificity: windows paint their own background.
      {"QWidget", {text, "background-color: transparent", selection, selected_ink}},
      {"QLabel", {"background-color: transparent", "border: none", "padding: 0px"}},
      // Square: a tooltip's window cannot be translucent, so round corners would show dark.
      {"QToolTip",
       {"background-color: " + t.surface_2, text, "border: 1px solid " + t.line, "padding: 6px 8px",
        "border-radius: 0px"}},
      // Menu bar and menus not dressed.
      {"QMenuBar", {"background: " + t.bg, text, "padding: 2px 8px"}},
      {"QMenuBar::item:selected", {"background: " + t.glass_hover, "border-radius: 6px"}},
      {"QMenu",
       {"background: " + t.bg_elevated, text, "border: 1px solid " + t.line_strong, "border-radius: 16px",
        "padding: 6px"}},
      {"QMenu::item", {"padding: 8px 18px", "border-radius: 10px"}},
      {"QMenu::item:selected", {"background: " + t.surface_2}},
      // Scrolling.
      {"QScrollArea", {"border: none", transparent_bg}},
      {"QScrollBar:vertical", {transparent_bg, "width: 10px", "margin: 4px 2px"}},
      {"QScrollBar::handle:vertical", {"background: " + t.scroll, "border-radius: 3px", "min-height: 32px"}},
      {"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical", {"height: 0", transparent_bg, "border: none"}},
      {"QScrollBar:horizontal", {transparent_bg, "height: 10px", "margin: 2px 4px"}},
      {"QScrollBar::handle:horizontal", {"background: " + t.scroll, "border-radius: 3px", "min-width: 32px"}},
      {"QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal",
       {"width: 0", transparent_bg, "border: none"}},
      {"QScrollBar::add-page, QScrollBar::sub-page, QScrollBar::groove", {transparent_bg, "border: none"}},
      {"QStackedWidget", {transparent_bg, "border: none"}},
      // Text fields and combo boxes.
      {"QComboBox", {"padding-right: 34px", "combobox-popup: 0"}},
      {"QComboBox::drop-down",
       {"subcontrol-origin: padding", "subcontrol-position: center right", "width: 32px", "border: none",
        transparent_bg}},
      {"QComboBox::down-arrow", {quoted_url(_chevron_icon(t.text_muted)), "width: 12px", "height: 12px"}},
      {"QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QDateTimeEdit, QComboBox, QTimeEdit",
       {"background: " + t.surface_2, text, "border: 1px solid " + t.line, "border-radius: 12px", "padding: 10px 12px",
        selection, selected_ink}},
      // Seven classes: a plain text edit keeps its line border when focused.
      {"QLineEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QDateTimeEdit:focus, "
       "QComboBox:focus, QTimeEdit:focus",
       {"border: 1px solid " + t.accent}},
      {"QComboBox QAbstractItemView", {transparent_bg, text, "border: none", "padding: 5px", "outline: none"}},
      {"QComboBox QAbstractItemView::item", {"padding: 7px 10px", "border-radius: 8px", "min-height: 20px"}},
      {"QComboBox QAbstractItemView::item:hover, QComboBox QAbstractItemView::item:selected",
       {"background: " + _rgba(t.accent, 0.22), text}},
      // Push buttons.
      {"QPushButton",
       {"background: " + t.surface_2, text, "border: 1px solid " + t.line, button_radius(""), "padding: 8px 14px",
        "font-weight: 600"}},
      {"QPushButton:hover", {"background: " + t.glass_hover, "border-color: " + t.line_strong}},
      {"QPushButton:pressed", {"background: " + t.panel_muted}},
      {"QPushButton#link",
       {transparent_bg, "border: none", "color: " + t.accent, "font-weight: 600", "padding: 6px 10px"}},
      {"QPushButton#link:hover", {"background: " + t.chip_active, button_radius("link")}},
      // The small link buttons of rows, repeated by the hundred: matched by property, not a sheet each.
      {"QPushButton#link[small=\"true\"]", {"padding: 3px 8px", "font-size: 12px"}},
      {"QPushButton#primary",
       {"background: " + t.accent, "color: " + t.bg, "border: none", button_radius("primary"), "padding: 10px 18px",
        "font-weight: 700"}},
      {"QPushButton#pill",
       {"background: " + t.panel_soft, "border: 1px solid " + t.line, button_radius("pill"), "padding: 8px 16px",
        "font-weight: 600"}},
      {"QPushButton#danger", {"color: " + t.danger, "border-color: " + _rgba(t.danger, 0.4)}},
      // A disabled button must read as one: dimmed text, and the primary's fill faded.
      {"QPushButton:disabled, QPushButton#danger:disabled, QPushButton#link:disabled",
       {"color: " + t.text_dim, "border-color: " + t.line}},
      {"QPushButton#primary:disabled", {"background: " + _rgba(t.accent, 0.35), "color: " + _rgba(t.bg, 0.75)}},
      // Check boxes.
      {"QCheckBox", {"spacing: 10px", text}},
      {"QCheckBox::indicator",
       {"width: 20px", "height: 20px", "border-radius: 7px", "border: 1px solid " + t.line_strong,
        "background: " + t.surface_2}},
      {"QCheckBox::indicator:hover", {"border-color: " + t.accent}},
      {"QCheckBox::indicator:checked",
       {"background: " + t.accent, "border-color: " + t.accent, quoted_url(_check_icon(t.bg))}},
      {"QCheckBox::indicator:disabled", {"background: " + t.surface, "border-color: " + t.line}},
      {"QCheckBox::indicator:checked:disabled", {"background: " + t.text_dim, "border-color: " + t.text_dim}},
      // Labels, self-painted frames, lists and bare fields.
      {"QLabel#muted", {"color: " + t.text_muted}},
      // Labels repeated per list: matched by property, so none carries a sheet of its own.
      {"QLabel[listCaption=\"empty\"]",
       {"color: " + t.text_dim, "font-size: 13px", "font-weight: 500", "padding: 28px 10px"}},
      {"QLabel[listCaption=\"completed\"]",
       {"color: " + t.text_dim, "font-size: 12px", "font-weight: 600", "padding: 10px 4px 0 4px"}},
      // Over a board column's glass in the glass look, where the dim ink alone would not read.
      {"QLabel[listCaption=\"completed\"][onGlass=\"true\"]",
       {"color: " + glass_paint::on_glass(QColor(t.text_dim), t, true, 1).name(QColor::HexRgb).toUpper()}},
      {"QLabel[columnPart=\"title\"]", {"color: " + t.text, "font-size: 17px", "font-weight: 700"}},
      {"QLabel[columnPart=\"count\"]",
       {"color: " + t.text_dim, "font-size: 13px", "font-weight: 600", "padding-right: 4px"}},
      // The Calendar page's toolbar and waiting row, matched by name: no label there carries a
      // sheet, so its chips and days restyle under no ancestor of their own.
      {"QLabel#calendarTitle", {"color: " + t.text, "font-size: 22px", "font-weight: 700"}},
      {"QLabel#calendarNote", {"color: " + t.text_muted, "font-size: 12px"}},
      {"QLabel#calendarOverdue", {"color: " + t.danger, "font-size: 12px", "font-weight: 600", "padding-right: 4px"}},
      {"QLabel#calendarWaiting",
       {"color: " + t.text_muted, "font-size: 12px", "font-weight: 600", "padding-right: 4px"}},
      {"QPushButton#calendarArrow",
       {"font-size: 17px", "min-width: 30px", "max-width: 30px", "min-height: 30px", "max-height: 30px", "padding: 0",
        button_radius("calendarArrow")}},
      {"QPushButton#calendarToday",
       {"min-height: 30px", "max-height: 30px", "padding: 0 14px", button_radius("calendarToday")}},
      {"QFrame#GlassCard, QFrame#TaskCard, QFrame#Rail, QFrame#GenreColumn, QFrame#Composer",
       {transparent_bg, "border: none"}},
      {"QFrame#TaskCard:hover", {transparent_bg}},
      {"QFrame#TaskCard[completed=\"true\"]", {transparent_bg}},
      {"QFrame#GenreColumn[dropTarget=\"true\"]", {transparent_bg}},
      {"QListWidget", {transparent_bg, "border: none", "outline: none", "padding: 0"}},
      {"QListWidget::item", {"border-radius: 12px", "padding: 0", "margin: 1px 0"}},
      // A chosen row is a faint wash of the accent, under the text's own ink.
      {"QListWidget::item:selected", {"background: " + t.chip_active, text}},
      {"QListWidget::item:hover:!selected", {"background: " + t.glass_hover}},
      {"QListWidget::item:selected:hover", {"background: " + t.chip_active, text}},
      // The sidebar's list paints its rows itself, in every state.
      {"QListWidget#genreList::item", {transparent_bg, "border: none", "margin: 0", "padding: 0"}},
      {"QLineEdit#bare, QTextEdit#bare",
       {transparent_bg, "border: none", "padding: 4px 0", "border-radius: 0", "font-size: 15px"}},
      {"QLineEdit#bare:focus, QTextEdit#bare:focus", {"border: none"}},
      // Calendars and opaque popups.
      {"QCalendarWidget", {"background: " + t.bg_elevated, text, "border: none", "border-radius: 14px"}},
      {"QCalendarWidget QToolButton",
       {transparent_bg, text, "border: none", "border-radius: 10px", "padding: 6px 10px", "font-weight: 600"}},
      {"QCalendarWidget QToolButton:hover", {"background: " + t.surface_2}},
      {"QCalendarWidget QAbstractItemView:enabled",
       {text, "background: " + t.surface, selection, selected_ink, "outline: none", "border-radius: 8px"}},
      // Qt paints the days of the months before and after in the view's disabled text colour.
      {"QCalendarWidget QAbstractItemView:disabled", {"color: " + t.text_dim}},
      {"QCalendarWidget QWidget#qt_calendar_navigationbar", {"background: " + t.surface, "border-radius: 12px"}},
      {"QFrame#OpaquePopup",
       {"background: " + t.bg_elevated, "border: 1px solid " + t.line_strong, "border-radius: 18px"}},
      // The file sheet Qt draws where the desktop offers none: an opaque window (a transparent one
      // shows black), its lists on the fields' fill.
      {"QFileDialog", {"background-color: " + t.bg_elevated, text}},
      {"QFileDialog QAbstractItemView",
       {"background: " + t.surface_2, text, "border: 1px solid " + t.line, "border-radius: 10px", "outline: none",
        selection, selected_ink}},
      {"QFileDialog QHeaderView::section",
       {"background: " + t.surface, "color: " + t.text_muted, "border: none", "border-bottom: 1px solid " + t.line,
        "padding: 4px 8px"}},
      {"QFileDialog QToolButton", {transparent_bg, "border: 1px solid transparent", "border-radius: 8px", "padding: 3px"}},
      {"QFileDialog QToolButton:hover, QFileDialog QToolButton:checked",
       {"background: " + t.surface_2, "border-color: " + t.line}},
  };
  append_settings_rules(rules, t);
  append_onboarding_rules(rules, t);
  return rules;
}

QString build_qss(const ThemeTokens& t) { return qss_text(qss_rules(t)); }

}  // namespace theme
