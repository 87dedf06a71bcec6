// The offered sign-in methods and the record of the linked ones: which would link itself back.
#include <gtest/gtest.h>

#include "cloud/providers.h"
#include "cloud/sign_ins.h"

namespace {

// Checks the table of offered sign-in methods and the record of linked ones. The first test walks
// the registry in its fixed order, google then apple, and tries the id lookups, including ids it
// does not hold. The others fill a SignIns value by hand and ask it which methods are linked and
// whether one would come back. No account or network is involved, so each answer follows from the
// maps alone.
TEST(Providers, GoogleThenAppleAndAnUnknownIdAnswersNothing) {
  const auto& all = cloud::providers::all_providers();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, QStringLiteral("google"));
  EXPECT_EQ(all[0].name, QStringLiteral("Google"));
  EXPECT_EQ(all[1].id, QStringLiteral("apple"));
  EXPECT_EQ(all[1].name, QStringLiteral("Apple"));
  EXPECT_EQ(all[0].button_label, QStringLiteral("Continue with Google"));
  EXPECT_EQ(all[1].button_label, QStringLiteral("Continue with Apple"));
  EXPECT_EQ(all[0].button_fg, QStringLiteral("#1F1F1F"));
  EXPECT_EQ(all[1].button_fg, QStringLiteral("#000000"));
  for (const auto& provider : all) {
    EXPECT_EQ(provider.button_bg, QStringLiteral("#FFFFFF"));
    EXPECT_TRUE(provider.paint_mark) << provider.id.toStdString();
  }
  EXPECT_EQ(&all, &cloud::providers::all_providers());  // one registry, handed out by reference
  // A null id answers the google entry instead of nothing, which is why the optional can be
  // dereferenced here.
  EXPECT_EQ(cloud::providers::get(QString())->id, QStringLiteral("google"));
  EXPECT_EQ(cloud::providers::get(QStringLiteral("apple"))->name, QStringLiteral("Apple"));
  EXPECT_FALSE(cloud::providers::get(QStringLiteral("Apple")).has_value());  // ids are exact
  EXPECT_FALSE(cloud::providers::get(QStringLiteral("github")).has_value());
  EXPECT_EQ(cloud::providers::shown_name(QStringLiteral("apple")), QStringLiteral("Apple"));
  // An id outside the registry is shown as it is, so a linked method that is not offered still has
  // a name.
  EXPECT_EQ(cloud::providers::shown_name(QStringLiteral("github")), QStringLiteral("github"));
}

TEST(SignIns, ComesBackOnlyWhenAnotherLinkedMethodSharesItsEmail) {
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
    // The tested method is linked even when the case gives it no e-mail. In "no e-mail of its own"
    // apple has an identity but no entry in emails, and must not match google's address.
    s.identities[QString::fromLatin1(c.provider)] = QStringLiteral("own-identity");
    s.primary = QStringLiteral("google");
    s.emails = c.emails;
    EXPECT_EQ(s.comes_back(QString::fromLatin1(c.provider)), c.back);
  }
}

TEST(SignIns, ProvidersAreTheLinkedIds) {
  // The braces fill identities, primary and emails in that order; providers() answers the keys of
  // identities, without e-mails being needed.
  cloud::SignIns s{{{"google", "g1"}, {"github", "h1"}}, "google", {}};
  EXPECT_EQ(s.providers(), (QSet<QString>{"google", "github"}));
}

}  // namespace
