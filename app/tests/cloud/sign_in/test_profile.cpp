// The display name: what counts as a name, and the three meta values through a real library
// as names are typed, stored by the server and claimed by accounts.
#include <gtest/gtest.h>

#include "cloud/sign_in/profile.h"
#include "tests/support/test_store_support.h"

namespace {

// Builds text from single UTF-16 units, so that a case can hold a NUL or half of a surrogate pair,
// which a plain string literal would cut off or could not express.
QString u16(std::initializer_list<char16_t> units) {
  QString s;
  for (char16_t u : units) s.append(QChar(u));
  return s;
}

// White space is repaired: a run becomes one space and the ends are trimmed. Anything invisible,
// any control character that is not white space here and any broken surrogate refuses the whole
// name, and the result is empty instead of a name with the character taken out.
TEST(ProfileCleanName, CollapsesWhiteSpaceAndRefusesWhatCouldHideOrBreakAName) {
  const QString sixty(60, 'a');
  // The limit is 60 code points, so sixty emoji pass although they take 120 units. It applies
  // after collapsing: the case of 30 and 29 letters has 66 units as typed and 30 + 1 + 29 = 60
  // once cleaned.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600, two UTF-16 units
  struct Case {
    const char* what;
    QString text;
    QString expected;
  } cases[] = {
      {"spaces and a line break", "  Ada \n  Lovelace  ", "Ada Lovelace"},
      {"a tab inside", "Ada\tLovelace", "Ada Lovelace"},
      {"vertical tab, form feed, CR", "Ada\x0B\x0C\rLovelace", "Ada Lovelace"},
      {"only white space", " \t\r\n ", ""},
      {"empty", "", ""},
      {"null text", QString(), ""},
      {"zero width space inside", u16({'A', 0x200B, 'd', 'a'}), ""},
      {"byte order mark first", u16({0xFEFF, 'A', 'd', 'a'}), ""},
      {"right-to-left override last", u16({'A', 'd', 'a', 0x202E}), ""},
      {"word joiner", u16({'A', 0x2060, 'd', 'a'}), ""},
      {"pop directional isolate", u16({'A', 'd', 'a', 0x2069}), ""},
      {"NUL", u16({'A', 0, 'd', 'a'}), ""},
      {"escape", "Ada\x1B", ""},
      {"next line U+0085", u16({'A', 0x85, 'd', 'a'}), ""},
      {"unit separator U+001F", "Ada\x1FLovelace", ""},
      {"lone high surrogate", u16({'A', 0xD83D, 'd', 'a'}), ""},
      {"lone low surrogate at the end", u16({'A', 'd', 'a', 0xDE00}), ""},
      {"swapped surrogate pair", u16({0xDE00, 0xD83D}), ""},
      {"no-break space", u16({'A', 'd', 'a', 0xA0, 'L'}), "Ada L"},
      {"ideographic space", u16({'A', 'd', 'a', 0x3000, 0x3000, 'L'}), "Ada L"},
      {"narrow no-break and thin spaces", u16({'A', 0x202F, 'B', 0x2009, 'C'}), "A B C"},
      {"soft hyphen stays", u16({'A', 'd', 0xAD, 'a'}), u16({'A', 'd', 0xAD, 'a'})},
      {"private use passes", u16({'A', 0xE000}), u16({'A', 0xE000})},
      {"sixty code points", sixty, sixty},
      {"sixty once collapsed", "  " + QString(30, 'a') + "  \n " + QString(29, 'b') + " ",
       QString(30, 'a') + " " + QString(29, 'b')},
      {"sixty-one", sixty + "a", ""},
      {"sixty emoji count one each", emoji.repeated(60), emoji.repeated(60)},
      {"sixty-one emoji", emoji.repeated(61), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(profile::clean_name(c.text), c.expected) << c.what;
}

class ProfileTest : public store_testing::StoreFixture {
 protected:
  // Holds the three values together so that one comparison covers them. A default Values is all
  // empty, which is how a store with none of the keys reads.
  struct Values {
    std::string name, pending, owner;
    bool operator==(const Values&) const = default;
  };
  static Values values(store::Store& s) { return {profile::name(s), profile::pending(s), profile::owner(s)}; }
  // Writes the three values as given; "" leaves a key unset.
  static void seed(store::Store& s, const Values& v) {
    // An empty value is written as nullopt, which removes the key. Seeding therefore replaces
    // whatever an earlier case left in the same store.
    for (auto [key, value] : {std::pair{profile::NAME_KEY, v.name}, std::pair{profile::PENDING_KEY, v.pending},
                              std::pair{profile::OWNER_KEY, v.owner}})
      s.set_meta(std::string(key), value.empty() ? std::nullopt : std::optional<std::string>(value));
  }
};

TEST_F(ProfileTest, ANameMovesFromTypedToStoredToForgotten) {
  store::Store s;
  EXPECT_EQ(values(s), (Values{}));
  EXPECT_TRUE(profile::needs_name(s));
  // A typed name is written twice, as the name to show and as the one still pending for the
  // server. No account is recorded yet, so the owner stays empty.
  profile::set_pending(s, "Ada");
  EXPECT_EQ(values(s), (Values{"Ada", "Ada", ""}));
  EXPECT_FALSE(profile::needs_name(s));
  profile::apply_server_name(s, "Ada L.");  // the server's name wins over the typed one
  EXPECT_EQ(values(s), (Values{"Ada L.", "", ""}));
  EXPECT_FALSE(profile::needs_name(s));
  // Asks the store itself, because values() reads an unset key and an empty one alike.
  EXPECT_EQ(s.get_meta(std::string(profile::PENDING_KEY)), std::nullopt);
  // Returns false as nothing was forgotten, but it does record the account, so that clear() below
  // has an owner to remove as well.
  EXPECT_FALSE(profile::claim(s, "user-1"));
  profile::clear(s);
  EXPECT_EQ(values(s), (Values{}));
  EXPECT_TRUE(profile::needs_name(s));
  for (auto key : {profile::NAME_KEY, profile::PENDING_KEY, profile::OWNER_KEY})
    EXPECT_EQ(s.get_meta(std::string(key)), std::nullopt) << key;
}

// The result says whether a name was forgotten, not whether the owner changed. With "user-1"
// recorded and no name kept, a claim by "user-2" returns false and still changes the owner. A name
// without an owner passes to the first account that claims it, and an empty id changes nothing.
TEST_F(ProfileTest, ClaimForgetsOnlyAnotherAccountsName) {
  struct Case {
    const char* what;
    Values before;
    std::string user;
    bool forgot;
    Values after;
  } cases[] = {
      {"the account already recorded", {"Ada", "Ada", "user-1"}, "user-1", false, {"Ada", "Ada", "user-1"}},
      {"another account's name", {"Ada", "", "user-1"}, "user-2", true, {"", "", "user-2"}},
      {"another account's pending name", {"", "Ada", "user-1"}, "user-2", true, {"", "", "user-2"}},
      {"another account without a name", {"", "", "user-1"}, "user-2", false, {"", "", "user-2"}},
      {"a name kept before any account", {"Ada", "Ada", ""}, "user-2", false, {"Ada", "Ada", "user-2"}},
      {"an empty account id", {"Ada", "", "user-1"}, "", false, {"Ada", "", "user-1"}},
  };
  store::Store s;
  for (const auto& c : cases) {
    seed(s, c.before);
    EXPECT_EQ(profile::claim(s, c.user), c.forgot) << c.what;
    EXPECT_EQ(values(s), c.after) << c.what;
  }
}

}  // namespace
