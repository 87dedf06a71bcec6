// The sign-in methods this application offers, in the order the log-in page and the account
// sheet show them.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "library_core.hpp"

class QPainter;
class QRectF;

namespace cloud::providers {

// Paints a method's mark into the square of the rect's shorter side, centred in it; leaves the
// painter's state as it found it.
using MarkPainter = std::function<void(QPainter&, const QRectF&)>;

// One sign-in method: `id` is the backend's name for it, `name` what the user reads. The
// log-in page's button shows `button_label` in `button_fg` on `button_bg` ("#RRGGBB" texts)
// beside the mark. Records are made once and handed out by reference; there is no equality
// by fields.
struct AuthProvider {
  QString id;
  QString name;
  QString button_label;
  QString button_bg;
  QString button_fg;
  MarkPainter paint_mark;
  // Sent as "scopes" in the authorize address when not empty.
  QString scopes;
  // Further parameters of the authorize address, in their order.
  std::vector<std::pair<QString, QString>> extra_params;
  // Signs in through the system browser with a PKCE challenge and the loopback listener.
  bool uses_pkce_loopback = true;

  // Where the browser starts a sign-in with this method: the backend's authorize address with
  // provider, redirect_to (`redirect_uri`, or the configured loopback address when empty),
  // code_challenge and code_challenge_method "s256", then "scopes" when set, then the extra
  // parameters (one with a key already present replaces that value where it stands), form-encoded.
  std::string authorize_url(const std::string& challenge, const std::string& redirect_uri = {}) const;
};

// An id no registered method has: a missing key. Its text is the message, "unknown provider"
// when it was given none.
class UnknownProvider : public orvane_core::KeyError {
 public:
  explicit UnknownProvider(const std::string& message = {});
};

// The method an empty id stands for.
inline constexpr const char* DEFAULT_ID = "google";

// Google, then Apple.
const std::vector<AuthProvider>& all_providers();

// The registered method of `id`; an empty id gives the default one. An id never registered
// answers nothing: the backend may hold methods this application does not offer.
std::optional<AuthProvider> get(const QString& id);

// The display name of `id`, or the id itself for a method this application does not offer.
QString shown_name(const QString& id);

}  // namespace cloud::providers
