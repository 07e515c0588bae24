// The IPAFAIR C interface under random call sequences: edits, assumptions,
// solves, val and semantics changes over arguments -1..8, invalid calls
// included. A model of the framework and of the error state predicts every
// solve's status, and under CO, PR and ST the answer and the witness read
// through ipafair_val are held to the brute force.
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "ipafair.h"

namespace {

// Decodes the input bytes into calls on one handle, from init to release, and applies each edit
// both to the library and to this model. Assumptions gather in a separate list until a solve,
// which judges them against the arguments present at that moment and then clears them. When a
// solve should succeed, the model is rebuilt as an AAF for the brute force.
struct Model {
  std::set<int> args;
  std::set<std::pair<int, int>> atts;
  // Sticky: once set, edits leave the model alone and every later solve must return -1.
  bool failed = false;
  int sem = 1;  // complete until set
};

const char* code_of(int sem) { return sem == 1 ? "CO" : sem == 2 ? "PR" : sem == 3 ? "ST" : nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 400) return 0;
  void* s = ipafair_init();
  FUZZ_CHECK(s != nullptr);
  Model m;
  std::vector<int> assumed;
  size_t i = 0;
  // Past the end this gives 0, so an operation cut short still gets operands: number() then yields
  // 0 % 10 - 1 = -1.
  auto next = [&]() -> int { return i < size ? data[i++] : 0; };
  auto number = [&]() { return next() % 10 - 1; };  // -1 and 0 are no arguments
  while (i < size) {
    const int op = next() % 8;
    if (op == 0) {
      const int a = number();
      ipafair_add_argument(s, a);
      if (a <= 0 || m.args.count(a)) m.failed = true;
      else if (!m.failed) m.args.insert(a);
    } else if (op == 1) {
      const int a = number();
      ipafair_del_argument(s, a);
      if (a <= 0 || !m.args.count(a)) {
        m.failed = true;
      } else if (!m.failed) {
        m.args.erase(a);
        // An argument takes its attacks with it; left behind, they would reappear in the model if
        // the same number were added again.
        for (auto it = m.atts.begin(); it != m.atts.end();)
          it = it->first == a || it->second == a ? m.atts.erase(it) : std::next(it);
      }
    } else if (op == 2 || op == 3) {
      const int a = number(), b = number();
      const bool ends = a > 0 && b > 0 && m.args.count(a) && m.args.count(b);
      const bool has = m.atts.count({a, b}) != 0;
      if (op == 2) ipafair_add_attack(s, a, b);
      else ipafair_del_attack(s, a, b);
      // Adding an attack that is present and deleting one that is absent are both errors, as is a
      // missing end.
      if (!ends || has == (op == 2)) m.failed = true;
      else if (!m.failed && op == 2) m.atts.insert({a, b});
      else if (!m.failed) m.atts.erase({a, b});
    } else if (op == 4) {
      const int a = number();
      ipafair_assume(s, a);
      assumed.push_back(a);
    } else if (op == 5 || op == 6) {
      const bool sceptical = op == 6;
      const int r = sceptical ? ipafair_solve_skept(s) : ipafair_solve_cred(s);
      bool bad = m.failed;
      for (int a : assumed) bad = bad || a <= 0 || !m.args.count(a);
      if (bad) {
        FUZZ_CHECK(r == -1);
      } else {
        FUZZ_CHECK(r == 10 || r == 20);
        // Semantics 0, 4, 5 and 6 have no reference here, so only the status 10 or 20 is checked
        // for them.
        if (const char* code = code_of(m.sem)) {
          AAF aaf;
          std::map<int, int> id;
          for (int a : m.args) {
            // The set iterates in ascending order, so arguments {2, 5} become 0 and 1, and the
            // witness collected below comes out sorted like the reference's extensions.
            id[a] = aaf.arg_count();
            aaf.add_arg(std::to_string(a));
          }
          for (const auto& [x, y] : m.atts) aaf.atts.push_back(Attack{id[x], id[y]});
          const fuzz::Reference ref = fuzz::brute_force(aaf);
          const std::set<extension_t>& exts = ref.of(code);
          std::set<int> set;
          for (int a : assumed) set.insert(id[a]);
          // With no extensions the start value stands: sceptical yes, credulous no.
          bool yes = sceptical;
          for (const extension_t& e : exts) {
            bool all = true;
            for (int a : set) all = all && fuzz::contains(e, a);
            if (sceptical && !all) yes = false;
            if (!sceptical && all) yes = true;
          }
          FUZZ_CHECK(r == (yes ? 10 : 20));
          // A witness is read only for a credulous yes or a sceptical no.
          if (yes != sceptical) {
            extension_t w;
            for (int a : m.args) {
              const int32_t v = ipafair_val(s, a);
              FUZZ_CHECK(v == a || v == -a);
              if (v == a) w.push_back(id[a]);
            }
            FUZZ_CHECK(exts.count(w));
          }
        }
      }
      assumed.clear();
      // number() stops at 8, so 9 is never an argument.
      FUZZ_CHECK(ipafair_val(s, 9) == 0);
    } else {
      const int sem = next() % 8;  // 7: no semantics, the error state
      ipafair_set_semantics(s, static_cast<semantics>(sem));
      if (sem == 7) m.failed = true;
      else if (!m.failed) m.sem = sem;
    }
  }
  ipafair_release(s);
  return 0;
}
