#include "widgets/sign_in/reviewer_dialog.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QVBoxLayout>

#include "shell/guarded_connect.h"
#include "widgets/sheet.h"

namespace {

bool check_configured(const QString& user, const QString& password) { return reviewer::accepts(user, password); }

}  // namespace

ReviewerDialog::ReviewerDialog(QWidget* parent, Check check)
    : QDialog(parent),
      accepts_(check.accepts ? std::move(check.accepts) : check_configured),
      throttle_(check.throttle ? check.throttle : &reviewer::shared_throttle()) {
  sheet::as_sheet(this);
  setWindowTitle(QStringLiteral("App Reviewer Only"));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  auto* explanation = new QLabel(QStringLiteral("Opens a demo of Orvane with made-up tasks. Nothing is saved or synced."));
  explanation->setTextFormat(Qt::PlainText);
  explanation->setWordWrap(true);
  layout->addWidget(explanation);

  user = new QLineEdit;
  user->setPlaceholderText(QStringLiteral("User name"));
  password = new QLineEdit;
  password->setPlaceholderText(QStringLiteral("Password"));
  password->setEchoMode(QLineEdit::Password);
  problem = new QLabel;
  problem->setTextFormat(Qt::PlainText);
  layout->addWidget(user);
  layout->addWidget(password);
  layout->addWidget(problem);

  // Return in either field reaches the default button alone, so one Return is one try.
  auto* buttons = new QDialogButtonBox;
  open_button = buttons->addButton(QStringLiteral("Open demo"), QDialogButtonBox::AcceptRole);
  open_button->setObjectName(QStringLiteral("primary"));
  // Sheets show words alone: no platform icons on their buttons.
  buttons->addButton(QDialogButtonBox::Cancel)->setIcon(QIcon());
  guarded::guarded_connect(open_button, &QPushButton::clicked, this, &ReviewerDialog::_submit);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Once the button is in the dialog: only then is it the dialog's own default, which comes
  // back to it whenever the keyboard leaves another button (a click on Open demo included).
  open_button->setDefault(true);

  setMinimumWidth(340);
}

void ReviewerDialog::_submit() {
  const double wait = throttle_->wait_seconds();
  if (wait > 0) {
    problem->setText(QStringLiteral("Too many tries. Wait %1 seconds.").arg(static_cast<int>(wait) + 1));
    return;
  }
  const bool accepted = accepts_(user->text(), password->text());
  password->clear();
  if (accepted) {
    accept();
    return;
  }
  throttle_->failed();
  problem->setText(QStringLiteral("That isn\u2019t right."));
}
