// The sign-in methods this application offers, in the order the log-in page and the account
// sheet show them.
#pragma once

#include <QString>
#include <functional>
#include <memory>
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
// beside the mark. Every field is set once, by name, when the record is made; records travel
// as shared pointers and are the same only when they are the same object.
struct AuthProvider {
  const QString id;
  const QString name;
  const QString button_label;
  const QString button_bg;
  const QString button_fg;
  const MarkPainter paint_mark;
  // Sent as "scopes" in the authorize address when not empty.
  const QString scopes = {};
  // Further parameters of the authorize address, in their order.
  const std::vector<std::pair<QString, QString>> extra_params = {};
  // Signs in through the system browser with a PKCE challenge and the loopback listener.
  const bool uses_pkce_loopback = true;

  // Where the browser starts a sign-in with this method: the backend's authorize address with
  // provider, redirect_to (`redirect_uri`, or the configured loopback address when empty),
  // code_challenge and code_challenge_method "s256", then "scopes" when set, then the extra
  // parameters (one with a key already present replaces that value where it stands), form-encoded.
  std::string authorize_url(const std::string& challenge, const std::string& redirect_uri = {}) const;
};

using ProviderPtr = std::shared_ptr<const AuthProvider>;

// An id no registered method has: a missing key. Its text is the message, "unknown provider"
// when it was given none.
class UnknownProvider : public orvane_core::KeyError {
 public:
  explicit UnknownProvider(const std::string& message = {});
};

// The method an empty id stands for.
inline constexpr const char* DEFAULT_ID = "google";

// The two registered records.
const ProviderPtr& GOOGLE();
const ProviderPtr& APPLE();

struct RegisterOptions {
  bool replace = false;
};

// Adds `record` to the registry and answers it: a new id goes last, a replaced one keeps its
// place. An id already registered without `replace` raises orvane_core::ValueError("A sign-in
// provider with id 'id' is already registered") and changes nothing. Registering belongs to
// start-up (and to tests, inside a RegistryScope); afterwards any thread reads without a lock.
ProviderPtr register_provider(ProviderPtr record, RegisterOptions options = {});

// A new list of the registered records in registration order: Google, then Apple.
std::vector<ProviderPtr> all_providers();

// The registered method of `id`; an empty id gives the default one. An id never registered
// raises UnknownProvider("Unknown sign-in provider: 'id'").
ProviderPtr get(const QString& id);
// The same, answering null for an id never registered: the backend may hold methods this
// application does not offer.
ProviderPtr find(const QString& id);

// The display name of `id`, or the id itself for a method this application does not offer.
QString shown_name(const QString& id);

// Puts the registry back as it was when it was made, when it goes: for tests that register.
class RegistryScope {
 public:
  RegistryScope();
  ~RegistryScope();
  RegistryScope(const RegistryScope&) = delete;
  RegistryScope& operator=(const RegistryScope&) = delete;

 private:
  std::vector<ProviderPtr> saved_;
};

}  // namespace cloud::providers
