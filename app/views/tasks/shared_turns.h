// Work that the task views do in slices shares the event loop's turns: each turn runs about
// SLICE_MS of the queued steps in the order they were asked for (work out of sight once nothing
// else waits), then the thread rests at least REST_MS without running anything, so that
// painting, input and the rest of the machine get their share however many lists render at once.
#pragma once

#include <QObject>
#include <QtGlobal>
#include <functional>

namespace shared_turns {

inline constexpr qint64 SLICE_MS = 8;
inline constexpr int REST_MS = 6;

// Queues a step of `owner`'s work for a coming turn, once however often it is asked before it
// runs; it is given the time left in its turn. A step that has more to do queues itself again.
// Nothing runs for an owner that is gone.
void queue(QObject* owner, std::function<void(qint64 budget_ms)> step);

// The same for work out of sight: its steps run only in what turns leave once no step of
// `queue` waits, so that what shows is made first.
void queue_behind(QObject* owner, std::function<void(qint64 budget_ms)> step);

}  // namespace shared_turns
