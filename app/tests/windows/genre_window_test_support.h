// List windows over a real library at the window tests' fixed moment: with the real views, or
// with stand-in ones that count what the window handed them. A window closes and deletes
// itself; the fixture deletes those still there at the end.
#pragma once

#include <QCoreApplication>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/stand_in_views.h"
#include "tests/windows/window_test_support.h"
#include "windows/genre_window.h"

namespace window_testing {

class ListWindowFixture : public WindowFixture {
 protected:
  void TearDown() override {
    for (auto& w : windows_) delete w.data();
    windows_.clear();
    WindowFixture::TearDown();
  }

 public:
  static board::ColumnParts stand_in_views() {
    return {[] { return new stand_ins::TaskList; }, [] { return new stand_ins::Composer; }};
  }
  genre_window::GenreWindow& open_list(const std::string& genre_id,
                                       const board::ColumnParts& views = genre_window::GenreWindow::default_views()) {
    windows_.emplace_back(new genre_window::GenreWindow(*store, genre_id, views));
    return *windows_.back();
  }
  // Over the stand-in views.
  genre_window::GenreWindow& open_counted(const std::string& genre_id) { return open_list(genre_id, stand_in_views()); }
  static stand_ins::TaskList& cards(genre_window::GenreWindow& w) {
    return *dynamic_cast<stand_ins::TaskList*>(w.tasks());
  }
  static stand_ins::Composer& form(genre_window::GenreWindow& w) {
    return *dynamic_cast<stand_ins::Composer*>(w.composer());
  }
  models::Task add_due(const std::string& genre, const std::string& title, std::int64_t minutes,
                       const std::string& due_iso) {
    store::NewTask t;
    t.genre_id = genre;
    t.title = title;
    t.minutes = minutes;
    t.due_at = timefmt::parse_iso(std::string_view(due_iso));
    return store->add_task(t);
  }
  // Runs the deletions a closed window posted.
  static void run_deletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

 private:
  std::vector<QPointer<genre_window::GenreWindow>> windows_;
};

}  // namespace window_testing
