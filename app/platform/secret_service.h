// The desktop's Secret Service (GNOME Keyring, KWallet and others) over D-Bus, through
// libsecret's blocking calls: one password item named by the attributes "service" and "account"
// in the default collection. Without a session bus every call fails at once rather than
// launching one. The secret never appears in an error text.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::secret_service {

// A call the Secret Service refused or could not take: no bus, no service, a locked or
// missing collection, access denied.
class Unavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether a session bus is named: DBUS_SESSION_BUS_ADDRESS, or a socket at
// $XDG_RUNTIME_DIR/bus.
bool session_bus_named();

// The item's secret; none when there is no such item.
std::optional<std::string> lookup(std::string_view service, std::string_view account);

// Creates or replaces the item.
void store(std::string_view service, std::string_view account, std::string_view label, std::string_view secret);

// Deletes the item; one that is not there is no failure.
void clear(std::string_view service, std::string_view account);

}  // namespace platform::secret_service
