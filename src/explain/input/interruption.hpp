#pragma once
// Stopping promptly and cleanly on SIGINT and SIGTERM.
//
// The handlers only record the signal. The batch stops starting inputs,
// lets the ones under way finish their current step, discards every
// temporary output and ends with status 128 + the signal's number, so that
// no output is left half written.

namespace varscreen::explain {

// Installs the handlers of SIGINT and SIGTERM (system calls restart, so a
// write under way completes; a second signal removes the temporary files
// remembered and ends the program at once, by that signal).
void catch_interruptions();

// The signal received since catch_interruptions(), or 0.
int interruption();

// Thrown by long steps (reading an input) when a signal has arrived.
struct Interrupted {};

// Throws Interrupted when a signal has arrived.
void stop_if_interrupted();

// A temporary file being written (its name must stay in place until it is
// forgotten), removed by a second signal; forget_temporary before it is
// renamed or removed.
void remember_temporary(const char* name);
void forget_temporary(const char* name);

}  // namespace varscreen::explain
