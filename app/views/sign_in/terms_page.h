// The terms page: holds a signed-in person until the agree box is ticked and Accept pressed,
// offers Sign out and Quit, and opens the terms' three web pages. It writes nothing and needs
// no network; it only says what the person chose. The agree box and its words are drawn for the
// dark card, in fixed colours, like the rest of the gate's look.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <vector>

#include "shell/terms.h"
#include "updates/update_info.h"
#include "views/sign_in/gate_page.h"

namespace terms_page {

inline const QString TITLE = QStringLiteral("We've updated the Orvane terms");
inline const QString VERSION_LINE =
    QStringLiteral("Version ") + QString::fromUtf8(terms::TERMS_VERSION.data(), qsizetype(terms::TERMS_VERSION.size()));
inline const QString INTRO = QStringLiteral("Accept them to keep using Orvane.");
inline const QStringList POINTS = {
    QStringLiteral("Critical fixes through 2030 (RID-AR)."),
    QStringLiteral("Critical updates install on their own."),
    QStringLiteral("Anonymized telemetry, never shared."),
    QStringLiteral("Required to keep using Orvane."),
};
// The second point where this copy does not replace itself with updates (any Linux copy).
inline const QString OWN_UPDATES = QStringLiteral("You install updates yourself.");
// The points as this copy shows them: POINTS, its update point true of this copy.
QStringList points(const updates::AppFacts& facts = updates::AppFacts::running());
inline const QString AGREE = QStringLiteral("I agree to the Orvane terms, including the RID-AR.");
inline const QString ACCEPT = QStringLiteral("Accept and continue");
inline const QString SIGN_OUT = QStringLiteral("Sign out");
inline const QString QUIT = QStringLiteral("Quit Orvane");

struct Link {
  QString key;
  QString label;
  QString address;
  bool operator==(const Link&) const = default;
};

// The links line's three pages, in the order shown; a link is known by its key on the page.
// Their addresses are empty when the build names no site.
std::vector<Link> LINKS();

// The links line: one anchor per link, its href the key, joined by "  ·  ". Built from the
// constants above alone, so it is the one rich text of the page.
QString links_markup();

// The agree box, drawn for the dark card: a faint square, light with a dark tick once ticked,
// a light-blue ring while it has the keyboard. The whole widget is its hit area; Return ticks it
// as Space does.
class AgreeBox : public QCheckBox {
  Q_OBJECT
 public:
  static constexpr int SIZE = 20;
  explicit AgreeBox(QWidget* parent = nullptr);

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// A label that reports a left click on itself, so the words beside a box tick it.
class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace terms_page

class TermsPage : public GatePage {
  Q_OBJECT
 public:
  explicit TermsPage(QWidget* parent = nullptr);

  bool agreed() const { return agree->isChecked(); }
  // Start over unticked, each time the gate shows the page.
  void reset();
  // Opens the page of the link with `key` in the browser; an unknown key opens nothing.
  void open_link(const QString& key);
  // Accept while ticked, else the box.
  QWidget* primary_widget() override;
  void _agree_changed(bool on);
  void _accept();

  QLabel* version = nullptr;
  QLabel* title = nullptr;
  QLabel* intro = nullptr;
  std::vector<QLabel*> points;
  QLabel* links = nullptr;  // none when the build names no site
  terms_page::AgreeBox* agree = nullptr;
  terms_page::ClickLabel* agree_label = nullptr;
  QPushButton* accept_button = nullptr;
  QPushButton* sign_out_button = nullptr;
  QPushButton* quit_button = nullptr;

 signals:
  void accepted();
  void sign_out_requested();
  void quit_requested();
  void link_opened(const QString& key);
};
