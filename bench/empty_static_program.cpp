// A program that does nothing, linked statically as the batch program is:
// the floor of a process's start-up time and page faults, against which
// the batch program's short runs are measured.
int main() {
  return 0;
}
