// An IPASIR library that talks: every call writes a line to descriptor 1,
// half of them through stdio, before handing over to CaDiCaL. Linked into a
// test build of tarvind, it shows whether anything but the answer can reach
// standard output.
#include <unistd.h>

#include <cstdio>

#include <ccadical.h>

namespace {

void say(const char* what) {
  static unsigned calls = 0;
  if (++calls % 2) {
    const char text[] = "c noisy ipasir\n";
    if (write(STDOUT_FILENO, text, sizeof text - 1) < 0) return;
  } else {
    std::printf("c noisy %s\n", what);
  }
}

}  // namespace

extern "C" {

const char* ipasir_signature(void) {
  say("signature");
  return ccadical_signature();
}
void* ipasir_init(void) {
  say("init");
  return ccadical_init();
}
void ipasir_release(void* s) {
  say("release");
  std::fflush(stdout);
  ccadical_release(static_cast<CCaDiCaL*>(s));
}
void ipasir_add(void* s, int lit) {
  if (lit == 0) say("add");
  ccadical_add(static_cast<CCaDiCaL*>(s), lit);
}
void ipasir_assume(void* s, int lit) {
  say("assume");
  ccadical_assume(static_cast<CCaDiCaL*>(s), lit);
}
int ipasir_solve(void* s) {
  say("solve");
  return ccadical_solve(static_cast<CCaDiCaL*>(s));
}
int ipasir_val(void* s, int lit) {
  say("val");
  return ccadical_val(static_cast<CCaDiCaL*>(s), lit);
}
int ipasir_failed(void* s, int lit) {
  say("failed");
  return ccadical_failed(static_cast<CCaDiCaL*>(s), lit);
}
void ipasir_set_terminate(void* s, void* data, int (*terminate)(void*)) {
  say("set_terminate");
  ccadical_set_terminate(static_cast<CCaDiCaL*>(s), data, terminate);
}
void ipasir_set_learn(void* s, void* data, int max_length, void (*learn)(void*, int*)) {
  say("set_learn");
  ccadical_set_learn(static_cast<CCaDiCaL*>(s), data, max_length, learn);
}
}
