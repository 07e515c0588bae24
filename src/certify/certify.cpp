#include "certify/certify.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "certify/aba_cnf.h"
#include "certify/cnf.h"
#include "certify/folder.h"
#include "core/aba_grounded.h"
#include "core/grounded.h"
#include "model/stop.h"

#ifdef TARVIND_CERTIFY
#include <cadical.hpp>
#endif

namespace tarvind {

std::optional<std::string> certify_refusal(Engine engine, Semantics semantics) {
#ifndef TARVIND_CERTIFY
  (void)engine;
  (void)semantics;
  return std::string("--certify needs CaDiCaL's proofs; this build links another IPASIR library");
#else
  if (engine == Engine::SAT && (semantics == Semantics::AD || semantics == Semantics::CO ||
                                semantics == Semantics::PR || semantics == Semantics::ST ||
                                semantics == Semantics::GR))
    return std::nullopt;
  return std::string("--certify serves EE, SE, DC and DS under AD, CO, PR, ST and GR with --engine sat");
#endif
}

#ifndef TARVIND_CERTIFY

std::optional<std::string> certify(const Task&, bool, const AAF&, const AttackRelation&, arg_t,
                                   const Answer&, const std::string&, CertificateFolder&) {
  return std::string("--certify needs CaDiCaL's proofs; this build links another IPASIR library");
}

std::optional<std::string> certify_aba(const Task&, const ABAF&, atom_t, const Answer&, const std::string&,
                                       CertificateFolder&) {
  return std::string("--certify needs CaDiCaL's proofs; this build links another IPASIR library");
}

#else

namespace {

// Names are read here only, so a change of how the model keeps them stays
// in these two helpers.
std::string arg_name(const AAF& aaf, arg_t a) { return std::string(aaf.name(a)); }

std::string set_text(const AAF& aaf, const extension_t& e) {
  std::string out;
  aaf.print(e, out);
  return out;
}

const char* base_name(Base base) {
  switch (base) {
    case Base::STABLE: return "stable";
    case Base::ADMISSIBLE: return "admissible";
    case Base::COMPLETE: return "complete";
    case Base::CONFLICT_FREE: break;  // no claim rests on it
  }
  return "";
}

void add_clauses(CaDiCaL::Solver& s, const Cnf& cnf) {
  for (int l : cnf.lits) s.add(l);
}

extension_t model_of(CaDiCaL::Solver& s, int n) {
  extension_t e;
  for (int a = 0; a < n; ++a)
    if (s.val(a + 1) > 0) e.push_back(a);
  return e;
}

class Certifier {
 public:
  Certifier(const AAF& framework, const AttackRelation& relation, CertificateFolder& into)
      : aaf(framework), ar(relation), folder(into) {}
  // On ABA input: sets of assumptions, atoms named by their numbers.
  Certifier(const ABAF& framework, CertificateFolder& into) : aaf(no_aaf()), ar(no_ar()), folder(into), aba(&framework) {}

  std::string name(arg_t a) const { return aba ? std::to_string(a + 1) : arg_name(aaf, a); }
  std::string text(const extension_t& e) const {
    if (!aba) return set_text(aaf, e);
    std::string out = "[";
    for (size_t i = 0; i < e.size(); ++i) out += (i ? "," : "") + name(e[i]);
    return out + "]";
  }

  // The witness's own lines; `file`: it is not in the answer, so it goes
  // to witness_N.txt.
  bool witness(const extension_t& e, Base base, int extra, bool file) {
    const std::string file_name = (file ? "witness_" : "extension_") + std::to_string(++witnesses);
    std::string claim = std::string(base == Base::ADMISSIBLE ? "admissible set" : base_name(base)) +
                        (base == Base::ADMISSIBLE ? "" : " extension");
    if (extra > 0) claim += (aba ? " deriving " : " containing ") + name(extra - 1);
    if (extra < 0) claim += (aba ? " not deriving " : " without ") + name(-extra - 1);
    bool holds;
    if (aba) {
      holds = aba_violation(*aba, base, e).empty() &&
              (extra == 0 || aba_derives(*aba, e, std::abs(extra) - 1) == (extra > 0));
    } else {
      Cnf cnf = base_cnf(ar, base);
      if (extra > 0) add_contains(cnf, extra - 1);
      if (extra < 0) add_lacks(cnf, -extra - 1);
      holds = satisfied_by(cnf, ar, e);
    }
    if (!holds) return failed("the answer's " + text(e) + " is no " + claim);
    if (file) {
      std::string lines;
      for (arg_t a : e) lines += name(a) + '\n';
      if (!write(file_name + ".txt", lines)) return false;
    }
    last = file ? file_name + ".txt" : file_name;
    index += last + '\t' + claim + ": " + text(e) + '\n';
    return true;
  }

  void note(const std::string& name, const std::string& claim) {
    index += name + '\t' + claim + '\n';
  }

  // NAME.cnf and its DRAT proof NAME.drat; the claim must be unsatisfiable.
  bool obligation(const std::string& name, const std::string& claim, const Cnf& cnf) {
    if (!write(name + ".cnf", dimacs(cnf))) return false;
    const std::unique_ptr<CertificateFolder::Stream> proof = folder.create(name + ".drat", fault);
    if (!proof) return false;
    CaDiCaL::Solver s;
    s.set("quiet", 1);
    s.set("binary", 0);
    if (!s.trace_proof(proof->file(), (name + ".drat").c_str())) return failed("could not start the proof " + name + ".drat");
    add_clauses(s, cnf);
    const int result = s.solve();
    s.close_proof_trace();
    if (result == 10) return failed("obligation " + name + " is satisfiable: the answer is wrong (" + claim + ")");
    if (result != 20) return failed("obligation " + name + " was not decided");
    // A formula that holds the empty clause gets an empty proof; the
    // empty clause closes every proof, so that any checker accepts it.
    const std::string& tail = proof->last_bytes();
    if (tail != "0\n" && (tail.size() < 3 || tail.compare(tail.size() - 3, 3, "\n0\n") != 0))
      std::fputs("0\n", proof->file());
    if (const auto bad = proof->close()) {
      fault = *bad;
      return false;
    }
    note(name, claim + " (" + name + ".cnf, " + name + ".drat)");
    return true;
  }

  // Admissible sets S_i containing `a` such that every admissible set E
  // without `a` holds an argument some S_i attacks: a preferred E without
  // `a` would be compatible with one S_i (neither attacks the other, as
  // both defend themselves) and E with S_i admissible, so E not maximal.
  // Each round finds an E that no S_i attacks, then an admissible S with
  // `a` that attacks nothing of E (none: E grows into a preferred
  // extension without `a`, the answer is wrong), cut down to a small set
  // so that its clause rules out many E at once.
  bool compatible_sets(arg_t a, std::vector<extension_t>& sets) {
    const int n = ar.arg_cnt;
    const Cnf adm = base_cnf(ar, Base::ADMISSIBLE);
    CaDiCaL::Solver find, meet;
    for (CaDiCaL::Solver* s : {&find, &meet}) {
      s->set("quiet", 1);
      add_clauses(*s, adm);
    }
    find.add(-(a + 1));
    find.add(0);
    meet.add(a + 1);
    meet.add(0);
    std::vector<char> in(n, 0), hit(n, 0);
    for (;;) {
      stop_point();
      const int found = find.solve();
      if (found == 20) return true;
      if (found != 10) return failed("the compatible sets were not decided");
      const extension_t e = model_of(find, n);
      // No member of S attacks E.
      for (arg_t x : e)
        for (arg_t b : ar.attacker_set(x)) meet.assume(-(b + 1));
      const int met = meet.solve();
      if (met == 20)
        return failed("the admissible set " + set_text(aaf, e) + " without " + arg_name(aaf, a) +
                      " is attacked by every admissible set with it: the answer is wrong");
      if (met != 10) return failed("a compatible set was not decided");
      const extension_t s = model_of(meet, n);
      for (arg_t x : s) in[x] = 1;
      const extension_t t = defended_core(a, in, hit);
      for (arg_t x : s) in[x] = 0;
      for (arg_t x : t)
        for (arg_t b : ar.attacked_set(x)) hit[b] = 1;
      for (int b = 0; b < n; ++b)
        if (hit[b]) find.add(b + 1), hit[b] = 0;
      find.add(0);
      sets.push_back(t);
    }
  }

  // An admissible subset of the admissible set `in` holding `a`: from `a`,
  // each attacker not yet attacked gets one defender of `in`. `hit` is
  // scratch, all 0 on entry and on return.
  extension_t defended_core(arg_t a, const std::vector<char>& in, std::vector<char>& hit) {
    extension_t t{a};
    std::vector<char> taken(ar.arg_cnt, 0);
    taken[a] = 1;
    for (arg_t b : ar.attacked_set(a)) hit[b] = 1;
    for (size_t i = 0; i < t.size(); ++i)
      for (arg_t c : ar.attacker_set(t[i])) {
        if (hit[c]) continue;
        for (arg_t d : ar.attacker_set(c))
          if (in[d]) {
            if (!taken[d]) {
              taken[d] = 1;
              t.push_back(d);
            }
            for (arg_t b : ar.attacked_set(d)) hit[b] = 1;
            break;
          }
      }
    for (arg_t x : t)
      for (arg_t b : ar.attacked_set(x)) hit[b] = 0;
    std::sort(t.begin(), t.end());
    return t;
  }

  bool write(const std::string& file, const std::string& text) {
    if (const auto bad = folder.write(file, text)) {
      fault = *bad;
      return false;
    }
    return true;
  }

  bool failed(const std::string& why) {
    fault = "certificate: " + why;
    return false;
  }

  static const AAF& no_aaf() {
    static const AAF none;
    return none;
  }
  static const AttackRelation& no_ar() {
    static const AttackRelation none(no_aaf());
    return none;
  }

  // The same compatible sets on ABA input: admissible S_i deriving `q`
  // such that every admissible set not deriving q holds an assumption
  // each S_i attacks. Two admissible sets that attack nothing of each
  // other are conflict-free together (an attack by the union on one of
  // them would need a counter-attack, on the other), so admissible
  // together, as on abstract frameworks. Each round: E not deriving q and
  // attacked by no S_i, then S deriving q that attacks nothing of E (none:
  // E grows into a preferred extension not deriving q), cut down greedily.
  bool aba_compatible_sets(atom_t q, std::vector<extension_t>& sets) {
    const Cnf adm = aba_base_cnf(*aba, Base::ADMISSIBLE);
    const std::vector<atom_t> as = aba->assumptions();
    CaDiCaL::Solver find, meet;
    for (CaDiCaL::Solver* s : {&find, &meet}) {
      s->set("quiet", 1);
      add_clauses(*s, adm);
    }
    find.add(-(q + 1));
    find.add(0);
    meet.add(q + 1);
    meet.add(0);
    const auto members = [&](CaDiCaL::Solver& s) {
      extension_t e;
      for (atom_t a : as)
        if (s.val(a + 1) > 0) e.push_back(a);
      return e;
    };
    AbaDerivation derivation(*aba);
    std::vector<char> in(aba->atom_cnt(), 0), th;
    for (;;) {
      stop_point();
      const int found = find.solve();
      if (found == 20) return true;
      if (found != 10) return failed("the compatible sets were not decided");
      const extension_t e = members(find);
      for (atom_t a : e)
        if (aba->contrary(a) >= 0) meet.assume(-(aba->contrary(a) + 1));
      const int met = meet.solve();
      if (met == 20)
        return failed("the admissible set " + text(e) + " not deriving " + name(q) +
                      " is attacked by every admissible set deriving it: the answer is wrong");
      if (met != 10) return failed("a compatible set was not decided");
      extension_t t = members(meet);
      // Drop what the set can do without: each drop keeps it admissible
      // and deriving q, and a smaller set attacks less, ruling out more.
      for (size_t i = 0; i < t.size();) {
        extension_t fewer = t;
        fewer.erase(fewer.begin() + static_cast<long>(i));
        if (aba_violation(*aba, Base::ADMISSIBLE, fewer).empty() && aba_derives(*aba, fewer, q)) t = std::move(fewer);
        else ++i;
      }
      for (atom_t a : t) in[a] = 1;
      derivation.derive(in, th);
      for (atom_t a : t) in[a] = 0;
      for (atom_t a : as)
        if (aba->contrary(a) >= 0 && th[aba->contrary(a)]) find.add(a + 1);
      find.add(0);
      sets.push_back(std::move(t));
    }
  }

  const AAF& aaf;
  const AttackRelation& ar;
  CertificateFolder& folder;
  const ABAF* aba = nullptr;
  std::string index;
  std::string fault;
  int witnesses = 0;
  std::string last;  // the latest witness's name
};

Base base_of(Semantics s) {
  if (s == Semantics::ST) return Base::STABLE;
  if (s == Semantics::CO) return Base::COMPLETE;
  return Base::ADMISSIBLE;
}

// Whether the query's grounded label `label` decides the answer without
// a SAT call: the grounded extension is complete and in every complete
// extension, so IN is credulous under AD, CO and PR and sceptical under PR
// and ST, and OUT (attacked by it) is in no admissible set. A
// printed witness (the 2023 style) must still be checked as one.
bool grounded_decides(const Task& task, bool iccma23, bool yes, label_t label) {
  const Semantics s = task.semantics;
  const bool in = label == labels::IN, out = label == labels::OUT;
  if (task.problem == Problem::DS)
    return yes ? in && (s == Semantics::PR || s == Semantics::ST) : out && !iccma23 && s == Semantics::PR;
  return yes ? in && !iccma23 && s != Semantics::ST : out;
}

// Everything but the answer and the index file.
bool certify_answer(Certifier& c, const Task& task, bool iccma23, arg_t query, const Answer& answer) {
  const AttackRelation& ar = c.ar;
  const int n = ar.arg_cnt;
  const Semantics sem = task.semantics;
  const Base base = base_of(sem);
  const std::string what = sem == Semantics::PR ? "admissible set" : std::string(base_name(base)) + " set";
  if (sem == Semantics::GR || (sem == Semantics::CO && task.problem != Problem::EE &&
                               task.problem != Problem::DC)) {
    // The grounded extension answers these; the checker computes it.
    if (answer.witness && iccma23 && !c.witness(*answer.witness, Base::COMPLETE, 0, false))
      return false;
    for (const extension_t& e : answer.extensions)
      if (!c.witness(e, Base::COMPLETE, 0, false)) return false;
    c.note("grounded", "the grounded extension decides the answer; the checker computes it");
    return true;
  }
  const std::string a_name = query >= 0 ? arg_name(c.aaf, query) : std::string();
  // A preferred witness is admissible and no admissible set strictly
  // contains it.
  const auto maximal = [&](const extension_t& e) {
    Cnf cnf = base_cnf(ar, Base::ADMISSIBLE);
    add_strict_superset(cnf, n, e);
    return c.obligation("maximal_" + std::to_string(c.witnesses),
                        "no admissible set strictly contains " + c.last, cnf);
  };
  switch (task.problem) {
    case Problem::EE: {
      for (const extension_t& e : answer.extensions)
        if (!c.witness(e, base, 0, false)) return false;
      Cnf cnf = base_cnf(ar, base);
      // Each extension is maximal by `covered` and the checker's own test
      // that none is a subset of another: no obligation each.
      if (sem == Semantics::PR) {
        add_not_subset_of_any(cnf, n, answer.extensions);
        return c.obligation("covered", "every admissible set is a subset of an extension of the answer", cnf);
      }
      add_differs_from_each(cnf, n, answer.extensions);
      return c.obligation("no_other", "no " + what + " differs from each extension of the answer", cnf);
    }
    case Problem::SE: {
      if (!answer.extensions.empty())
        return c.witness(answer.extensions.front(), base, 0, false) &&
               (sem != Semantics::PR || maximal(answer.extensions.front()));
      return c.obligation("no_stable", "no stable set", base_cnf(ar, base));
    }
    case Problem::DC:
    case Problem::DS: {
      const bool dc = task.problem == Problem::DC;
      if (grounded_decides(task, iccma23, answer.yes, grounded_labelling(ar)[query])) {
        c.note("grounded", "the grounded extension decides the answer; the checker computes it");
        return true;
      }
      if (answer.yes == dc) {
        // The witness: DC YES holds the query, DS NO lacks it.
        if (!answer.witness) return c.failed("the engine kept no witness");
        // Some preferred extension contains an admissible set: a DC-PR
        // witness that the answer does not print needs no maximality.
        return c.witness(*answer.witness, base, dc ? query + 1 : -(query + 1), !iccma23) &&
               (sem != Semantics::PR || (dc && !iccma23) || maximal(*answer.witness));
      }
      Cnf cnf = base_cnf(ar, base);
      if (dc) {
        add_contains(cnf, query);
        return c.obligation("no_with_arg", "no " + what + " contains " + a_name, cnf);
      }
      if (sem != Semantics::PR) {
        add_lacks(cnf, query);
        return c.obligation("no_without_arg", "no " + what + " lacks " + a_name, cnf);
      }
      std::vector<extension_t> sets;
      if (!c.compatible_sets(query, sets)) return false;
      for (const extension_t& e : sets)
        if (!c.witness(e, Base::ADMISSIBLE, query + 1, true)) return false;
      add_lacks(cnf, query);
      add_attacked_by_each(cnf, ar, sets);
      return c.obligation("attacked_without_arg",
                          "every admissible set without " + a_name + " holds, for each witness, an argument it attacks",
                          cnf);
    }
  }
  return true;
}

// Whether the grounded extension G decides an ABA answer that prints no
// witness: G is in every complete extension (preferred and stable ones
// too), so what Th(G) holds every one of them derives, and an assumption
// whose contrary Th(G) holds is in no admissible set.
bool aba_grounded_decides(const ABAF& f, const Task& task, bool yes, atom_t q) {
  const Semantics s = task.semantics;
  const bool ds = task.problem == Problem::DS;
  if (ds ? !(yes && (s == Semantics::PR || s == Semantics::ST)) : yes || !f.is_assumption(q) || f.contrary(q) < 0)
    return false;
  AbaDefence defence(f);
  const std::vector<char> g = defence.closure(std::vector<char>(f.atom_cnt(), 0));
  std::vector<char> th;
  defence.derivation.derive(g, th);
  return ds ? th[q] != 0 : th[f.contrary(q)] != 0;
}

// The same on ABA input, whose answers always print their witnesses.
bool certify_aba_answer(Certifier& c, const Task& task, atom_t query, const Answer& answer) {
  const ABAF& f = *c.aba;
  const Semantics sem = task.semantics;
  const Base base = base_of(sem);
  const std::string what = sem == Semantics::PR ? "admissible set" : std::string(base_name(base)) + " set";
  if (sem == Semantics::GR || (sem == Semantics::CO && task.problem != Problem::EE &&
                               task.problem != Problem::DC)) {
    if (answer.witness && !c.witness(*answer.witness, Base::COMPLETE, 0, false)) return false;
    for (const extension_t& e : answer.extensions)
      if (!c.witness(e, Base::COMPLETE, 0, false)) return false;
    c.note("grounded", "the grounded extension decides the answer; the checker computes it");
    return true;
  }
  const auto maximal = [&](const extension_t& e) {
    Cnf cnf = aba_base_cnf(f, Base::ADMISSIBLE);
    aba_add_strict_superset(cnf, f, e);
    return c.obligation("maximal_" + std::to_string(c.witnesses), "no admissible set strictly contains " + c.last, cnf);
  };
  Cnf cnf = aba_base_cnf(f, base);
  switch (task.problem) {
    case Problem::EE: {
      for (const extension_t& e : answer.extensions)
        if (!c.witness(e, base, 0, false)) return false;
      if (sem == Semantics::PR) {
        aba_add_not_subset_of_any(cnf, f, answer.extensions);
        return c.obligation("covered", "every admissible set is a subset of an extension of the answer", cnf);
      }
      aba_add_differs_from_each(cnf, f, answer.extensions);
      return c.obligation("no_other", "no " + what + " differs from each extension of the answer", cnf);
    }
    case Problem::SE:
      if (!answer.extensions.empty())
        return c.witness(answer.extensions.front(), base, 0, false) &&
               (sem != Semantics::PR || maximal(answer.extensions.front()));
      return c.obligation("no_stable", "no stable set", cnf);
    case Problem::DC:
    case Problem::DS: {
      const bool dc = task.problem == Problem::DC;
      const std::string q = c.name(query);
      if (aba_grounded_decides(f, task, answer.yes, query)) {
        c.note("grounded", "the grounded extension decides the answer; the checker computes it");
        return true;
      }
      if (answer.yes == dc) {
        if (!answer.witness) return c.failed("the engine kept no witness");
        return c.witness(*answer.witness, base, dc ? query + 1 : -(query + 1), false) &&
               (sem != Semantics::PR || maximal(*answer.witness));
      }
      if (dc) {
        add_contains(cnf, query);
        return c.obligation("no_with_arg", "no " + what + " derives " + q, cnf);
      }
      add_lacks(cnf, query);
      if (sem != Semantics::PR) return c.obligation("no_without_arg", "no " + what + " fails to derive " + q, cnf);
      std::vector<extension_t> sets;
      if (!c.aba_compatible_sets(query, sets)) return false;
      for (const extension_t& e : sets)
        if (!c.witness(e, Base::ADMISSIBLE, query + 1, true)) return false;
      aba_add_attacked_by_each(cnf, f, sets);
      return c.obligation("attacked_without_arg",
                          "every admissible set not deriving " + q + " holds, for each witness, an assumption it attacks",
                          cnf);
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> certify_aba(const Task& task, const ABAF& aba, atom_t query, const Answer& answer,
                                       const std::string& answer_text, CertificateFolder& folder) {
  Certifier c(aba, folder);
  c.index = "answer\t" + name_of(task) + (query >= 0 ? " of " + c.name(query) : "") + '\n';
  if (!c.write("answer", answer_text) || !certify_aba_answer(c, task, query, answer) ||
      !c.write("index.txt", c.index))
    return c.fault;
  return folder.commit();
}

std::optional<std::string> certify(const Task& task, bool iccma23, const AAF& aaf,
                                   const AttackRelation& ar, arg_t query, const Answer& answer,
                                   const std::string& answer_text, CertificateFolder& folder) {
  Certifier c(aaf, ar, folder);
  c.index = "answer\t" + name_of(task) + (query >= 0 ? " of " + arg_name(aaf, query) : "") + '\n';
  if (!c.write("answer", answer_text) || !certify_answer(c, task, iccma23, query, answer) ||
      !c.write("index.txt", c.index))
    return c.fault;
  return folder.commit();
}

#endif

}  // namespace tarvind
