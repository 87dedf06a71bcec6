// The list new tasks from an import go to: its own choice while that list exists, else School by
// its fixed id whatever it is called now, else the first list.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "imports/default_list.h"

namespace {

constexpr const char* kSchool = "ae257e47-3d9d-507e-aa90-13888079976e";  // the starter list "Work" key's id

models::Genre list(const std::string& id, const std::string& name) {
  models::Genre g;
  g.id = id;
  g.name = name;
  return g;
}

TEST(DefaultList, TargetThenSchoolThenTheFirst) {
  const std::vector<models::Genre> with_school{list("home", "Home"), list(kSchool, "Uni"), list("gym", "Gym")};
  const std::vector<models::Genre> without{list("home", "Home"), list("gym", "Gym")};
  using Id = std::optional<std::string>;
  const struct {
    const char* what;
    const std::vector<models::Genre>& genres;
    Id target;
    Id want;
  } cases[] = {
      {"target present", with_school, "gym", "gym"},
      {"target is School", with_school, kSchool, kSchool},
      {"empty target", with_school, "", kSchool},
      {"no target", with_school, std::nullopt, kSchool},
      {"deleted target", with_school, "gone", kSchool},
      {"no School, no target", without, std::nullopt, "home"},
      {"no School, deleted target", without, "gone", "home"},
      {"no School, target present", without, "gym", "gym"},
  };
  for (const auto& c : cases) EXPECT_EQ(imports_view::default_list(c.genres, c.target), c.want) << c.what;
  EXPECT_EQ(imports_view::default_list({}, std::nullopt), std::nullopt);
  EXPECT_EQ(imports_view::default_list({}, "gym"), std::nullopt);
  // A list whose id is empty is never the choice an empty target names.
  EXPECT_EQ(imports_view::default_list({list("home", "Home"), list("", "Odd")}, ""), "home");
}

}  // namespace
