// Loading the core, the implementation switch, and the database-free entry.
#include <gtest/gtest.h>

#include <cmath>

#include <QByteArray>
#include <QtGlobal>

#include "seam/corebridge.h"
#include "tests/support/fake_core.h"

using corebridge::Json;

namespace {

// Surrounding blanks and letter case are ignored, and of the names tried only "core" selects the
// core: "  CoRe\t" does, while "", "cores" and "python" give the twin. The first and last checks
// expect "core", the mode with no guard alive.
TEST(CoreSwitch, ModeFollowsTheInnermostForce) {
  EXPECT_EQ(corebridge::mode(), "core");
  struct Case {
    const char* which;
    const char* mode;
  } cases[] = {{"core", "core"}, {"  CoRe\t", "core"}, {"", "twin"},
               {"twin", "twin"}, {"cores", "twin"},    {"python", "twin"}};
  for (const auto& c : cases) {
    // The guard has to be a named local: the forced mode lasts as long as it lives, and each turn
    // of the loop starts from the unforced mode again.
    auto guard = corebridge::force(c.which);
    EXPECT_EQ(corebridge::mode(), c.mode) << c.which;
    EXPECT_EQ(corebridge::core_enabled(), std::string(c.mode) == "core");
  }
  {
    auto outer = corebridge::force("twin");
    try {
      auto inner = corebridge::force(" core ");
      EXPECT_TRUE(corebridge::core_enabled());
      // Unwinding destroys `inner` before the handler runs, so the mode is back to the outer
      // "twin" by the check that follows.
      throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(corebridge::mode(), "twin");
  }
  EXPECT_EQ(corebridge::mode(), "core");
}

TEST(CoreModule, AFailedLoadIsReportedForTheDeveloperAndTriedAgain) {
  QByteArray real = qgetenv("ORVANE_CORE_LIBRARY");
  // A loaded module is kept, so it has to be forgotten before the changed path can take effect.
  corebridge::_forget_module_for_tests();
  qputenv("ORVANE_CORE_LIBRARY", "/nonexistent/liborvane_core.so");
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      corebridge::module();
      ADD_FAILURE();
    } catch (const corebridge::CoreLoadError& e) {
      EXPECT_NE(std::string(e.what()).find("has not been built"), std::string::npos) << e.what();
      EXPECT_NE(e.cause().find("/nonexistent/liborvane_core.so"), std::string::npos) << e.cause();
    }
  }
  EXPECT_THROW(corebridge::call_pure("safety.snapshots"), corebridge::CoreLoadError);
  EXPECT_THROW(corebridge::CoreHandle("/tmp/never-created.db"), corebridge::CoreLoadError);
  EXPECT_TRUE(corebridge::core_enabled());
  qputenv("ORVANE_CORE_LIBRARY", real);
  // Succeeds with no further forgetting, which shows that the failed loads above left nothing
  // behind that stops a later one.
  const orvane_core_api& api = corebridge::module();
  EXPECT_EQ(&corebridge::module(), &api);
  EXPECT_EQ(api.abi_version, ORVANE_ABI_VERSION);
}

TEST(CallPure, RunsOnTheCoreAndPassesItsErrorsOn) {
  try {
    corebridge::call_pure("no.such_thing", Json::object({{"a", 1}}));
    ADD_FAILURE();
  } catch (const orvane_core::RuntimeError& e) {
    EXPECT_STREQ(e.what(), "unknown method: no.such_thing");
  }
  // A non-finite real is written bare, and the core's reader refuses the text.
  EXPECT_THROW(corebridge::call_pure("safety.snapshots", Json::object({{"x", std::nan("")}})), orvane_core::ValueError);
  Json snapshots = corebridge::call_pure("safety.snapshots", Json::object({{"path", "/nonexistent/velora.db"}}));
  EXPECT_TRUE(snapshots.is_array()) << snapshots.dump();
}

TEST(NowArg, IsTheGivenTimeOrNow) {
  auto t = *timefmt::parse_iso(std::string_view("2026-03-29T09:00:00+02:00"));
  EXPECT_EQ(corebridge::now_arg(t), "2026-03-29T09:00:00+02:00");
  auto before = timefmt::now_local();
  auto now = *timefmt::parse_iso(std::string_view(corebridge::now_arg()));
  // The comparison starts from the whole second: if the clock read 09:00:00.7 and the text says
  // 09:00:00, comparing with `before` itself would fail.
  timefmt::AwareDateTime floor{date::floor<std::chrono::seconds>(before.wall), before.offset_s, std::nullopt};
  EXPECT_GE(now, floor);
  EXPECT_EQ(now.offset_s, before.offset_s);
}

}  // namespace
