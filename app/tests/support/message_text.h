// What a message box says, as its caller gave it: the heading, then after a blank line the body
// (sheet::message_box shows the first paragraph as the heading).
#pragma once

#include <QMessageBox>
#include <QString>

namespace app_testing {

inline QString message_text(const QMessageBox* box) {
  const QString body = box->informativeText();
  return body.isEmpty() ? box->text() : box->text() + QStringLiteral("\n\n") + body;
}

}  // namespace app_testing
