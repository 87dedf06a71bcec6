// Store: reading and changing lists.
#include <cmath>
#include <limits>
#include <utility>

#include "seam/store_answers.h"
#include "seam/store_core.h"

namespace store_core {

using corebridge::Json;

namespace {

Json nullable(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

// A window coordinate as a whole number, cut toward zero.
std::int64_t whole(double v) {
  if (std::isnan(v)) throw orvane_core::ValueError(ORVANE_ERR_VALUE, "cannot convert float NaN to integer");
  double cut = std::trunc(v);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (std::isinf(v) || cut >= 9223372036854775808.0 || cut < -9223372036854775808.0)
    throw orvane_core::OverflowError(ORVANE_ERR_OVERFLOW, "cannot convert float to a 64-bit integer");
  return static_cast<std::int64_t>(cut);
}

}  // namespace

std::vector<models::Genre> Store::genres() { return listing().genres; }

std::optional<models::Genre> Store::genre(const std::string& genre_id) {
  Json args = Json::object();
  args["genre_id"] = genre_id;
  return answers::genre_or_none(_quiet("genre", args));
}

models::Genre Store::add_genre(const std::string& name, const std::optional<std::string>& color) {
  Json args = Json::object();
  args["name"] = name;
  args["color"] = nullable(color);
  return corebridge::genre_from_dict(_call("add_genre", args));
}

void Store::update_genre(const std::string& genre_id, const GenreEdit& edit) {
  Json args = Json::object();
  args["genre_id"] = genre_id;
  args["name"] = nullable(edit.name);
  args["color"] = nullable(edit.color);
  _call("update_genre", args);
}

void Store::delete_genre(const std::string& genre_id, const GenreDelete& options) {
  // Tasks moved into the list being deleted, or into one that is not live, would vanish from
  // every view; the core refuses those too, this also covers an id that names no list at all.
  if (options.move_to && !options.move_to->empty()) {
    if (*options.move_to == genre_id)
      throw orvane_core::ValueError(ORVANE_ERR_VALUE, "Cannot move the tasks into the list being deleted");
    if (!genre(*options.move_to))
      throw orvane_core::ValueError(ORVANE_ERR_VALUE, "Cannot move the tasks into a deleted list");
  }
  Json args = Json::object();
  args["genre_id"] = genre_id;
  args["move_to"] = nullable(options.move_to);
  _call("delete_genre", args);
}

void Store::reorder_genres(const std::vector<std::string>& ids, bool emit_events) {
  Json args = Json::object();
  args["ids"] = answers::text_list(ids);
  args["emit"] = emit_events;
  _call("reorder_genres", args);
}

void Store::set_genre_window(const std::string& genre_id, bool open_,
                             const std::optional<std::vector<double>>& geometry) {
  Json args = Json::object();
  args["genre_id"] = genre_id;
  args["open"] = open_;
  if (geometry && !geometry->empty()) {
    Json numbers = Json::array();
    for (double v : *geometry) numbers.push_back(whole(v));
    args["geometry"] = std::move(numbers);
  } else {
    args["geometry"] = nullptr;
  }
  _quiet("set_genre_window", args);
}

}  // namespace store_core
