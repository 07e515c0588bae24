// A C++ client of the installed package: exits 0 when the answers on
// a <-> b, b -> c are right and an error comes through as tarvind::Error.
#include <tarvind/tarvind.hpp>

#include <iostream>

int main() {
  tarvind::Framework f;
  for (const char* a : {"a", "b", "c"}) f.add_argument(a);
  f.add_attack("a", "b");
  f.add_attack("b", "a");
  f.add_attack("b", "c");
  const auto exts = f.extensions(tarvind::Sem::PR);
  const tarvind::Verdict v = f.sceptical("c", tarvind::Sem::PR);
  bool caught = false;
  try {
    f.add_argument("a");
  } catch (const tarvind::Error& e) {
    caught = std::string(e.what()).find("exists already") != std::string::npos;
  }
  if (exts.size() != 2 || v.yes || !v.witness || !caught) {
    std::cout << "wrong answers\n";
    return 1;
  }
  std::cout << "ok\n";
  return 0;
}
