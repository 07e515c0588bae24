#include "check/certificate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <new>
#include <optional>
#include <unordered_map>

#include "check/aba_semantics.h"
#include "check/cnf.h"
#include "check/drat.h"
#include "check/read.h"
#include "check/semantics.h"

namespace tarvind {

std::vector<std::string> argument_names(const AAF& aaf) {
  std::vector<std::string> names;
  names.reserve(aaf.arg_count());
  for (arg_t a = 0; a < aaf.arg_count(); ++a) names.emplace_back(aaf.name(a));
  return names;
}

namespace {

// A file of the certificate. Never read through a symbolic link: a
// certificate's files are its own, and a link could read anything. A
// failed read throws ReadError (through read_whole), so that it is never
// judged.
enum class Read { OK, MISSING, NOT_A_FILE };

Read look(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return Read::MISSING;
    throw ReadError("could not read " + path + ": " + std::strerror(errno));
  }
  return S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode) ? Read::NOT_A_FILE : Read::OK;
}

Read slurp(const std::string& path, std::string& text) {
  const Read r = look(path);
  if (r != Read::OK) return r;
  return read_whole(path, text) ? Read::OK : Read::MISSING;
}

// The reason a read failed, after the file's name.
std::string unread(Read r) {
  switch (r) {
    case Read::MISSING: return " is missing";
    case Read::NOT_A_FILE: return " is a symbolic link or not a regular file";
    case Read::OK: break;
  }
  return "";
}

// An index entry names a file in the certificate's folder, never a path.
bool plain_file_name(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t i = 0;
  for (;;) {
    const size_t j = text.find(sep, i);
    parts.push_back(text.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) return parts;
    i = j + 1;
  }
}

// What the answer file says.
struct Said {
  bool yes = false;
  std::vector<extension_t> extensions;  // EE and SE
  std::optional<extension_t> witness;   // a DC YES or DS NO of the 2023 style
};

class Check {
 public:
  Check(const AAF& aaf, const AttackRelation& relation, const CheckRequest& request)
      : ar(relation), req(request), names(argument_names(aaf)) {
    for (size_t i = 0; i < names.size(); ++i) ids.emplace(names[i], static_cast<int>(i));
  }
  // On ABA input: sets of assumptions, atoms named by their numbers.
  Check(const AbaModel& model, const CheckRequest& request)
      : ar(no_relation()), req(request), names(atom_names(model.fw.atom_cnt())), aba(&model) {
    for (size_t i = 0; i < names.size(); ++i) ids.emplace(names[i], static_cast<int>(i));
  }

  CheckResult run() {
    std::string text, index;
    for (const auto& [file, into] : {std::pair<const char*, std::string*>{"answer", &text}, {"index.txt", &index}})
      if (const Read r = slurp(path(file), *into); r != Read::OK)
        return {CheckResult::Kind::UNREADABLE, "could not read " + path(file) + ": the file" + unread(r)};
    std::vector<std::string> lines = split(index, '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (const std::string& line : lines) {
      const std::string first = line.substr(0, line.find('\t'));
      if (!plain_file_name(first))
        return {CheckResult::Kind::REJECTED, "index.txt: \"" + first + "\" is no file name in the certificate's folder"};
      if (first.rfind("witness_", 0) == 0) witness_files.push_back(first);
    }
    Said said;
    if (!(req.iccma23 ? read_iccma23(text, said) : read_bracketed(text, said)) || !verify(said))
      return {CheckResult::Kind::REJECTED, failure};
    return {};
  }

 private:
  std::string path(const std::string& file) const { return (std::filesystem::path(req.dir) / file).string(); }

  bool reject(const std::string& why) {
    failure = why;
    return false;
  }

  bool set_of(const std::vector<std::string>& words, extension_t& s) {
    s.clear();
    for (const std::string& w : words) {
      const auto it = ids.find(w);
      if (it == ids.end()) return reject("answer: no argument is named \"" + w + "\"");
      if (aba && !aba->fw.is_assumption(it->second)) return reject("answer: " + w + " is no assumption");
      s.push_back(it->second);
    }
    std::sort(s.begin(), s.end());
    if (std::adjacent_find(s.begin(), s.end()) != s.end()) return reject("answer: an extension names an argument twice");
    return true;
  }

  bool read_bracketed(std::string text, Said& said) {
    const Problem p = req.task.problem;
    if (text.empty() || text.back() != '\n') return reject("answer: no line end");
    text.pop_back();
    if (p == Problem::DC || p == Problem::DS) {
      if (text != "YES" && text != "NO") return reject("answer: neither YES nor NO");
      said.yes = text == "YES";
      return true;
    }
    if (p == Problem::SE && text == "NO") return true;
    // "[a,b]" for SE, "[[a,b],[c]]" for EE.
    std::vector<std::vector<std::string>> sets;
    if (!bracketed_sets(text, p == Problem::EE, sets)) return false;
    for (const auto& words : sets) {
      extension_t e;
      if (!set_of(words, e)) return false;
      said.extensions.push_back(e);
    }
    return true;
  }

  // The sets of a bracketed answer, read with the framework's names: a
  // name may hold ',', '[' or ']' (TGF names do), so the text is split
  // where a reading into known names goes on, and an answer with two
  // readings is refused. `list`: "[S,S,...]" (EE), else one set "S".
  // Counts readings from each position backwards, at most 2.
  bool bracketed_sets(const std::string& t, bool list, std::vector<std::vector<std::string>>& sets) {
    if (std::none_of(names.begin(), names.end(), [](const std::string& n) { return n.find_first_of(",[]") != std::string::npos; }))
      return plain_sets(t, list, sets);
    const size_t len = t.size();
    size_t longest = 0;
    for (const std::string& n : names) longest = std::max(longest, n.size());
    // A: a name starts here; B: a name ended here; S: a set starts here;
    // C: a set ended here.
    std::vector<unsigned char> A(len + 3, 0), B(len + 3, 0), S(len + 3, 0), C(len + 3, 0);
    const auto add = [](unsigned char& to, unsigned char v) { to = static_cast<unsigned char>(std::min(2, to + v)); };
    const auto at = [&](size_t i) { return i < len ? t[i] : '\0'; };
    const auto name_ends = [&](size_t i, size_t j) {  // t[i, j) a name, then ',' or ']'
      return (at(j) == ',' || at(j) == ']') && ids.count(t.substr(i, j - i)) > 0;
    };
    for (size_t i = len + 1; i-- > 0;) {
      if (at(i) == ',') add(B[i], A[i + 1]);
      if (at(i) == ']') add(B[i], C[i + 1]);
      for (size_t j = i + 1; j <= std::min(len, i + longest); ++j)
        if (B[j] && name_ends(i, j)) add(A[i], B[j]);
      if (list) {
        if (at(i) == ',') add(C[i], S[i + 1]);
        if (at(i) == ']' && i + 1 == len) add(C[i], 1);
      } else if (i == len) {
        add(C[i], 1);
      }
      if (at(i) == '[') {
        if (at(i + 1) == ']') add(S[i], C[i + 2]);
        add(S[i], A[i + 1]);
      }
    }
    const bool empty_list = list && t == "[]";
    const int readings = empty_list ? 1 : list ? (at(0) == '[' ? S[1] : 0) : S[0];
    if (readings == 0) return reject("answer: not a list of extensions of the framework's arguments");
    if (readings > 1) return reject("answer: its names can be read in more than one way");
    if (empty_list) return true;
    // The one reading, walked forwards.
    size_t i = list ? 1 : 0;
    for (;;) {  // at a set's '['
      sets.emplace_back();
      ++i;
      if (at(i) == ']' && C[i + 1]) {
        ++i;
      } else {
        for (;;) {  // at a name
          size_t j = i + 1;
          while (!(B[j] && name_ends(i, j))) ++j;
          sets.back().push_back(t.substr(i, j - i));
          i = j + 1;
          if (at(j) == ']') break;
        }
      }
      if (!list || at(i) == ']') return true;
      ++i;  // the ',' between sets
    }
  }

  // The same where no name holds ',', '[' or ']': split at them.
  bool plain_sets(const std::string& t, bool list, std::vector<std::vector<std::string>>& sets) {
    std::string body = t;
    if (list) {
      if (body.size() < 2 || body.front() != '[' || body.back() != ']') return reject("answer: not a list of extensions");
      body = body.substr(1, body.size() - 2);
    }
    size_t i = 0;
    while (i < body.size()) {
      const size_t close = body.find(']', i);
      if (body[i] != '[' || close == std::string::npos) return reject("answer: not a list of extensions");
      const std::string inner = body.substr(i + 1, close - i - 1);
      sets.push_back(inner.empty() ? std::vector<std::string>() : split(inner, ','));
      i = close + 1;
      if (i < body.size() && body[i++] != ',') return reject("answer: not a list of extensions");
      if (i == body.size() && body.back() == ',') return reject("answer: not a list of extensions");
    }
    if (!list && sets.size() != 1) return reject("answer: not one extension");
    return true;
  }

  bool w_line(const std::string& line, extension_t& s) {
    if (line != "w" && line.rfind("w ", 0) != 0) return reject("answer: \"" + line + "\" is no w line");
    std::vector<std::string> words;
    for (const std::string& w : split(line.substr(1), ' '))
      if (!w.empty()) words.push_back(w);
    return set_of(words, s);
  }

  bool read_iccma23(std::string text, Said& said) {
    if (text.empty() || text.back() != '\n') return reject("answer: no line end");
    text.pop_back();
    const std::vector<std::string> lines = split(text, '\n');
    const Problem p = req.task.problem;
    if (p == Problem::DC || p == Problem::DS) {
      if (lines[0] != "YES" && lines[0] != "NO") return reject("answer: neither YES nor NO");
      said.yes = lines[0] == "YES";
      const bool shown = said.yes == (p == Problem::DC);
      if (lines.size() != (shown ? 2u : 1u)) return reject("answer: the lines after " + lines[0]);
      if (shown) {
        extension_t s;
        if (!w_line(lines[1], s)) return false;
        said.witness = s;
      }
      return true;
    }
    if (lines.size() == 1 && lines[0] == "NO") return true;
    for (const std::string& line : lines) {
      extension_t s;
      if (!w_line(line, s)) return false;
      said.extensions.push_back(s);
    }
    if (p == Problem::SE && said.extensions.size() != 1) return reject("answer: not one extension");
    return true;
  }

  std::string set_text(const extension_t& s) const {
    std::string out = "[";
    for (size_t i = 0; i < s.size(); ++i) out += (i ? "," : "") + names[s[i]];
    return out + "]";
  }

  // `member`: a+1 the set must hold a, -(a+1) it must lack a, 0 neither.
  bool witness(const extension_t& e, Base base, int member) {
    const std::string label = "witness " + std::to_string(++witnesses) + " " + set_text(e);
    const std::string why = aba ? aba->violation(base, e) : violation(ar, base, e, names);
    if (!why.empty()) {
      const char* what = base == Base::STABLE ? "stable" : base == Base::COMPLETE ? "complete" : "admissible";
      return reject(label + ": not " + what + ": " + why);
    }
    const bool holds = member != 0 && has(e, std::abs(member) - 1);
    if (member > 0 && !holds) return reject(label + ":" + lacks_word() + names[member - 1]);
    if (member < 0 && holds) return reject(label + ":" + holds_word() + names[-member - 1]);
    return true;
  }

  bool obligation(const std::string& name, const Formula& f) {
    std::string cnf;
    if (const Read r = slurp(path(name + ".cnf"), cnf); r != Read::OK)
      return reject("obligation " + name + ": " + name + ".cnf" + unread(r));
    if (cnf != to_dimacs(f)) return reject("obligation " + name + ": " + name + ".cnf is not the CNF of its claim");
    const std::string proof = path(name + ".drat");
    if (const Read r = look(proof); r != Read::OK) return reject("obligation " + name + ": " + name + ".drat" + unread(r));
    const std::optional<DratVerdict> v = check_drat_file(f.vars, f.lits, proof);
    if (!v) return reject("obligation " + name + ": " + name + ".drat is missing");
    if (!v->ok) return reject("obligation " + name + ": " + name + ".drat: " + v->why);
    return true;
  }

  // One clause per set: the set of the formula holds an argument (an
  // assumption) it attacks.
  void attacked_by_each(Formula& f, const std::vector<extension_t>& sets) const {
    if (aba) {
      for (const extension_t& e : sets) {
        const std::vector<char> th = aba->theory(e);
        std::vector<int> clause;
        for (int a : aba->fw.assumptions())
          if (aba->fw.contrary(a) >= 0 && th[aba->fw.contrary(a)]) clause.push_back(a + 1);
        f.clause(clause);
      }
      return;
    }
    std::vector<char> hit(ar.arg_cnt, 0);
    std::vector<int> clause;
    for (const extension_t& e : sets) {
      for (int x : e)
        for (int b : ar.attacked_set(x)) hit[b] = 1;
      clause.clear();
      for (int b = 0; b < ar.arg_cnt; ++b)
        if (hit[b]) clause.push_back(b + 1), hit[b] = 0;
      f.clause(clause);
    }
  }

  // Whether the grounded extension G alone decides the answer about `a`:
  // G is in every complete extension, so a in G is credulous under AD, CO
  // and PR and sceptical under PR and ST; a attacked by G is in no
  // admissible set. A printed witness is checked all the same.
  bool grounded_decides(bool yes, int a) const {
    const Semantics s = req.task.semantics;
    const extension_t g = grounded(ar);
    const bool in = std::binary_search(g.begin(), g.end(), a);
    bool out = false;
    for (int x : g)
      for (int b : ar.attacked_set(x)) out = out || b == a;
    if (req.task.problem == Problem::DS)
      return yes ? in && (s == Semantics::PR || s == Semantics::ST) : out && !req.iccma23 && s == Semantics::PR;
    return yes ? in && !req.iccma23 && s != Semantics::ST : out;
  }

  // Whether the set holds a, or on ABA input derives it.
  bool has(const extension_t& e, int a) const {
    return aba ? aba->theory(e)[a] != 0 : std::binary_search(e.begin(), e.end(), a);
  }

  static const AttackRelation& no_relation() {
    static const AAF none;
    static const AttackRelation empty(none);
    return empty;
  }
  static std::vector<std::string> atom_names(int n) {
    std::vector<std::string> out;
    for (int p = 0; p < n; ++p) out.push_back(std::to_string(p + 1));
    return out;
  }

  // The base formula and the claims' clauses, on either kind of input.
  Formula formula(Base base) const { return aba ? aba->formula(base) : base_formula(ar, base); }
  void outside(Formula& f, const std::vector<extension_t>& es) const {
    if (aba) aba->outside_each(f, es);
    else outside_each(f, ar.arg_cnt, es);
  }
  void unlike(Formula& f, const std::vector<extension_t>& es) const {
    if (aba) aba->unlike_each(f, es);
    else unlike_each(f, ar.arg_cnt, es);
  }

  // The same on ABA input, where the answer prints every witness: what
  // Th(G) holds is derived by every complete extension (DS-PR, DS-ST YES),
  // and an assumption whose contrary Th(G) holds is in no admissible set
  // (DC NO).
  bool aba_grounded_decides(bool yes, int q) const {
    const Semantics s = req.task.semantics;
    const bool ds = req.task.problem == Problem::DS;
    const ABAF& f = aba->fw;
    if (ds ? !(yes && (s == Semantics::PR || s == Semantics::ST)) : yes || !f.is_assumption(q) || f.contrary(q) < 0)
      return false;
    const std::vector<char> th = aba->theory(aba->grounded());
    return ds ? th[q] != 0 : th[f.contrary(q)] != 0;
  }

  bool maximal(const extension_t& e) {
    Formula f = formula(Base::ADMISSIBLE);
    if (aba) aba->strictly_above(f, e);
    else strictly_above(f, ar.arg_cnt, e);
    return obligation("maximal_" + std::to_string(witnesses), f);
  }

  // The witness the answer prints, else the certificate's witness_1.txt.
  bool the_witness(const Said& said, extension_t& e) {
    if (said.witness) {
      e = *said.witness;
      return true;
    }
    std::vector<extension_t> files;
    if (!read_witness_files(files)) return false;
    if (files.size() != 1) return reject("certificate: not one witness file");
    e = files[0];
    return true;
  }

  bool read_witness_files(std::vector<extension_t>& sets) {
    for (const std::string& file : witness_files) {
      std::string text;
      if (const Read r = slurp(path(file), text); r != Read::OK) return reject("certificate: " + file + unread(r));
      std::vector<std::string> words;
      for (const std::string& w : split(text, '\n'))
        if (!w.empty()) words.push_back(w);
      extension_t s;
      if (!set_of(words, s)) return false;
      sets.push_back(s);
    }
    return true;
  }

  // No set strictly inside another: for each, the sets holding all of its
  // members, by intersecting the lists of sets per member (the shortest
  // first, until only itself is left).
  bool incomparable(const std::vector<extension_t>& sets) {
    const int k = static_cast<int>(sets.size());
    std::vector<std::vector<int>> holding(names.size());
    for (int i = 0; i < k; ++i)
      for (int x : sets[i]) holding[x].push_back(i);
    std::vector<int> cand, next;
    for (int i = 0; i < k; ++i) {
      const extension_t& e = sets[i];
      if (e.empty()) {
        if (k > 1) return reject("answer: " + set_text(e) + " is a subset of another extension");
        continue;
      }
      const int first = *std::min_element(e.begin(), e.end(), [&](int x, int y) { return holding[x].size() < holding[y].size(); });
      cand = holding[first];
      for (size_t m = 0; m < e.size() && cand.size() > 1; ++m) {
        next.clear();
        std::set_intersection(cand.begin(), cand.end(), holding[e[m]].begin(), holding[e[m]].end(), std::back_inserter(next));
        cand.swap(next);
      }
      for (int j : cand)
        if (j != i) return reject("answer: " + set_text(e) + " is a subset of " + set_text(sets[j]));
    }
    return true;
  }

  bool distinct(std::vector<extension_t> sets) {
    std::sort(sets.begin(), sets.end());
    if (std::adjacent_find(sets.begin(), sets.end()) != sets.end()) return reject("answer: an extension is listed twice");
    return true;
  }

  // On ABA input the sets are of assumptions and the query an atom, in
  // a set when the set derives it.
  bool verify(const Said& said) {
    const Problem p = req.task.problem;
    const Semantics sem = req.task.semantics;
    const int a = req.query;
    if (sem == Semantics::GR || (sem == Semantics::CO && (p == Problem::SE || p == Problem::DS))) {
      const extension_t g = aba ? aba->grounded() : grounded(ar);
      if (p == Problem::DC || p == Problem::DS) {
        const bool in = has(g, a);
        if (said.yes != in)
          return reject("answer: the grounded extension " + set_text(g) + (in ? holds_word() : lacks_word()) + names[a]);
        if (said.witness && sem == Semantics::GR && *said.witness != g)
          return reject("answer: the witness is not the grounded extension " + set_text(g));
        // DS-CO NO: any complete extension without a shows it.
        return !said.witness || sem == Semantics::GR || witness(*said.witness, Base::COMPLETE, -(a + 1));
      }
      if (sem == Semantics::CO)
        return said.extensions.empty() ? reject("answer: NO, but the grounded extension is complete")
                                       : witness(said.extensions.front(), Base::COMPLETE, 0);
      if (said.extensions.size() != 1 || said.extensions[0] != g)
        return reject("answer: not the grounded extension " + set_text(g));
      return true;
    }
    const Base base = sem == Semantics::ST ? Base::STABLE : sem == Semantics::CO ? Base::COMPLETE : Base::ADMISSIBLE;
    Formula f = formula(base);
    switch (p) {
      case Problem::EE:
        if (!distinct(said.extensions)) return false;
        for (const extension_t& e : said.extensions)
          if (!witness(e, base, 0)) return false;
        if (sem == Semantics::PR) {
          // Every admissible set within a listed one (covered), none listed
          // within another: then an admissible S above a listed E would lie
          // in a listed E' above E, so each listed one is preferred, and
          // each preferred one, within a listed one, is listed.
          if (!incomparable(said.extensions)) return false;
          outside(f, said.extensions);
          return obligation("covered", f);
        }
        unlike(f, said.extensions);
        return obligation("no_other", f);
      case Problem::SE:
        if (said.extensions.empty()) {
          if (sem != Semantics::ST) return reject("answer: NO, but every framework has one");
          return obligation("no_stable", f);
        }
        return witness(said.extensions[0], base, 0) && (sem != Semantics::PR || maximal(said.extensions[0]));
      case Problem::DC:
      case Problem::DS: {
        const bool dc = p == Problem::DC;
        if (aba ? aba_grounded_decides(said.yes, a) : grounded_decides(said.yes, a)) return true;
        if (said.yes == dc) {
          extension_t e;
          return the_witness(said, e) && witness(e, base, dc ? a + 1 : -(a + 1)) &&
                 (sem != Semantics::PR || (dc && !req.iccma23) || maximal(e));
        }
        if (dc) {
          with_member(f, a);
          return obligation("no_with_arg", f);
        }
        without_member(f, a);
        if (sem != Semantics::PR) return obligation("no_without_arg", f);
        std::vector<extension_t> sets;
        if (!read_witness_files(sets)) return false;
        for (const extension_t& e : sets)
          if (!witness(e, Base::ADMISSIBLE, a + 1)) return false;
        // Witnesses S_i, admissible with a, and no admissible set without
        // a that holds nothing S_i attacks, for every i: a preferred P
        // without a would hold nothing some S_i attacks, and attack nothing
        // of S_i (S_i defends itself), so P with S_i would be an admissible
        // set strictly above P. On ABA input "with" is "deriving" and the
        // attacks are on assumptions; the argument holds there too, as two
        // admissible sets that attack nothing of each other are
        // conflict-free together (an attack of the union on a member of
        // one would need a counter-attack of that one on the other).
        attacked_by_each(f, sets);
        return obligation("attacked_without_arg", f);
      }
    }
    return true;
  }

  const char* holds_word() const { return aba ? " derives " : " holds "; }
  const char* lacks_word() const { return aba ? " does not derive " : " lacks "; }

  const AttackRelation& ar;
  const CheckRequest& req;
  const std::vector<std::string> names;
  std::unordered_map<std::string, int> ids;  // first argument of each name
  const AbaModel* aba = nullptr;
  std::vector<std::string> witness_files;
  int witnesses = 0;
  std::string failure;
};

}  // namespace

CheckResult check_aba_certificate(const ABAF& aba, const CheckRequest& req) {
  try {
    const AbaModel model(aba);
    return Check(model, req).run();
  } catch (const std::bad_alloc&) {
    return {CheckResult::Kind::UNREADABLE, "out of memory"};
  }
}

CheckResult check_certificate(const AAF& aaf, const AttackRelation& ar, const CheckRequest& req) {
  try {
    return Check(aaf, ar, req).run();
  } catch (const std::bad_alloc&) {
    return {CheckResult::Kind::UNREADABLE, "out of memory"};
  }
}

}  // namespace tarvind
