/*
 * Gathers the command tables of several folders into one lookup by name. The first lookup builds a
 * map that later ones only read. The list of names goes round the map and walks the tables again,
 * since the map holds one entry per name and would hide a repeated one.
 */
#include "core/commands/command_registry.h"

#include <unordered_map>

#include "core/backup/backup_commands.h"
#include "core/feeds/feeds_command_table.h"
#include "core/feeds/feeds_pure_commands.h"
#include "core/rules/analytics_commands.h"
#include "core/rules/figures_tally.h"
#include "core/rules/insight_sentences.h"
#include "core/rules/insights.h"
#include "core/rules/wrap.h"
#include "core/safety/safety_commands.h"
#include "core/store/lib_commands.h"
#include "core/store/listing_changes.h"
#include "core/store/store_command_table.h"
#include "core/sync/sync_commands.h"

namespace orvane {

namespace {

std::vector<CommandTable> all_tables() {
  return {library_command_table(),  store_command_table(),    listing_changes_command_table(),
          feeds_command_table(),    feeds_pure_command_table(),
          sync_command_table(),     backup_command_table(),
          safety_command_table(),   analytics_command_table(),
          insights_command_table(), insight_sentences_command_table(), figures_tally_command_table(),
          wrap_command_table()};
}

const std::unordered_map<std::string_view, const CommandSpec*>& registry() {
  static const auto map = [] {
    std::unordered_map<std::string_view, const CommandSpec*> m;
    // The map keeps pointers into the tables, not copies, so the specs must outlive this loop's
    // own `table` value. emplace leaves an existing entry alone: when two specs share a name, the
    // one met first in the order of all_tables is the one found.
    for (CommandTable table : all_tables())
      for (const CommandSpec& spec : table) m.emplace(spec.name, &spec);
    return m;
  }();
  return map;
}

}  // namespace

const CommandSpec* command_find(std::string_view name) {
  const auto& map = registry();
  auto it = map.find(name);
  return it == map.end() ? nullptr : it->second;
}

std::vector<std::string_view> command_names_as_registered() {
  std::vector<std::string_view> names;
  for (CommandTable table : all_tables())
    for (const CommandSpec& spec : table) names.push_back(spec.name);
  return names;
}

}  // namespace orvane
