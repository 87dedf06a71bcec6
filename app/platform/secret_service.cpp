#include "platform/secret_service.h"

#if ORVANE_WITH_LIBSECRET
// libsecret and GLib only here: their headers clash with Qt's keywords.
#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#endif

namespace platform::secret_service {

#if ORVANE_WITH_LIBSECRET

namespace {

// Items are found by their two attributes alone, whatever schema name stored them.
const SecretSchema SCHEMA = {"org.orvane.Orvane",
                             SECRET_SCHEMA_DONT_MATCH_NAME,
                             {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                              {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                              {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                             0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};

[[noreturn]] void fail(GError* error, const char* what) {
  std::unique_ptr<GError, ErrorFree> owned(error);
  throw Unavailable(std::string(what) + ": " + (error != nullptr ? error->message : "no reason given"));
}

// Ready for a call: a bus is named (else GLib would try to launch one), its connection is open,
// and losing it later does not end the program (GLib's session connection would raise SIGTERM
// in the application's main loop when the bus goes away).
void connect_bus() {
  if (!session_bus_named()) throw Unavailable("no session bus");
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) fail(error, "no session bus");
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  const bool closed = g_dbus_connection_is_closed(bus);
  g_object_unref(bus);
  if (closed) throw Unavailable("the session bus is gone");
}

std::string text(std::string_view value) { return std::string(value); }

}  // namespace

bool session_bus_named() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && address[0] != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] == '\0') return false;
  struct stat st {};
  return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

std::optional<std::string> lookup(std::string_view service, std::string_view account) {
  connect_bus();
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(&SCHEMA, nullptr, &error, "service", text(service).c_str(), "account",
                                             text(account).c_str(), nullptr);
  if (error != nullptr) {
    if (found != nullptr) secret_password_free(found);
    fail(error, "reading the Secret Service");
  }
  if (found == nullptr) return std::nullopt;
  std::string out(found);
  secret_password_free(found);
  return out;
}

void store(std::string_view service, std::string_view account, std::string_view label, std::string_view secret) {
  // A secret travels as a C string.
  if (secret.find('\0') != std::string_view::npos) throw std::invalid_argument("a secret holds a NUL byte");
  connect_bus();
  GError* error = nullptr;
  const gboolean stored =
      secret_password_store_sync(&SCHEMA, SECRET_COLLECTION_DEFAULT, text(label).c_str(), text(secret).c_str(), nullptr,
                                 &error, "service", text(service).c_str(), "account", text(account).c_str(), nullptr);
  if (!stored || error != nullptr) fail(error, "writing to the Secret Service");
}

void clear(std::string_view service, std::string_view account) {
  connect_bus();
  GError* error = nullptr;
  // False without an error: nothing was there to delete.
  secret_password_clear_sync(&SCHEMA, nullptr, &error, "service", text(service).c_str(), "account",
                             text(account).c_str(), nullptr);
  if (error != nullptr) fail(error, "deleting from the Secret Service");
}

#else

bool session_bus_named() { return false; }
std::optional<std::string> lookup(std::string_view, std::string_view) { throw Unavailable("no Secret Service here"); }
void store(std::string_view, std::string_view, std::string_view, std::string_view) {
  throw Unavailable("no Secret Service here");
}
void clear(std::string_view, std::string_view) { throw Unavailable("no Secret Service here"); }

#endif

}  // namespace platform::secret_service
