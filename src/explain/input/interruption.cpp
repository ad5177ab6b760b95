#include "explain/input/interruption.hpp"

#include <csignal>

namespace varscreen::explain {

namespace {

// The one value a signal handler may safely set; everything else reads it.
volatile std::sig_atomic_t received_signal = 0;

extern "C" void record_signal(int signal_number) {
  received_signal = signal_number;
}

}  // namespace

void catch_interruptions() {
  struct sigaction action {};
  action.sa_handler = record_signal;
  sigemptyset(&action.sa_mask);
  // A second signal of the same kind ends the program at once, for a user
  // who will not wait.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  (void)sigaction(SIGINT, &action, nullptr);
  (void)sigaction(SIGTERM, &action, nullptr);
}

int interruption() {
  return received_signal;
}

void stop_if_interrupted() {
  if (received_signal != 0) throw Interrupted{};
}

}  // namespace varscreen::explain
