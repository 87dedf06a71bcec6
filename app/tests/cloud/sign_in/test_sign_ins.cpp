// The offered sign-in methods and the record of the linked ones: how it is read from the user
// object, and which method would link itself back.
#include <gtest/gtest.h>

#include "cloud/sign_in/providers.h"
#include "cloud/sign_in/sign_ins.h"

#include <map>
#include <memory>
#include <vector>

namespace {

using cloud::providers::AuthProvider;
using cloud::providers::ProviderPtr;

// Checks the provider registry and the record of linked methods in memory, without a backend.
// Throwaway provider records go into the registry inside a RegistryScope, so later tests find the
// two start-up entries again. Lookups are compared by record identity, the registry's order
// through a list of ids, and failures by their type and text. The linked-method record is first
// filled by hand to test its own rules, then built by sign_ins_from out of JSON user objects,
// which covers odd shapes, duplicate entries and the choice of the primary.
ProviderPtr record(const char* id, const char* name) {
  return std::make_shared<const AuthProvider>(AuthProvider{.id = QString::fromLatin1(id),
                                                           .name = QString::fromLatin1(name),
                                                           .button_label = QStringLiteral("Continue"),
                                                           .button_bg = QStringLiteral("#FFFFFF"),
                                                           .button_fg = QStringLiteral("#000000"),
                                                           .paint_mark = {}});
}

// Keeps the registry's order, so comparing the result checks the place of an entry as well as its
// presence.
std::vector<QString> ids() {
  std::vector<QString> out;
  for (const ProviderPtr& p : cloud::providers::all_providers()) out.push_back(p->id);
  return out;
}

// The text of what `call` raises, with its kind checked.
template <class Error, class F>
std::string raised(F&& call) {
  // Only Error and types derived from it are caught; an exception of another kind escapes and
  // fails the test. The text is copied into the returned string while the exception still exists.
  try {
    call();
  } catch (const Error& e) {
    return e.what();
  }
  // Matches no expected message, so a call that fails to throw shows up as a readable mismatch.
  return "(nothing raised)";
}

TEST(Providers, GoogleThenAppleWithTheirButtonLooks) {
  const auto all = cloud::providers::all_providers();
  // Fatal on purpose: the checks below index all[0] and all[1], which would be out of range in a
  // shorter list.
  ASSERT_EQ(all.size(), 2u);
  // Comparing the pointers tests for the same object, so GOOGLE() has to return one shared record
  // on each call.
  EXPECT_EQ(all[0], cloud::providers::GOOGLE());
  EXPECT_EQ(all[1], cloud::providers::APPLE());
  // Holds what differs between the two buttons; the background is the same white for both and is
  // checked directly in the loop.
  struct Look {
    const char *id, *name, *label, *fg;
  };
  const Look looks[] = {{"google", "Google", "Continue with Google", "#1F1F1F"},
                        {"apple", "Apple", "Continue with Apple", "#000000"}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(looks[i].id);
    EXPECT_EQ(all[i]->id, QString::fromLatin1(looks[i].id));
    EXPECT_EQ(all[i]->name, QString::fromLatin1(looks[i].name));
    EXPECT_EQ(all[i]->button_label, QString::fromLatin1(looks[i].label));
    EXPECT_EQ(all[i]->button_bg, QStringLiteral("#FFFFFF"));
    EXPECT_EQ(all[i]->button_fg, QString::fromLatin1(looks[i].fg));
    // Checks only that a painter is set, not what it draws.
    EXPECT_TRUE(all[i]->paint_mark);
    EXPECT_TRUE(all[i]->scopes.isEmpty() && all[i]->extra_params.empty() && all[i]->uses_pkce_loopback);
  }
}

TEST(Providers, TheRegistryLooksUpRegistersAndReplacesInPlace) {
  using namespace cloud::providers;
  // A null QString and an empty one both mean the default, Google.
  EXPECT_EQ(get(QString()), GOOGLE());
  EXPECT_EQ(get(QStringLiteral("")), GOOGLE());
  EXPECT_EQ(get(QStringLiteral("apple")), APPLE());
  // Ids are matched with their case, so "Google" is unknown although "google" exists.
  EXPECT_EQ(raised<UnknownProvider>([] { get(QStringLiteral("Google")); }), "Unknown sign-in provider: 'Google'");
  // Asks for the base type here, so callers that handle KeyError also catch an unknown provider.
  EXPECT_EQ(raised<orvane_core::KeyError>([] { get(QStringLiteral("github")); }), "Unknown sign-in provider: 'github'");
  EXPECT_EQ(std::string(UnknownProvider().what()), "unknown provider");
  EXPECT_EQ(std::string(UnknownProvider("as given").what()), "as given");
  // find reports a missing id with a null pointer, where get throws.
  EXPECT_EQ(find(QStringLiteral("github")), nullptr);
  EXPECT_EQ(shown_name(QStringLiteral("apple")), QStringLiteral("Apple"));
  // An id without a record is shown as it is, so a linked method that the app does not offer still
  // has a label.
  EXPECT_EQ(shown_name(QStringLiteral("github")), QStringLiteral("github"));
  // Two records of equal fields are two records.
  EXPECT_NE(record("x", "X"), record("x", "X"));

  {
    // Undoes the block's registrations when it ends; without it, the replaced google and the added
    // github would leak into later tests.
    RegistryScope scope;
    const ProviderPtr twin = record("google", "Other");
    // A taken id is refused unless replace is set, and the refusal leaves the old record in place,
    // as the next check shows.
    EXPECT_EQ(raised<orvane_core::ValueError>([&] { register_provider(twin); }),
              "A sign-in provider with id 'google' is already registered");
    EXPECT_EQ(get(QStringLiteral("google")), GOOGLE());
    EXPECT_EQ(register_provider(twin, {.replace = true}), twin);
    EXPECT_EQ(get(QStringLiteral("google")), twin);
    EXPECT_EQ(ids(), (std::vector<QString>{"google", "apple"}));  // kept its place
    const ProviderPtr github = record("github", "GitHub");
    EXPECT_EQ(register_provider(github), github);
    EXPECT_EQ(ids(), (std::vector<QString>{"google", "apple", "github"}));
    // GOOGLE() still returns the built-in record while get("google") returns the twin, so code
    // that wants a replacement to take effect must go through get.
    EXPECT_EQ(GOOGLE()->name, QStringLiteral("Google"));  // the start-up record still
    // A list handed out is the caller's own.
    auto list = all_providers();
    list.clear();
    EXPECT_EQ(all_providers().size(), 3u);
  }
  EXPECT_EQ(ids(), (std::vector<QString>{"google", "apple"}));
  EXPECT_EQ(get(QStringLiteral("google")), GOOGLE());
}

TEST(SignIns, ComesBackOnlyWhenAnotherLinkedMethodSharesItsEmail) {
  // `emails` holds the address of each method that has one, and `back` tells whether `provider`
  // would link itself again after being unlinked.
  struct Case {
    const char* what;
    std::map<QString, QString> emails;
    const char* provider;
    bool back;
  };
  const std::vector<Case> cases = {
      {"shared with the primary", {{"google", "ada@x.org"}, {"apple", "ada@x.org"}}, "apple", true},
      {"shared with a method not offered", {{"github", "ada@x.org"}, {"apple", "ada@x.org"}}, "apple", true},
      {"another e-mail", {{"google", "ada@x.org"}, {"apple", "relay@apple.test"}}, "apple", false},
      {"no e-mail of its own", {{"google", "ada@x.org"}}, "apple", false},
      {"an empty e-mail never matches", {{"google", ""}, {"apple", ""}}, "apple", false},
      {"alone with its e-mail", {{"apple", "ada@x.org"}}, "apple", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cloud::SignIns s;
    for (const auto& [id, email] : c.emails) s.identities[id] = id + QStringLiteral("-identity");
    // Links the method under test even when it has no e-mail entry: in "no e-mail of its own" the
    // loop above adds only google.
    s.identities[QString::fromLatin1(c.provider)] = QStringLiteral("own-identity");
    // Google is named as primary in each case, even where it is not linked, as in the github row.
    // The outcome there still comes from the shared address.
    s.primary = QStringLiteral("google");
    s.emails = c.emails;
    EXPECT_EQ(s.comes_back(QString::fromLatin1(c.provider)), c.back);
  }
}

TEST(SignIns, ProvidersAreTheLinkedIds) {
  // Filled by position: identities, primary, e-mails. github has no record in the registry and is
  // listed all the same.
  cloud::SignIns s{{{"google", "g1"}, {"github", "h1"}}, "google", {}};
  EXPECT_EQ(s.providers(), (QSet<QString>{"google", "github"}));
}

}  // namespace

namespace {

using Json = cloud::answer_json::Json;

TEST(SignIns, ReadFromTheUserObjectAsTheBackendSendsIt) {
  // A user object as JSON text and the three parts expected from it. A linked method without an id
  // has an entry with an empty value in `identities`, while one without an address has no entry in
  // `emails`.
  struct Case {
    const char* what;
    const char* payload;
    std::map<QString, QString> identities;
    QString primary;
    std::map<QString, QString> emails;
  };
  // The primary is settled in three steps: the user's own choice if it is linked, else the
  // creation method from app_metadata if it is linked, else the smallest linked id. With github
  // chosen, "email" as creation method, and google and apple linked, the first two steps fail and
  // apple comes before google.
  const std::vector<Case> cases = {
      {"not an object", R"([1, 2])", {}, "", {}},
      {"no identities", R"({"app_metadata": {"provider": "google"}})", {}, "", {}},
      {"identities not a list", R"({"identities": {"provider": "google"}})", {}, "", {}},
      {"entries without a text provider are skipped",
       R"({"identities": [3, {"identity_id": "x"}, {"provider": 7, "identity_id": "y"},
                          {"provider": "google", "identity_id": "g"}]})",
       {{"google", "g"}}, "google", {}},
      {"an empty identity_id takes the id; neither gives none",
       R"({"identities": [{"provider": "google", "identity_id": "", "id": "sub"}, {"provider": "apple"}]})",
       {{"google", "sub"}, {"apple", ""}}, "apple", {}},
      {"an identity id that is no text is none; id is not tried then",
       R"({"identities": [{"provider": "google", "identity_id": 12, "id": "sub"}]})", {{"google", ""}}, "google", {}},
      {"e-mails: the identity data's, else the entry's, trimmed and lower-cased; blank gives none",
       R"({"identities": [{"provider": "google", "identity_data": {"email": " Ada@X.org "}},
                          {"provider": "apple", "identity_data": {"email": ""}, "email": "RELAY@apple.test"},
                          {"provider": "github", "email": "   "}]})",
       {{"google", ""}, {"apple", ""}, {"github", ""}}, "apple",
       {{"google", "ada@x.org"}, {"apple", "relay@apple.test"}}},
      {"a second entry: its identity id wins, the first e-mail stays",
       R"({"identities": [{"provider": "google", "identity_id": "g1", "email": "a@x.org"},
                          {"provider": "google", "identity_id": "g2"}]})",
       {{"google", "g2"}}, "google", {{"google", "a@x.org"}}},
      {"the chosen primary when linked",
       R"({"user_metadata": {"orvane_primary_provider": "apple"}, "app_metadata": {"provider": "google"},
           "identities": [{"provider": "google", "id": "g"}, {"provider": "apple", "id": "a"}]})",
       {{"google", "g"}, {"apple", "a"}}, "apple", {}},
      {"a chosen primary no longer linked gives the creation method",
       R"({"user_metadata": {"orvane_primary_provider": "github"}, "app_metadata": {"provider": "google"},
           "identities": [{"provider": "google", "id": "g"}, {"provider": "apple", "id": "a"}]})",
       {{"google", "g"}, {"apple", "a"}}, "google", {}},
      {"neither linked: the smallest id",
       R"({"user_metadata": {"orvane_primary_provider": "github"}, "app_metadata": {"provider": "email"},
           "identities": [{"provider": "google", "id": "g"}, {"provider": "apple", "id": "a"}]})",
       {{"google", "g"}, {"apple", "a"}}, "apple", {}},
      {"metadata that are no objects, a primary that is no text",
       R"({"user_metadata": "apple", "app_metadata": {"provider": 1},
           "identities": [{"provider": "google", "id": "g"}]})",
       {{"google", "g"}}, "google", {}},
      {"a method the registry does not list counts",
       R"({"identities": [{"provider": "github", "id": "h"}, {"provider": "google", "id": "g"}]})",
       {{"github", "h"}, {"google", "g"}}, "github", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The payload must be valid JSON even in the malformed cases: what they test is the wrong
    // shape of a value, not broken text.
    const cloud::SignIns s = cloud::auth::sign_ins_from(Json::parse(c.payload));
    // Compares whole maps, so an entry too many fails as surely as a missing one.
    EXPECT_EQ(s.identities, c.identities);
    // Qt treats a null and an empty QString as equal here, so "" stands for no primary in either
    // form.
    EXPECT_EQ(s.primary, c.primary);
    EXPECT_EQ(s.emails, c.emails);
  }
}

}  // namespace
