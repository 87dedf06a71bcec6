// A line edit's length limit in code points. QLineEdit::setMaxLength counts UTF-16 units, so
// an emoji would count twice and a cut could split it; this validator counts characters and,
// like a maximum length, cuts only what was just typed or pasted, never text already there.
#pragma once

#include <QString>
#include <QValidator>

namespace code_points {

class LimitValidator : public QValidator {
  Q_OBJECT
 public:
  explicit LimitValidator(qsizetype limit, QObject* parent = nullptr);

  qsizetype limit() const { return limit_; }
  State validate(QString& input, int& pos) const override;

 private:
  qsizetype limit_;
  // The last text let through: an over-long change is cut against it.
  mutable QString last_;
};

}  // namespace code_points
