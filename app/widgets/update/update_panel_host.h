// What a page asks of the window about the update panel, without knowing the window's class:
// while the panel shows, the keyboard belongs to its buttons.
#pragma once

class UpdatePanelHost {
 public:
  virtual ~UpdatePanelHost() = default;
  virtual bool is_update_panel_visible() const = 0;
  virtual bool is_critical_update_active() const = 0;
};

// A page that can hand the keyboard back to its main control once the panel goes.
class PrimaryFocusPage {
 public:
  virtual ~PrimaryFocusPage() = default;
  virtual void focus_primary() = 0;
};
