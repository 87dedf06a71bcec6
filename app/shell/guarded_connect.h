// Qt cannot carry an exception out of a slot: one that escapes ends the program. Every slot
// that can fail is connected through guarded_connect, which logs "uncaught exception" with
// the failure and carries on with the next event.
#pragma once

#include <QObject>

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "system/diagnostics.h"

namespace guarded {

namespace detail {

template <std::size_t N, typename F, typename Tuple>
constexpr bool takes_first() {
  return []<std::size_t... I>(std::index_sequence<I...>) {
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
  }
  (std::make_index_sequence<N>{});
}

// Calls f with as many leading signal arguments as it takes, as Qt does for a plain slot.
template <std::size_t N, typename F, typename Tuple>
void call_with_first(F& f, const Tuple& args) {
  if constexpr (takes_first<N, F, Tuple>()) {
    [&]<std::size_t... I>(std::index_sequence<I...>) { std::invoke(f, std::get<I>(args)...); }
    (std::make_index_sequence<N>{});
  } else if constexpr (N > 0) {
    call_with_first<N - 1>(f, args);
  } else {
    static_assert(sizeof(F) == 0, "the slot takes arguments the signal does not give");
  }
}

template <typename F>
auto guard(F slot) {
  // Forwarding references: Qt probes the slot with rvalues of by-value signal arguments (bool).
  return [slot = std::move(slot)](auto&&... args) mutable {
    try {
      auto tied = std::tie(args...);
      call_with_first<sizeof...(args)>(slot, tied);
    } catch (...) {
      diagnostics::logger().exception("uncaught exception");
    }
  };
}

}  // namespace detail

// Runs f now as a guarded slot would: for event handlers, which Qt calls like slots.
template <typename F>
void run(F&& f) {
  detail::guard(std::forward<F>(f))();
}

// A call run once after the event under way, before the window paints what that event changed,
// however often it is asked for meanwhile: what a handler must not do from inside itself (a
// layout that would re-enter its own resize). Guarded as a slot; owned by `context`, with which
// a call still waiting goes.
class Soon {
 public:
  Soon(QObject* context, std::function<void()> call) : context_(context), call_(std::move(call)) {}
  Soon(const Soon&) = delete;
  Soon& operator=(const Soon&) = delete;
  void ask() {
    if (std::exchange(asked_, true)) return;
    QMetaObject::invokeMethod(
        context_,
        [this] {
          asked_ = false;
          run(call_);
        },
        Qt::QueuedConnection);
  }
  bool asked() const { return asked_; }

 private:
  QObject* context_;
  std::function<void()> call_;
  bool asked_ = false;
};

// A functor slot, run in `context`'s thread and dropped with it.
template <typename Sender, typename Signal, typename Slot>
requires(!std::is_member_function_pointer_v<std::decay_t<Slot>>) QMetaObject::Connection
    guarded_connect(const Sender* sender, Signal signal, const QObject* context, Slot&& slot,
                    Qt::ConnectionType type = Qt::AutoConnection) {
  return QObject::connect(sender, signal, context, detail::guard(std::forward<Slot>(slot)), type);
}

// A member function of `receiver`.
template <typename Sender, typename Signal, typename Receiver, typename Method>
requires std::is_member_function_pointer_v<Method> QMetaObject::Connection guarded_connect(
    const Sender* sender, Signal signal, Receiver* receiver, Method method,
    Qt::ConnectionType type = Qt::AutoConnection) {
  auto bound = [ receiver,
                 method ]<typename... A>(A && ... args) requires std::is_invocable_v<Method, Receiver*, A...> {
    std::invoke(method, receiver, std::forward<A>(args)...);
  };
  return QObject::connect(sender, signal, receiver, detail::guard(std::move(bound)), type);
}

}  // namespace guarded
