// What's new at 1440 × 900: the page over three releases, the same after All updates, and its
// hand-off picture at a device pixel ratio of 2; the summary card over a plain window.
#include <QApplication>
#include <QLabel>
#include <QPainter>

#include "dialogs/notes_dialog.h"
#include "tests/screenshots/screenshot_states.h"
#include "views/sign_in/whats_new_page.h"

namespace shots {

// Lives outside the unnamed namespace, so it has external linkage. Each entry pairs a version with
// its Markdown text, newest first: 1.7.6, 1.7.5, 1.6.3.
std::vector<release_notes::ReleaseNote> sample_notes() {
  return {
      {"1.7.6",
       "# Orvane 1.7.6\n\n## New\n- A What's new page after each update.\n- Calendar imports keep their events up to date.\n\n"
       "## Improved\n- The sign-in page paints faster.\n\n## Fixed\n- Sync starts a table over when its position is unreadable.\n"
       "- A start works the overview out once.\n\nMore on [the Orvane site](https://orvane.app).\n"},
      {"1.7.5", "# Orvane 1.7.5\n\n## Fixed\n- The update panel comes back on top when a sheet closes.\n"},
      {"1.6.3", "# Orvane 1.6.3\n\n## New\n- Week starts can be set to any day.\n\n## Improved\n- Long list names wrap in the rail.\n"},
  };
}

namespace {

constexpr QSize PAGE_SIZE(1440, 900);

// Returns a page with no parent, so whoever calls it owns it. The version passed beside the notes,
// 1.6.2, is lower than every sample release.
WhatsNewPage* page(bool all) {
  auto* p = new WhatsNewPage;
  p->resize(PAGE_SIZE);
  p->set_notes(sample_notes(), std::string("1.6.2"));
  if (all) p->toggle_all();
  return p;
}

// The page is only a source of pixels here: the unique_ptr deletes it on return, and the label
// handed back holds the finished frame.
QWidget* page_at_two() {
  std::unique_ptr<WhatsNewPage> p(page(false));
  p->show();
  // Lets the events queued by show() run before the picture is taken.
  QApplication::processEvents();
  const HandOffPicture picture = p->_picture(2.0);
  // The frame has 2880 × 1800 pixels. With the ratio at 2 the painter still works in 1440 × 900
  // coordinates, so both layers are placed in page units.
  QPixmap frame(PAGE_SIZE * 2);
  frame.setDevicePixelRatio(2.0);
  {
    // The block ends the painter before the frame's ratio is changed and its pixels are shared
    // with the label.
    QPainter painter(&frame);
    p->paint_backdrop(painter, QRectF(QPointF(), QSizeF(PAGE_SIZE)));
    painter.drawPixmap(QPointF(), picture.page);
  }
  // Back at 1, the label shows the frame at its full 2880 × 1800 instead of halving it.
  frame.setDevicePixelRatio(1.0);
  auto* shown = new QLabel;
  shown->setPixmap(frame);
  shown->resize(frame.size());
  return shown;
}

}  // namespace

void add_whats_new_states(Registry& states) {
  states.push_back({QStringLiteral("whats-new-page"), false, [] { return page(false); }});
  states.push_back({QStringLiteral("whats-new-page-all"), false, [] { return page(true); }});
  states.push_back({QStringLiteral("whats-new-page-dpr2"), false, page_at_two});
  states.push_back({QStringLiteral("whats-new-card"), false, [] {
                      return float_scene(true, QSize(900, 720), [](QWidget* parent) {
                        auto* card = new WhatsNewCard(parent, sample_notes(), std::string("1.6.2"));
                        card->show();
                        return card;
                      });
                    }});
}

}  // namespace shots
