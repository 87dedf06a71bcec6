// The theme picker's parts: the two groups the twelve themes are offered in, and a tile that
// shows one theme in its own colours (its name on its raised surface, after a swatch of its three
// ring colours), wearing the keyboard's ring round it. Beside them a painting rule the settings'
// chips share: the ink that reads on a coloured fill.
#pragma once

#include <QPushButton>
#include <QString>

#include <utility>
#include <vector>

#include "look/theme.h"


namespace theme_tile {

using Group = std::pair<QString, std::vector<QString>>;

// The groups in order, each a title and its theme ids in order.
const std::vector<Group>& THEME_GROUPS();
// Tiles in a row of a theme picker.
inline constexpr int THEME_COLUMNS = 4;

// The groups for display, built anew: each keeps only the ids among `theme_ids`, and the ids no
// group names join the end of the last group, in the order given.
std::vector<Group> theme_groups(const std::vector<QString>& theme_ids);
// Over the twelve themes.
std::vector<Group> theme_groups();

// "#14161C" on a light fill (luminance of the stored channels above 0.5), else "#FFFFFF".
QColor _ink_on(const QString& colour);

// How a tile's name fits `available` px: the first of 13, 12 and 11 px (bold) at which the whole
// name fits, else 11 px and cut with an ellipsis; no text at all when nothing is available.
struct NameFit {
  int pixel_size;
  QString text;
};
NameFit _fit_name(const QFont& base, const QString& name, int available);

}  // namespace theme_tile

// One theme as a checkable button painted in that theme's colours, whatever theme is applied.
class ThemeTile : public QPushButton {
  Q_OBJECT
 public:
  static constexpr int HEIGHT = 38;

  explicit ThemeTile(const theme::ThemeTokens& tokens);
  const theme::ThemeTokens& tokens() const { return _tokens; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  theme::ThemeTokens _tokens;
  // The fitted name of the last width and font painted.
  int fit_width_ = -1;
  QFont fit_font_;
  QString fit_name_;
  theme_tile::NameFit fit_{13, QString()};
};
