// A per-row counter of local writes on the synced tables. A write that keeps a row's stamp
// (the calendar code's quiet writes) can land between collecting and applying; the counter
// lets the apply clear a row's dirty mark only when the row is still the one that was sent.
#pragma once

#include "core/base/result.h"
#include "core/base/sql.h"

namespace orvane {

// Adds the column `local_rev` and its trigger where they are missing; nothing else changes.
Status db_add_local_revisions(Connection& conn);

}  // namespace orvane
