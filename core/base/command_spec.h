// What the frame needs to know of one command: its name, its handler, and how a call of it runs.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/base/json_io.h"
#include "core/base/reply.h"
#include "core/base/result.h"

namespace orvane {

struct Library;

enum class CommandFrame {
  Pure,           // needs no library; answers a value
  Read,           // reads the library, no transaction
  Undoable,       // one transaction and one undo step (its label fixed or computed)
  Transactional,  // one transaction, no undo step
  Plain,          // runs its own statement or transactions
};

using PureHandler = Result<Json> (*)(const Json& args);
using LibraryHandler = Result<Reply> (*)(Library& lib, const Json& args);
using LabelOf = Result<std::string> (*)(Library& lib, const Json& args);
// Reads the argument text straight, without a Json tree; nullopt sends the call the ordinary way.
using TextHandler = std::optional<Result<std::string>> (*)(std::string_view args_text);

struct CommandSpec {
  std::string_view name;
  CommandFrame frame;
  PureHandler pure = nullptr;        // Pure
  LibraryHandler handler = nullptr;  // every other frame
  std::string_view label = {};       // Undoable: the undo step's label...
  LabelOf label_of = nullptr;        // ...or computed from the library and the arguments
  TextHandler from_text = nullptr;   // Pure: a faster reading of the whole argument text
  std::size_t max_args_bytes = 0;    // 0: no bound but the reader's own
  std::string_view too_large_message = {};
  // Writes in steps of its own, each in a turn of its own, rather than in one turn.
  bool takes_own_turns = false;
};

inline constexpr CommandSpec pure_command(std::string_view name, PureHandler handler) {
  return CommandSpec{name, CommandFrame::Pure, handler};
}
inline constexpr CommandSpec library_command(std::string_view name, LibraryHandler handler,
                                             CommandFrame frame = CommandFrame::Plain) {
  return CommandSpec{name, frame, nullptr, handler};
}
inline constexpr CommandSpec undoable_command(std::string_view name, LibraryHandler handler, std::string_view label,
                                              LabelOf label_of = nullptr) {
  return CommandSpec{name, CommandFrame::Undoable, nullptr, handler, label, label_of};
}

// A command that writes in steps, taking a turn for each.
inline constexpr CommandSpec in_own_turns(CommandSpec spec) {
  spec.takes_own_turns = true;
  return spec;
}

// A pure command that also reads its argument text straight.
inline constexpr CommandSpec with_text(CommandSpec spec, TextHandler from_text) {
  spec.from_text = from_text;
  return spec;
}

using CommandTable = std::span<const CommandSpec>;

}  // namespace orvane
