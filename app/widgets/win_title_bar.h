// The Windows main window's own bar: its icon, its menus and three caption buttons drawn like
// the system's. The empty parts of the bar are the window's caption, which the native frame's
// hit test asks about; the buttons hand their commands to Windows as system commands.
#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QWidget>

#include <functional>

#include "look/theme.h"

class QLabel;
class QMenuBar;
class QPainter;

namespace win_title_bar {

// What a caption button's picture depends on.
struct CaptionLook {
  QString kind;  // "min", "max" or "close"
  bool maximized = false;
  bool hover = false;
  bool down = false;
  bool active = true;  // its window is the active one
};

// Paints one caption button into `rect`: the wash or the red of a close button under the
// pointer, then the glyph centred in it.
void paint_caption(QPainter& painter, const QRectF& rect, const CaptionLook& look, const theme::ThemeTokens& tokens);

class CaptionButton : public QAbstractButton {
  Q_OBJECT
 public:
  // Raises std::out_of_range for a kind other than the three.
  explicit CaptionButton(const QString& kind, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  const QString& kind() const { return kind_; }
  // Only the "max" button reads it: the restore glyph while true.
  bool maximized = false;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString kind_;
};

class TitleBar : public QWidget {
  Q_OBJECT
 public:
  // Posts a system command to the window; empty: through Windows to the window's handle.
  using Post = std::function<void(int command)>;
  TitleBar(QWidget* window, QMenuBar* menu_bar, Post post = {});

  void set_icon(const QIcon& icon);
  // The bar's sheet from the current theme, and the buttons repainted.
  void apply_theme();
  // True on the bar's empty parts (`pos` in the bar's coordinates), which move the window.
  bool is_caption(const QPoint& pos) const;
  bool eventFilter(QObject* watched, QEvent* event) override;

  QLabel* icon = nullptr;
  QMenuBar* menu_bar = nullptr;
  CaptionButton* min_button = nullptr;
  CaptionButton* max_button = nullptr;
  CaptionButton* close_button = nullptr;

 private:
  void _system_command(int command);
  QWidget* _window;
  Post post_;
};

// The bar's sheet for these tokens, as apply_theme sets it.
QString bar_sheet(const theme::ThemeTokens& tokens);

}  // namespace win_title_bar
