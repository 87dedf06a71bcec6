/*
 * Walks the registered command names and checks that each is unique, can be looked up, and carries
 * the fields its frame relies on.
 */
#include "core/commands/command_registry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orvane {
namespace {

TEST(CommandRegistry, EveryNameIsRegisteredOnceAcrossAllTables) {
  std::set<std::string_view> seen;
  std::set<std::string_view> twice;
  for (std::string_view name : command_names_as_registered())
    if (!seen.insert(name).second) twice.insert(name);
  // The streamed text is evaluated only when the check fails, so begin() is not dereferenced on an
  // empty set.
  EXPECT_TRUE(twice.empty()) << "listed twice: " << *twice.begin();
  EXPECT_GT(seen.size(), 100u);
}

TEST(CommandRegistry, EveryEntryIsFoundAndHasTheHandlerItsFrameCalls) {
  for (std::string_view name : command_names_as_registered()) {
    const CommandSpec* spec = command_find(name);
    ASSERT_NE(spec, nullptr) << name;
    EXPECT_EQ(spec->name, name);
    // A Pure command runs through `pure` and has no `handler`; other frames are the reverse and
    // offer no `from_text`.
    if (spec->frame == CommandFrame::Pure) {
      EXPECT_NE(spec->pure, nullptr) << name;
      EXPECT_EQ(spec->handler, nullptr) << name;
    } else {
      EXPECT_NE(spec->handler, nullptr) << name;
      EXPECT_EQ(spec->from_text, nullptr) << name;
    }
    if (spec->frame == CommandFrame::Undoable) {
      EXPECT_TRUE(!spec->label.empty() || spec->label_of) << name;
    }
    if (spec->max_args_bytes) {
      EXPECT_FALSE(spec->too_large_message.empty()) << name;
    }
  }
  EXPECT_EQ(command_find("no_such_command"), nullptr);
  EXPECT_EQ(command_find(""), nullptr);
}

}  // namespace
}  // namespace orvane
