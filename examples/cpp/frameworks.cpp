// The C++ API: a framework read from a file, then edited; every task under
// several semantics; the IPAFAIR solver in C++; a flat ABA framework.
//
// usage: frameworks FILE (an APX, TGF or ICCMA 2023 framework)
#include <tarvind/tarvind.hpp>
#include <tarvind/version.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

std::string text(const tarvind::Extension& e) {
  std::string out = "{";
  for (const std::string& a : e) out += (out.size() > 1 ? "," : "") + a;
  return out + "}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: frameworks FILE\n";
    return 2;
  }
  std::cout << "tarvind " << TARVIND_VERSION << "\n";
  try {
    tarvind::Framework f = tarvind::Framework::from_file(argv[1]);
    std::cout << f.arguments().size() << " arguments, " << f.attacks().size() << " attacks\n";
    for (tarvind::Sem sem : {tarvind::Sem::GR, tarvind::Sem::PR, tarvind::Sem::ST}) {
      std::cout << "EE-" << tarvind::code_of(sem) << ":";
      for (const tarvind::Extension& e : f.extensions(sem)) std::cout << ' ' << text(e);
      std::cout << "\n";
    }
    const std::string first = f.arguments().front();
    tarvind::Verdict v = f.sceptical(first, tarvind::Sem::PR);
    std::cout << "DS-PR " << first << ": " << (v.yes ? "YES" : "NO");
    if (v.witness) std::cout << ", not in " << text(*v.witness);
    std::cout << "\n";

    // An edit between questions re-encodes nothing.
    f.add_argument("x");
    f.add_attack("x", first);
    v = f.credulous(first, tarvind::Sem::PR);
    std::cout << "after x -> " << first << ", DC-PR " << first << ": " << (v.yes ? "YES" : "NO") << "\n";
    for (const auto& [name, yes] : f.accepted(tarvind::Sem::ST, tarvind::Acceptance::SCEPTICAL))
      std::cout << "  DS-ST " << name << ": " << (yes ? "YES" : "NO") << "\n";

    // The IPAFAIR solver: numbered arguments, assumptions for one solve.
    tarvind::AFSolver s(tarvind::Sem::PR, tarvind::AFSolver::OnError::THROW);
    s.add_argument(1);
    s.add_argument(2);
    s.add_attack(1, 2);
    s.assume(1);
    std::cout << "AFSolver DC-PR 1: " << (s.solve_cred() == tarvind::AFSolver::YES ? "YES" : "NO")
              << ", val(2) = " << s.val(2) << "\n";
    try {
      s.add_attack(1, 3);  // 3 is missing
    } catch (const tarvind::Error& e) {
      std::cout << "refused: " << e.what() << "\n";
    }

    // Flat ABA: a, b assumptions with contraries p, q; p <- b; q is a fact.
    tarvind::AbaFramework g;
    for (const char* atom : {"a", "b", "p", "q"}) g.add_atom(atom);
    g.add_assumption("a", "p");
    g.add_assumption("b", "q");
    g.add_rule("p", {"b"});
    g.add_rule("q", {});
    std::cout << "ABA EE-PR:";
    for (const tarvind::Extension& e : g.extensions(tarvind::Sem::PR)) std::cout << ' ' << text(e);
    std::cout << "\n";
  } catch (const tarvind::Error& e) {
    std::cerr << "Fail: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
