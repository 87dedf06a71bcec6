/*
 * Holds a text to its limit by cutting the change instead of refusing it. The last accepted text
 * is remembered, and an over-long one is compared with it to find the changed middle, which is
 * shortened to the room left.
 */
#include "rules/code_point_limit.h"

#include <algorithm>

#include "rules/code_points.h"

namespace code_points {

LimitValidator::LimitValidator(qsizetype limit, QObject* parent) : QValidator(parent), limit_(limit) {}

QValidator::State LimitValidator::validate(QString& input, int& pos) const {
  if (count(input) <= limit_) {
    last_ = input;
    return Acceptable;
  }
  // What changed since the last accepted text lies between their common ends.
  const qsizetype shorter = std::min(last_.size(), input.size());
  qsizetype head = 0;
  while (head < shorter && last_.at(head) == input.at(head)) ++head;
  // Two different emoji can share a high surrogate; stepping back keeps the pair whole in the
  // middle.
  if (head > 0 && input.at(head - 1).isHighSurrogate()) --head;
  qsizetype tail = 0;
  while (tail < shorter - head && last_.at(last_.size() - 1 - tail) == input.at(input.size() - 1 - tail)) ++tail;
  if (tail > 0 && input.at(input.size() - tail).isLowSurrogate()) --tail;

  const QString before = input.left(head);
  const QString after = input.right(tail);
  // Limit 5, "abcd" turned into "abXYZcd": head 2, tail 2, room 1, so "abXcd" with the cursor at
  // 3.
  const qsizetype room = limit_ - count(before) - count(after);
  if (room < 0) return Invalid;
  const QString kept = first(input.mid(head, input.size() - head - tail), room);
  input = before + kept + after;
  pos = static_cast<int>(before.size() + kept.size());
  last_ = input;
  return Acceptable;
}

}  // namespace code_points
