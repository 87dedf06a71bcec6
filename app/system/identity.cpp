/*
 * Picks the update feed from two environment variables, in order of preference.
 */
#include "system/identity.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>

namespace identity {

std::string update_feed_from_environment() {
  const char* raw = std::getenv("ORVANE_UPDATE_FEED");
  if (!raw || !*raw) raw = std::getenv("VELORA_UPDATE_FEED");
  if (!raw || !*raw) return {};
  return QString::fromUtf8(raw).trimmed().toStdString();
}

const std::string& default_update_feed() {
  // Filled at the first call; later changes to the environment go unseen here.
  static const std::string feed = update_feed_from_environment();
  return feed;
}

}  // namespace identity
