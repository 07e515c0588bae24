// A C++ client of the installed package: exits 0 when the answers on
// a <-> b, b -> c and on a small ABA framework are right and an error
// comes through as tarvind::Error.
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
  // Flat ABA: assumptions 1 and 2 contrary to each other, 3 <- 1.
  tarvind::AbaFramework g = tarvind::AbaFramework::from_text("p aba 3\na 1\na 2\nc 1 2\nc 2 1\nr 3 1\n");
  const bool aba_ok = g.extensions(tarvind::Sem::ST).size() == 2 && g.credulous("3", tarvind::Sem::PR).yes &&
                      !g.sceptical("3", tarvind::Sem::PR).yes;
  if (exts.size() != 2 || v.yes || !v.witness || !caught || !aba_ok) {
    std::cout << "wrong answers\n";
    return 1;
  }
  std::cout << "ok\n";
  return 0;
}
