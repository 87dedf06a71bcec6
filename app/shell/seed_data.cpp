/*
 * Derives the starter lists' ids by hashing their fixed keys, so the same key gives the same id in
 * every run.
 */
#include "shell/seed_data.h"

#include <QByteArray>
#include <QUuid>

namespace seed_data {

std::string starter_id(std::string_view key) {
  static const QUuid ns = QUuid::fromString(QLatin1String(NAMESPACE.data(), qsizetype(NAMESPACE.size())));
  // The prefix is part of the hashed name: changing it would change every id.
  QByteArray name("starter-list:");
  name.append(key.data(), static_cast<qsizetype>(key.size()));
  return QUuid::createUuidV5(ns, name).toString(QUuid::WithoutBraces).toStdString();
}

const std::set<std::string>& starter_ids() {
  static const std::set<std::string> ids = [] {
    std::set<std::string> out;
    for (const auto& list : STARTER_LISTS) out.insert(starter_id(list.key));
    return out;
  }();
  return ids;
}

}  // namespace seed_data
