#pragma once
// Library calls with the GIL released, stoppable with Ctrl-C.
//
// Python runs its signal handlers only in the main thread, and only when
// that thread asks (PyErr_CheckSignals). A long call therefore runs on a
// worker thread while the calling thread, the GIL released, waits for it
// and asks every few milliseconds; a KeyboardInterrupt sets the library's
// cancellation flag, the call ends with a refusal and the exception is
// raised. A short call runs in the calling thread: starting a thread
// would cost more than it, and the signal is handled right after it.

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <future>
#include <utility>

namespace varscreen::python {

// Work of about this many object-variable cells or more runs on a worker.
inline constexpr double kWatchedWork = 200000.0;

// Whether the calling thread, which holds the GIL, is Python's main thread
// (the only one that runs signal handlers).
inline bool in_main_thread() {
  const pybind11::object threading = pybind11::module_::import("threading");
  return threading.attr("main_thread")().attr("ident").cast<unsigned long>() == PyThread_get_thread_ident();
}

// Runs work(cancel) and returns its value. `cost` estimates the work in
// object-variable cells (see kWatchedWork). Raises the pending Python
// exception (KeyboardInterrupt, usually) when a signal handler raised one.
template <class Work>
auto released_call(double cost, Work&& work) -> decltype(work(std::declval<const std::atomic<bool>*>())) {
  std::atomic<bool> cancel{false};
  if (cost < kWatchedWork || !in_main_thread()) {
    pybind11::gil_scoped_release released;
    return work(&cancel);
  }
  auto pending = std::async(std::launch::async, [&work, &cancel] { return work(&cancel); });
  bool interrupted = false;
  {
    pybind11::gil_scoped_release released;
    while (pending.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
      pybind11::gil_scoped_acquire held;
      if (PyErr_CheckSignals() != 0) {
        interrupted = true;
        cancel.store(true);
        break;
      }
    }
    // The worker reads the caller's data and the flag: wait for it to end.
    pending.wait();
  }
  if (interrupted) throw pybind11::error_already_set();
  return pending.get();
}

}  // namespace varscreen::python
