// The name page: asks a new account once what to call the person. Continue is on only for a
// name the account can keep; Sign out is always there. The field starts empty every time and
// nothing is stored here: the page reports the cleaned name or the wish to sign out.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "views/sign_in/gate_page.h"

namespace name_page {

inline const QString TITLE = QStringLiteral("What should we call you?");
inline const QString PLACEHOLDER = QStringLiteral("Your name");
inline const QString NOTE = QStringLiteral("You can't change this later.");
inline const QString CONTINUE = QStringLiteral("Continue");
inline const QString SIGN_OUT = QStringLiteral("Sign out");
inline const QString FIELD_STYLE =
    QStringLiteral("QLineEdit#gateName { color: ") + login_brand::INK +
    QStringLiteral(
        "; background: rgba(255, 255, 255, 0.06); border: 1px solid rgba(255, 255, 255, 0.18); border-radius: 12px; "
        "padding: 9px 12px; font-size: 15px; selection-background-color: rgba(74, 159, 255, 0.55); selection-color: ") +
    login_brand::INK +
    QStringLiteral(
        "; }QLineEdit#gateName:focus { border-color: rgba(156, 203, 255, 0.9); background: rgba(255, 255, 255, 0.09); }");

}  // namespace name_page

class NamePage : public GatePage {
  Q_OBJECT
 public:
  explicit NamePage(QWidget* parent = nullptr);

  // Start over: an empty field and Continue off.
  void prepare();
  // The field's text as a name the account can keep, or "".
  QString name() const;
  QWidget* primary_widget() override { return field; }
  // Continue on exactly while the field holds a name.
  void _refresh();
  // Reports the name, when there is one; every press reports again.
  void _submit();

  QLabel* title = nullptr;
  QLineEdit* field = nullptr;
  QLabel* note = nullptr;
  QPushButton* continue_button = nullptr;
  QPushButton* sign_out_button = nullptr;

 signals:
  void submitted(const QString& name);
  void sign_out_requested();
};
