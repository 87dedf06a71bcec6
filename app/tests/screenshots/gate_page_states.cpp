// The gate pages after the log-in page at 1440 × 900: the terms page unticked, ticked with
// Accept holding the keyboard, and the bare frame with a title alone; the terms page's hand-off
// picture over its backdrop at a device pixel ratio of 2, shown pixel for pixel; the name page
// empty and filled; where Tab brings the keyboard on the terms page with its links and on the
// name page. The app-reviewer sheet over a window: as it opens with its heading, after a
// wrong try, and blocked with its wait.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <memory>

#include "tests/screenshots/screenshot_states.h"
#include "views/sign_in/gate_page.h"
#include "views/sign_in/name_page.h"
#include "views/sign_in/terms_page.h"
#include "widgets/sign_in/reviewer_dialog.h"

namespace shots {

namespace {

constexpr QSize PAGE_SIZE(1440, 900);

QWidget* terms(bool ticked) {
  auto* page = new TermsPage;
  page->resize(PAGE_SIZE);
  if (ticked) page->agree->setChecked(true);
  return page;
}

QWidget* bare_frame() {
  auto* page = new GatePage;
  page->card_layout->addWidget(GatePage::_label(QStringLiteral("A gate page"), QStringLiteral("card-title")));
  page->card_layout->addSpacing(8);
  page->card_layout->addWidget(
      GatePage::_label(QStringLiteral("The frame alone: its logo, its card and a line of body text."), QStringLiteral("body")));
  page->resize(PAGE_SIZE);
  return page;
}

// What the hand-off draws on its first frame, at twice the pixels.
QWidget* terms_at_two() {
  TermsPage page;
  page.resize(PAGE_SIZE);
  page.show();
  QApplication::processEvents();
  const HandOffPicture picture = page._picture(2.0);
  QPixmap frame(PAGE_SIZE * 2);
  frame.setDevicePixelRatio(2.0);
  {
    QPainter p(&frame);
    page.paint_backdrop(p, QRectF(QPointF(), QSizeF(PAGE_SIZE)));
    p.drawPixmap(QPointF(), picture.page);
  }
  frame.setDevicePixelRatio(1.0);
  auto* shown = new QLabel;
  shown->setPixmap(frame);
  shown->resize(frame.size());
  return shown;
}

QWidget* name(const QString& typed) {
  auto* page = new NamePage;
  page->resize(PAGE_SIZE);
  page->field->insert(typed);
  return page;
}

// The sheet after `wrong` wrong tries on a still clock, then one more try when blocked.
QWidget* reviewer_sheet(int wrong) {
  return float_scene(false, {760, 460}, [wrong](QWidget* scene) {
    static reviewer::Throttle* const throttles[] = {new reviewer::Throttle([] { return 0.0; }),
                                                    new reviewer::Throttle([] { return 0.0; }),
                                                    new reviewer::Throttle([] { return 0.0; })};
    reviewer::Throttle* throttle = throttles[std::min(wrong, 2)];
    auto* d = new ReviewerDialog(scene, {[](const QString&, const QString&) { return false; }, throttle});
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->user->setText(wrong ? QStringLiteral("reviewer") : QString());
    for (int i = 0; i < wrong; ++i) {
      d->password->setText(QStringLiteral("guess"));
      d->_submit();
    }
    if (wrong > 1) d->password->setText(QStringLiteral("guess"));
    if (wrong > 1) d->_submit();
    d->show();
    return d;
  });
}

// A page `build` makes, the keyboard brought by Tab `tabs` times from the page's own first
// control just before the grab.
State keyed(const QString& name, std::function<GatePage*()> build, int tabs) {
  auto page = std::make_shared<QPointer<GatePage>>();
  return {name,
          false,
          [page, build = std::move(build)] {
            GatePage* made = build();
            *page = made;
            return made;
          },
          false,
          0,
          [page, tabs]() -> QString {
            if (!*page) return QStringLiteral("no page");
            (*page)->focus_primary();
            return press_tabs(*page, tabs);
          }};
}

}  // namespace

void add_gate_page_states(Registry& states) {
  states.push_back({QStringLiteral("gate-terms-unticked"), false, [] { return terms(false); }});
  auto ticked = std::make_shared<QPointer<TermsPage>>();
  states.push_back({QStringLiteral("gate-terms-ticked"), false,
                    [ticked] {
                      auto* page = static_cast<TermsPage*>(terms(true));
                      *ticked = page;
                      return page;
                    },
                    false, 0,
                    [ticked]() -> QString {
                      TermsPage* page = ticked->data();
                      if (!page) return QStringLiteral("no page");
                      QApplication::setActiveWindow(page);
                      page->focus_primary();
                      return page->accept_button->hasFocus() ? QString() : QStringLiteral("Accept has no focus");
                    }});
  // A build that names its site: the links line; then where Tab brings the keyboard from Accept.
  for (const auto& [stop, tabs] : {std::pair{"accept", 0}, std::pair{"quit", 1}, std::pair{"link", 2},
                                   std::pair{"box", 5}, std::pair{"sign-out", 6}})
    states.push_back(keyed(
        QStringLiteral("gate-terms-site-key-%1").arg(QLatin1String(stop)),
        [] { return static_cast<GatePage*>(with_site([] { return terms(true); })); }, tabs));
  for (const auto& [stop, tabs] : {std::pair{"field", 0}, std::pair{"sign-out", 1}, std::pair{"continue", 2}})
    states.push_back(keyed(
        QStringLiteral("gate-name-key-%1").arg(QLatin1String(stop)),
        [] { return static_cast<GatePage*>(name(QStringLiteral("Ada Lovelace"))); }, tabs));
  states.push_back({QStringLiteral("gate-frame-bare"), false, bare_frame});
  states.push_back({QStringLiteral("gate-terms-dpr2"), false, terms_at_two});
  states.push_back({QStringLiteral("gate-name-empty"), false, [] { return name(QString()); }});
  states.push_back({QStringLiteral("gate-name-filled"), false, [] { return name(QStringLiteral("Ada Lovelace")); }});
  states.push_back({QStringLiteral("reviewer-sheet"), false, [] { return reviewer_sheet(0); }});
  states.push_back({QStringLiteral("reviewer-sheet-wrong"), false, [] { return reviewer_sheet(1); }});
  states.push_back({QStringLiteral("reviewer-sheet-wait"), false, [] { return reviewer_sheet(reviewer::MAX_FREE_TRIES); }});
}

}  // namespace shots
