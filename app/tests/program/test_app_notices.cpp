#include <gtest/gtest.h>

#include <sstream>

#include "program/app_notices.h"

namespace {

TEST(StartupNotices, OffscreenWritesOnlyTheLine) {
  EXPECT_FALSE(app::_interactive());
  std::ostringstream err;
  app::_notice_to(err, QString(), QStringLiteral("a\n\nb"), true);
  EXPECT_EQ(err.str(), ": a\n\nb\n");
}

TEST(StartupNotices, RecoveryTextNamesFilesNotFolders) {
  struct Case {
    safety::Recovery recovery;
    QString text;
  };
  const Case cases[] = {
      {{"/data/Orvane/velora.db.damaged-20250304-100000", std::nullopt},
       "Orvane found damage in its database file and had no snapshot to restore. It started with a fresh library; "
       "sign in to sync to get your data back from your account.\n\nThe damaged file was kept as "
       "velora.db.damaged-20250304-100000 in the data folder."},
      {{"/data/Orvane/accounts/u1/velora.db.damaged-20250304-100000", "/data/Orvane/backups/velora-2025-03-03.db"},
       "Orvane found damage in its database file, so it restored your newest daily snapshot (velora-2025-03-03.db). "
       "Anything from after that snapshot may be missing; if you sync with an account, it will come back on the next "
       "sync.\n\nThe damaged file was kept as velora.db.damaged-20250304-100000 in the data folder."},
  };
  for (const Case& c : cases) EXPECT_EQ(app::_explain_recovery(c.recovery), c.text);
}

}  // namespace
