#include "explain/input/interruption.hpp"

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>

namespace varscreen::explain {

namespace {

// The one value a signal handler may safely set; everything else reads it.
volatile std::sig_atomic_t received_signal = 0;

// The temporary files being written, for a second signal to remove before
// the program ends: slots a handler reads without a lock. More temporaries
// than slots at once (more than 2,000 jobs) leave the later ones to the
// usual clean-up only.
constexpr std::size_t kTemporarySlots = 4096;
std::array<std::atomic<const char*>, kTemporarySlots> temporaries{};

static_assert(std::atomic<const char*>::is_always_lock_free);

extern "C" void record_signal(int signal_number) {
  if (received_signal == 0) {
    received_signal = signal_number;
    return;
  }
  // A second signal: the user will not wait. unlink, signal and raise are
  // safe in a handler.
  for (auto& slot : temporaries) {
    if (const char* name = slot.load(std::memory_order_acquire)) (void)::unlink(name);
  }
  (void)std::signal(signal_number, SIG_DFL);
  (void)std::raise(signal_number);
}

}  // namespace

void catch_interruptions() {
  struct sigaction action {};
  action.sa_handler = record_signal;
  sigemptyset(&action.sa_mask);
  // Both signals are held off while the handler runs, so that two at once
  // do not both remove the temporaries.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  action.sa_flags = SA_RESTART;
  (void)sigaction(SIGINT, &action, nullptr);
  (void)sigaction(SIGTERM, &action, nullptr);
}

int interruption() {
  return received_signal;
}

void stop_if_interrupted() {
  if (received_signal != 0) throw Interrupted{};
}

void remember_temporary(const char* name) {
  for (auto& slot : temporaries) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, name, std::memory_order_acq_rel)) return;
  }
}

void forget_temporary(const char* name) {
  for (auto& slot : temporaries) {
    const char* held = name;
    if (slot.compare_exchange_strong(held, nullptr, std::memory_order_acq_rel)) return;
  }
}

}  // namespace varscreen::explain
