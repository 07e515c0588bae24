// A C++ client of the installed package: exits 0 when the answers on
// a <-> b, b -> c and on a small ABA framework are right, an error comes
// through as tarvind::Error, and AFSolver keeps its error state or throws as
// asked.
#include <tarvind/tarvind.hpp>
#include <tarvind/version.h>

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
  tarvind::AFSolver s(tarvind::Sem::PR);
  s.add_argument(1);
  s.add_argument(2);
  s.add_attack(1, 2);
  const bool answered = s.solve_cred({2}) == tarvind::AFSolver::NO && !s.failed();
  s.add_argument(1);
  const bool in_error = s.failed() && s.solve_cred() == tarvind::AFSolver::ERROR;
  tarvind::AFSolver t(tarvind::Sem::PR, tarvind::AFSolver::OnError::THROW);
  bool thrown = false;
  try {
    t.del_argument(3);
  } catch (const tarvind::Error& e) {
    thrown = std::string(e.what()) == "no argument \"3\"";
  }
  // Flat ABA: assumptions 1 and 2 contrary to each other, 3 <- 1.
  tarvind::AbaFramework g = tarvind::AbaFramework::from_text("p aba 3\na 1\na 2\nc 1 2\nc 2 1\nr 3 1\n");
  const bool aba_ok = g.extensions(tarvind::Sem::ST).size() == 2 && g.credulous("3", tarvind::Sem::PR).yes &&
                      !g.sceptical("3", tarvind::Sem::PR).yes;
  if (exts.size() != 2 || v.yes || !v.witness || !caught || !answered || !in_error || !thrown || !aba_ok) {
    std::cout << "wrong answers\n";
    return 1;
  }
  std::cout << "ok " << TARVIND_VERSION << "\n";
  return 0;
}
