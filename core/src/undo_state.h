// The undo and redo history a library keeps in memory.
#pragma once

namespace orvane {

struct UndoState {};

}  // namespace orvane
