// The C++ face of flat ABA: names over slots, as in framework.cpp, and an
// ABAF rebuilt from the live slots for AbaSolver, which reads a fixed
// framework. A name keeps its slot for the object's life.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ios>
#include <istream>
#include <iterator>
#include <set>
#include <memory>
#include <unordered_map>

#include "aba/aba_solver.h"
#include "io/aba.h"
#include "io/input.h"
#include "model/aba.h"
#include "tarvind/aba.hpp"

namespace tarvind {

namespace {

// The order is shared by three places: aba_index returns positions in this array, and
// Impl::solvers has one entry per position. Reordering it or adding a semantics means changing
// aba_index to match.
constexpr Semantics ABA_SEMS[] = {Semantics::AD, Semantics::CO, Semantics::PR, Semantics::ST,
                                  Semantics::GR};

// The index of `sem` in ABA_SEMS.
int aba_index(Sem sem) {
  // SST, STG and ID have engine codes but end in the default branch. code_of throws its own Error
  // for a value that is no Sem at all, so the message is built only for a known semantics.
  switch (sem) {
    case Sem::AD: return 0;
    case Sem::CO: return 1;
    case Sem::PR: return 2;
    case Sem::ST: return 3;
    case Sem::GR: return 4;
    default:
      throw Error(std::string("semantics ") + code_of(sem) +
                  " is not defined for ABA (use AD, CO, PR, ST or GR)");
  }
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

// Holds the editable framework and, beside it, what is derived from it for solving. Edits change
// atoms, rules and rule_set, then call edited(). Questions go through current() or solver(), which
// rebuild the derived part on demand. Slots are stable but may be dead, so they differ from the
// dense ids the solvers use, and a number must be converted before it crosses over.
struct AbaFramework::Impl {
  struct Atom {
    std::string name;
    bool alive = false;
    bool assumption = false;
    // -1 means no contrary. An atom that is no assumption keeps -1 here.
    int contrary = -1;  // slot
    // Must follow every insertion and removal of a rule, because make_assumption refuses an atom
    // while this is above 0.
    int heads = 0;      // live rules with this head
  };
  struct RuleRec {
    int head;
    // remove_atom searches this with binary_search, so the order is needed for correct answers and
    // not only for display.
    std::vector<int> body;  // slots, ascending
  };
  std::vector<Atom> atoms;  // by slot
  std::unordered_map<std::string, int> slot_of;
  std::vector<RuleRec> rules;
  // The same rules as in `rules`, kept for fast duplicate and membership checks, while `rules`
  // keeps the order of insertion. Both must change together.
  std::set<std::pair<int, std::vector<int>>> rule_set;

  // What the questions run on; every edit drops it. The solvers read
  // *model, so they go first.
  std::unique_ptr<ABAF> model;
  // Valid only for the atoms current() last saw. With slots a, b and c where b is dead, slot_of_id
  // is {0, 2} and id_of_slot is {0, -1, 1}.
  std::vector<int> slot_of_id, id_of_slot;
  // Filled one by one as semantics are asked for. Being declared after model, they are also
  // destroyed before it.
  std::unique_ptr<AbaSolver> solvers[std::size(ABA_SEMS)];

  void edited() {
    for (auto& s : solvers) s.reset();
    model.reset();
  }

  int slot(const std::string& name) const {
    const auto it = slot_of.find(name);
    // A removed name stays in slot_of, so finding it there is not enough; the alive flag decides.
    if (it == slot_of.end() || !atoms[it->second].alive) throw Error("no atom " + quoted(name));
    return it->second;
  }
  int assumption_slot(const std::string& name) const {
    const int s = slot(name);
    if (!atoms[s].assumption) throw Error("atom " + quoted(name) + " is no assumption");
    return s;
  }
  // A removed name that comes back gets its old slot, and so its old place in atoms(): add a, add
  // b, remove a, add a lists a before b.
  void add(const std::string& name) {
    const auto it = slot_of.find(name);
    int s;
    if (it == slot_of.end()) {
      s = static_cast<int>(atoms.size());
      atoms.push_back(Atom{name});
      slot_of.emplace(name, s);
    } else {
      s = it->second;
      if (atoms[s].alive) throw Error("atom " + quoted(name) + " exists already");
    }
    // Starts the atom afresh in both cases: alive, no assumption, no contrary and no rules.
    atoms[s] = Atom{name, true};
    edited();
  }
  // Keeps the framework flat from one side, as no assumption may head a rule; add_rule guards the
  // other side. Both checks come before the change, so a refused call alters nothing.
  void make_assumption(int s) {
    Atom& a = atoms[s];
    if (a.assumption) throw Error("atom " + quoted(a.name) + " is an assumption already");
    if (a.heads > 0) throw Error("atom " + quoted(a.name) + " heads a rule, so it cannot be an assumption");
    a.assumption = true;
    edited();
  }
  // Brings a rule to the one form that rule_set compares. With a in slot 0 and b in slot 1, the
  // body {b, a, b} becomes {0, 1}. Throws if the head or a body atom is not alive.
  std::pair<int, std::vector<int>> rule_of(const std::string& head,
                                           const std::vector<std::string>& body) const {
    std::pair<int, std::vector<int>> r{slot(head), {}};
    for (const std::string& b : body) r.second.push_back(slot(b));
    std::sort(r.second.begin(), r.second.end());
    // std::unique drops only neighbouring repeats, so it depends on the sort before it.
    r.second.erase(std::unique(r.second.begin(), r.second.end()), r.second.end());
    return r;
  }
  std::string rule_text(const std::pair<int, std::vector<int>>& r) const {
    std::string t = "rule " + quoted(atoms[r.first].name) + " <- {";
    for (size_t i = 0; i < r.second.size(); ++i)
      t += (i ? ", " : "") + quoted(atoms[r.second[i]].name);
    return t + "}";
  }
  // False when the rule exists already.
  bool insert_rule(std::pair<int, std::vector<int>> r) {
    // The set takes a copy, which leaves r.second intact to be moved into `rules` below.
    if (!rule_set.insert(r).second) return false;
    ++atoms[r.first].heads;
    rules.push_back(RuleRec{r.first, std::move(r.second)});
    edited();
    return true;
  }

  // Takes ids of the current model, not slots. There is no range check, so an id must be below
  // slot_of_id.size(); the extra atom that ask() adds lies just past that end.
  Extension named(const extension_t& ext) const {
    Extension e;
    e.reserve(ext.size());
    for (atom_t a : ext) e.push_back(atoms[slot_of_id[a]].name);
    return e;
  }
  Verdict verdict(const Answer& a) const {
    Verdict v;
    v.yes = a.yes;
    if (a.witness) v.witness = named(*a.witness);
    return v;
  }

  // The live atoms as ids 0 .. n-1 in slot order, and `extra` atoms after
  // them that no rule or contrary names yet.
  void fill(ABAF& f, int extra) const {
    // Reads the two id maps, so current() must have set them up for the present atoms first.
    const int n = static_cast<int>(slot_of_id.size());
    f.reset(n + extra);
    for (int id = 0; id < n; ++id) {
      const Atom& a = atoms[slot_of_id[id]];
      if (!a.assumption) continue;
      f.add_assumption(id);
      // The contrary's id is never -1, because remove_atom clears each contrary that points to the
      // slot it kills. It drops the rules naming that slot too, which covers the lookups below.
      if (a.contrary >= 0) f.set_contrary(id, id_of_slot[a.contrary]);
    }
    std::vector<atom_t> body;
    for (const RuleRec& r : rules) {
      body.clear();
      for (int b : r.body) body.push_back(id_of_slot[b]);
      f.add_rule(id_of_slot[r.head], body.data(), static_cast<int>(body.size()));
    }
  }
  const ABAF& current() {
    if (!model) {
      // The live slots are numbered densely again on each rebuild, so ids from before an edit mean
      // nothing after it.
      slot_of_id.clear();
      id_of_slot.assign(atoms.size(), -1);
      for (int s = 0; s < static_cast<int>(atoms.size()); ++s)
        if (atoms[s].alive) {
          id_of_slot[s] = static_cast<int>(slot_of_id.size());
          slot_of_id.push_back(s);
        }
      // Built aside and stored only when complete: if fill throws, model stays null and the next
      // question starts over.
      auto f = std::make_unique<ABAF>();
      fill(*f, 0);
      model = std::move(f);
    }
    return *model;
  }
  AbaSolver& solver(Sem sem) {
    // Looked up first, so an unsupported semantics throws before any model is built.
    const int i = aba_index(sem);
    const ABAF& f = current();
    // The solver is kept and serves later questions of the same semantics until the next edit
    // drops it.
    if (!solvers[i]) solvers[i] = std::make_unique<AbaSolver>(f, ABA_SEMS[i]);
    return *solvers[i];
  }

  Verdict ask(const std::vector<std::string>& names, Sem sem, bool sceptical) {
    aba_index(sem);  // a semantics' fault before an atom's, whatever the set
    std::vector<int> slots;
    for (const std::string& a : names) slots.push_back(slot(a));
    // A single atom can be asked of the cached solver directly. Any other count, zero included,
    // takes the longer way below.
    if (slots.size() == 1) {
      // Must come before id_of_slot is read, since this call refreshes the map after an edit.
      AbaSolver& s = solver(sem);
      return verdict(s.acceptance(id_of_slot[slots[0]], sceptical));
    }
    // Some (every) extension derives the set exactly when it derives a
    // fresh atom whose one rule has the set as its body.
    current();
    // A separate copy, because the extra atom and its rule must not enter the shared model.
    ABAF f;
    fill(f, 1);
    // The extra atom has the last id: with three live atoms, ids 0 to 2, q is 3.
    const atom_t q = f.atom_cnt() - 1;
    std::vector<atom_t> body;
    for (int s : slots) body.push_back(id_of_slot[s]);
    // For an empty set the rule has no body, so q is derived whatever the assumptions are.
    f.add_rule(q, body.data(), static_cast<int>(body.size()));
    AbaSolver s(f, ABA_SEMS[aba_index(sem)]);
    return verdict(s.acceptance(q, sceptical));
  }

  // Expects an empty object: atoms are added in id order, so slot and id are the same number and
  // f's ids can be stored as slots. Names count from 1, so id 0 becomes "1".
  void load(const ABAF& f) {
    for (atom_t a = 0; a < f.declared_cnt(); ++a) add(std::to_string(a + 1));
    for (atom_t a = 0; a < f.atom_cnt(); ++a) {
      atoms[a].assumption = f.is_assumption(a);
      atoms[a].contrary = f.is_assumption(a) ? f.contrary(a) : -1;
    }
    // The result is ignored, so a rule that f holds twice is stored once.
    for (int r = 0; r < f.rule_cnt(); ++r)
      insert_rule({f.head(r), std::vector<int>(f.body_begin(r), f.body_end(r))});
  }
};

AbaFramework::AbaFramework() : impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as unique_ptr needs the full type to delete it.
AbaFramework::~AbaFramework() = default;
AbaFramework::AbaFramework(AbaFramework&&) noexcept = default;
AbaFramework& AbaFramework::operator=(AbaFramework&&) noexcept = default;

namespace {

// The ABA reader over the input layer; `where` prefixes its fault.
ABAF read_aba(std::streambuf& buf, const std::string& where) {
  std::istream in(&buf);
  // Without this the stream would swallow an exception thrown by the buffer and merely set badbit.
  // With it the exception is rethrown and reaches the callers' handlers.
  in.exceptions(std::ios::badbit);
  ABAF f;
  if (const auto fault = parseABA(f, in)) throw Error(where + *fault);
  return f;
}

}  // namespace

AbaFramework AbaFramework::from_text(const std::string& text) {
  ABAF f;
  try {
    const std::unique_ptr<std::streambuf> buf = open_bytes(text);
    f = read_aba(*buf, "");
  } catch (const ReadError& e) {
    throw Error(e.what());
  }
  AbaFramework out;
  out.impl->load(f);
  return out;
}

AbaFramework AbaFramework::from_file(const std::string& path) {
  ABAF f;
  try {
    const std::unique_ptr<std::streambuf> buf = open_input(path);
    f = read_aba(*buf, path + ": ");
  } catch (const FileSystemError& e) {
    // `opening` tells a file that could not be opened from one that failed during reading. The
    // error code and path travel along in the FileError.
    throw FileError((e.opening ? "could not open " : "could not read ") + quoted(path) + ": " +
                        std::strerror(e.code),
                    e.code, path);
  } catch (const ReadError& e) {
    throw Error(e.what());
  }
  AbaFramework out;
  out.impl->load(f);
  return out;
}

void AbaFramework::add_atom(const std::string& name) { impl->add(name); }

void AbaFramework::add_atom(long long number) { add_atom(std::to_string(number)); }

void AbaFramework::add_assumption(const std::string& atom) { impl->make_assumption(impl->slot(atom)); }

void AbaFramework::add_assumption(const std::string& atom, const std::string& contrary) {
  // Both names are resolved before anything changes, so an unknown contrary leaves the atom as it
  // was.
  const int a = impl->slot(atom), c = impl->slot(contrary);
  impl->make_assumption(a);
  // Needs no second edited(): make_assumption has just dropped the model, and nothing has rebuilt
  // it since.
  impl->atoms[a].contrary = c;
}

void AbaFramework::set_contrary(const std::string& assumption, const std::string& contrary) {
  const int a = impl->assumption_slot(assumption), c = impl->slot(contrary);
  impl->atoms[a].contrary = c;
  impl->edited();
}

void AbaFramework::remove_contrary(const std::string& assumption) {
  const int a = impl->assumption_slot(assumption);
  if (impl->atoms[a].contrary < 0) throw Error("assumption " + quoted(assumption) + " has no contrary");
  impl->atoms[a].contrary = -1;
  impl->edited();
}

void AbaFramework::add_rule(const std::string& head, const std::vector<std::string>& body) {
  auto r = impl->rule_of(head, body);
  if (impl->atoms[r.first].assumption) throw Error("the head " + quoted(head) + " of a rule is an assumption");
  // Made now because r is moved away in the next statement.
  const std::string text = impl->rule_text(r);
  if (!impl->insert_rule(std::move(r))) throw Error(text + " exists already");
}

// Takes along the rules that have the atom as head or in the body, and clears it wherever it is a
// contrary. Assumptions that lose their contrary this way remain assumptions.
void AbaFramework::remove_atom(const std::string& name) {
  const int s = impl->slot(name);
  Impl& m = *impl;
  std::vector<Impl::RuleRec> kept;
  for (Impl::RuleRec& r : m.rules) {
    if (r.head == s || std::binary_search(r.body.begin(), r.body.end(), s)) {
      m.rule_set.erase({r.head, r.body});
      // Other heads lose a count here as well, so an atom whose last rule goes can become an
      // assumption again.
      --m.atoms[r.head].heads;
    } else {
      kept.push_back(std::move(r));
    }
  }
  m.rules = std::move(kept);
  for (Impl::Atom& a : m.atoms)
    if (a.contrary == s) a.contrary = -1;
  // Leaves a dead entry in place, since erasing it would shift the slots that rules and contraries
  // refer to.
  m.atoms[s] = Impl::Atom{name};
  m.edited();
}

void AbaFramework::remove_assumption(const std::string& atom) {
  Impl::Atom& a = impl->atoms[impl->assumption_slot(atom)];
  a.assumption = false;
  // Rules with the atom in their body stay, as do contraries pointing to it; it is now an ordinary
  // atom.
  a.contrary = -1;
  impl->edited();
}

void AbaFramework::remove_rule(const std::string& head, const std::vector<std::string>& body) {
  Impl& m = *impl;
  // Normalised as on insertion, so the order and repeats of the given body do not matter.
  const auto r = m.rule_of(head, body);
  if (!m.rule_set.erase(r)) throw Error("no " + m.rule_text(r));
  // rule_set admits a rule only once, so the first match is the only one. Erasing in place keeps
  // the order that rules() reports.
  for (size_t i = 0; i < m.rules.size(); ++i)
    if (m.rules[i].head == r.first && m.rules[i].body == r.second) {
      m.rules.erase(m.rules.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  --m.atoms[r.first].heads;
  m.edited();
}

bool AbaFramework::has_atom(const std::string& name) const {
  const auto it = impl->slot_of.find(name);
  return it != impl->slot_of.end() && impl->atoms[it->second].alive;
}

bool AbaFramework::is_assumption(const std::string& atom) const {
  return has_atom(atom) && impl->atoms[impl->slot(atom)].assumption;
}

bool AbaFramework::has_rule(const std::string& head, const std::vector<std::string>& body) const {
  // Unknown names are answered with false here, because rule_of would throw for them.
  if (!has_atom(head)) return false;
  for (const std::string& b : body)
    if (!has_atom(b)) return false;
  return impl->rule_set.count(impl->rule_of(head, body)) != 0;
}

std::optional<std::string> AbaFramework::contrary(const std::string& assumption) const {
  // An atom that is no assumption throws, while an assumption without a contrary gives nullopt.
  const int c = impl->atoms[impl->assumption_slot(assumption)].contrary;
  if (c < 0) return std::nullopt;
  return impl->atoms[c].name;
}

std::vector<std::string> AbaFramework::atoms() const {
  std::vector<std::string> out;
  for (const Impl::Atom& a : impl->atoms)
    if (a.alive) out.push_back(a.name);
  return out;
}

std::vector<std::string> AbaFramework::assumptions() const {
  std::vector<std::string> out;
  for (const Impl::Atom& a : impl->atoms)
    if (a.alive && a.assumption) out.push_back(a.name);
  return out;
}

std::vector<AbaFramework::Rule> AbaFramework::rules() const {
  std::vector<Rule> out;
  for (const Impl::RuleRec& r : impl->rules) {
    Rule rule{impl->atoms[r.head].name, {}};
    for (int b : r.body) rule.body.push_back(impl->atoms[b].name);
    out.push_back(std::move(rule));
  }
  return out;
}

std::optional<Extension> AbaFramework::some_extension(Sem sem) {
  const Answer a = impl->solver(sem).extensions(1);
  if (a.extensions.empty()) return std::nullopt;
  return impl->named(a.extensions.front());
}

std::vector<Extension> AbaFramework::extensions(Sem sem, int max_count) {
  if (max_count < 0) throw Error("max_count must not be negative");
  Answer a = impl->solver(sem).extensions(max_count);
  std::vector<Extension> out;
  for (const extension_t& e : a.extensions) out.push_back(impl->named(e));
  return out;
}

Verdict AbaFramework::credulous(const std::string& atom, Sem sem) {
  return impl->ask({atom}, sem, false);
}

Verdict AbaFramework::credulous(const std::vector<std::string>& atoms, Sem sem) {
  return impl->ask(atoms, sem, false);
}

Verdict AbaFramework::sceptical(const std::string& atom, Sem sem) {
  return impl->ask({atom}, sem, true);
}

Verdict AbaFramework::sceptical(const std::vector<std::string>& atoms, Sem sem) {
  return impl->ask(atoms, sem, true);
}

std::vector<std::pair<std::string, bool>> AbaFramework::accepted(Sem sem, Acceptance mode) {
  const bool sceptical = mode == Acceptance::SCEPTICAL;
  AbaSolver& s = impl->solver(sem);
  // Read after the solver() call above, which makes sure that the model exists.
  const ABAF& f = *impl->model;
  const int n = f.atom_cnt();
  // Each witness settles every atom it derives (credulous yes) or fails to
  // derive (sceptical no), so most atoms need no question of their own.
  std::vector<signed char> known(n, -1);
  AbaDerivation derivation(f);
  std::vector<char> in(n), th;
  for (atom_t q = 0; q < n; ++q) {
    if (known[q] >= 0) continue;
    const Answer a = s.acceptance(q, sceptical);
    known[q] = a.yes;
    // Without a witness only q itself is settled.
    if (!a.witness) continue;
    std::fill(in.begin(), in.end(), 0);
    for (atom_t x : *a.witness) in[x] = 1;
    derivation.derive(in, th);
    // Credulously, a derived p becomes 1, as this extension is proof enough. Sceptically, a p that
    // is not derived becomes 0, as this extension is the counterexample. The other atoms stay at
    // -1 and are asked in their turn.
    for (atom_t p = 0; p < n; ++p)
      if (known[p] < 0 && (th[p] != 0) != sceptical) known[p] = !sceptical;
  }
  std::vector<std::pair<std::string, bool>> out;
  for (atom_t q = 0; q < n; ++q) out.emplace_back(impl->atoms[impl->slot_of_id[q]].name, known[q] == 1);
  return out;
}

}  // namespace tarvind
