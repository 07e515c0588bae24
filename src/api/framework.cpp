// The C++ face: names over the dynamic solver's slots. A name keeps its
// slot for the framework's life, so removing and adding it again reuses it.
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "io/i23.h"
#include "io/parser.h"
#include "model/AAF.h"
#include "dynamic/dynamic_solver.h"
#include "tarvind/tarvind.hpp"

namespace tarvind {

namespace {

struct SemRow {
  Sem sem;
  const char* code;
  Semantics internal;
};

constexpr SemRow SEMS[] = {
    {Sem::AD, "AD", Semantics::AD},   {Sem::CO, "CO", Semantics::CO},
    {Sem::PR, "PR", Semantics::PR},   {Sem::ST, "ST", Semantics::ST},
    {Sem::GR, "GR", Semantics::GR},   {Sem::SST, "SST", Semantics::SST},
    {Sem::STG, "STG", Semantics::STG}, {Sem::ID, "ID", Semantics::ID},
};

const SemRow& row(Sem s) {
  for (const SemRow& r : SEMS)
    if (r.sem == s) return r;
  throw Error("unknown semantics");
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

bool ends_with(const std::string& s, const char* tail) {
  const std::string t(tail);
  return s.size() > t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

FileFormat format_of_path(const std::string& path) {
  if (ends_with(path, ".apx")) return FileFormat::APX;
  if (ends_with(path, ".tgf")) return FileFormat::TGF;
  if (ends_with(path, ".af") || ends_with(path, ".i23")) return FileFormat::I23;
  throw Error("cannot tell the format of " + quoted(path) + " from its name");
}

}  // namespace

const char* code_of(Sem sem) { return row(sem).code; }

Sem sem_named(const std::string& code) {
  for (const SemRow& r : SEMS)
    if (code == r.code) return r.sem;
  throw Error("unknown semantics " + quoted(code) + " (use AD, CO, PR, ST, GR, SST, STG or ID)");
}

struct Framework::Impl {
  DynamicSolver solver;
  std::vector<std::string> names;  // by slot
  std::unordered_map<std::string, int> slot_of;

  int slot(const std::string& name) const {
    const auto it = slot_of.find(name);
    if (it == slot_of.end() || !solver.has_argument(it->second))
      throw Error("no argument " + quoted(name));
    return it->second;
  }
  int slot_or_new(const std::string& name) {
    const auto it = slot_of.find(name);
    if (it != slot_of.end()) return it->second;
    const int s = static_cast<int>(names.size());
    names.push_back(name);
    slot_of.emplace(name, s);
    return s;
  }
  Extension named(const DynamicSolver::Args& args) const {
    Extension e;
    e.reserve(args.size());
    for (int a : args) e.push_back(names[a]);
    return e;
  }
  DynamicSolver::Args slots(const std::vector<std::string>& args) const {
    DynamicSolver::Args out;
    for (const std::string& a : args) out.push_back(slot(a));
    return out;
  }
  Verdict verdict(const DynamicSolver::Result& r) const {
    Verdict v;
    v.yes = r.yes;
    if (r.witness) v.witness = named(*r.witness);
    return v;
  }
  void load(const AAF& aaf) {
    std::vector<int> slot_of_id(aaf.arg_count());
    for (int i = 0; i < aaf.arg_count(); ++i) {
      const std::string name(aaf.name(i));
      const int s = slot_or_new(name);
      if (!solver.has_argument(s)) solver.add_argument(s);
      slot_of_id[i] = s;
    }
    for (const Attack& t : aaf.atts) {
      const int from = slot_of_id[t.active], to = slot_of_id[t.passive];
      if (!solver.has_attack(from, to)) solver.add_attack(from, to);
    }
  }
};

Framework::Framework() : impl(std::make_unique<Impl>()) {}
Framework::~Framework() = default;
Framework::Framework(Framework&&) noexcept = default;
Framework& Framework::operator=(Framework&&) noexcept = default;

Framework Framework::from_text(const std::string& text, FileFormat format) {
  if (format == FileFormat::AUTO) throw Error("from_text needs a format");
  std::istringstream in(text);
  AAF aaf;
  if (format == FileFormat::I23) {
    if (const auto fault = parseI23(aaf, in)) throw Error(*fault);
  } else {
    const auto bad = format == FileFormat::APX ? parseAPX(aaf, in) : parseTGF(aaf, in);
    if (bad) throw Error("attack names an undeclared argument " + quoted(*bad));
  }
  Framework f;
  f.impl->load(aaf);
  return f;
}

Framework Framework::from_file(const std::string& path, FileFormat format) {
  if (format == FileFormat::AUTO) format = format_of_path(path);
  std::ifstream in(path, std::ios::in | std::ios::binary);
  if (!in) throw Error("could not open " + quoted(path));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw Error("could not read " + quoted(path));
  try {
    return from_text(text.str(), format);
  } catch (const Error& e) {
    throw Error(path + ": " + e.what());
  }
}

void Framework::add_argument(const std::string& name) {
  const auto it = impl->slot_of.find(name);
  if (it != impl->slot_of.end() && impl->solver.has_argument(it->second))
    throw Error("argument " + quoted(name) + " exists already");
  impl->solver.add_argument(impl->slot_or_new(name));
}

void Framework::add_argument(long long number) { add_argument(std::to_string(number)); }

void Framework::add_attack(const std::string& from, const std::string& to) {
  const int f = impl->slot(from), t = impl->slot(to);
  if (impl->solver.has_attack(f, t))
    throw Error("attack " + quoted(from) + " -> " + quoted(to) + " exists already");
  impl->solver.add_attack(f, t);
}

void Framework::add_attack(long long from, long long to) {
  add_attack(std::to_string(from), std::to_string(to));
}

void Framework::remove_argument(const std::string& name) {
  impl->solver.remove_argument(impl->slot(name));
}

void Framework::remove_attack(const std::string& from, const std::string& to) {
  const int f = impl->slot(from), t = impl->slot(to);
  if (!impl->solver.has_attack(f, t))
    throw Error("no attack " + quoted(from) + " -> " + quoted(to));
  impl->solver.remove_attack(f, t);
}

bool Framework::has_argument(const std::string& name) const {
  const auto it = impl->slot_of.find(name);
  return it != impl->slot_of.end() && impl->solver.has_argument(it->second);
}

bool Framework::has_attack(const std::string& from, const std::string& to) const {
  if (!has_argument(from) || !has_argument(to)) return false;
  return impl->solver.has_attack(impl->slot(from), impl->slot(to));
}

std::vector<std::string> Framework::arguments() const {
  return impl->named(impl->solver.arguments());
}

std::vector<std::pair<std::string, std::string>> Framework::attacks() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [f, t] : impl->solver.attacks()) out.emplace_back(impl->names[f], impl->names[t]);
  return out;
}

std::optional<Extension> Framework::some_extension(Sem sem) {
  const auto exts = impl->solver.extensions(row(sem).internal, 1);
  if (exts.empty()) return std::nullopt;
  return impl->named(exts.front());
}

std::vector<Extension> Framework::extensions(Sem sem, int max_count) {
  if (max_count < 0) throw Error("max_count must not be negative");
  std::vector<Extension> out;
  for (const auto& e : impl->solver.extensions(row(sem).internal, max_count))
    out.push_back(impl->named(e));
  return out;
}

Verdict Framework::credulous(const std::string& argument, Sem sem) {
  return credulous(std::vector<std::string>{argument}, sem);
}

Verdict Framework::credulous(const std::vector<std::string>& arguments, Sem sem) {
  return impl->verdict(impl->solver.credulous(row(sem).internal, impl->slots(arguments)));
}

Verdict Framework::sceptical(const std::string& argument, Sem sem) {
  return sceptical(std::vector<std::string>{argument}, sem);
}

Verdict Framework::sceptical(const std::vector<std::string>& arguments, Sem sem) {
  return impl->verdict(impl->solver.sceptical(row(sem).internal, impl->slots(arguments)));
}

std::vector<std::pair<std::string, bool>> Framework::accepted(Sem sem, Acceptance mode) {
  const std::vector<char> yes =
      impl->solver.accepted(row(sem).internal, mode == Acceptance::SCEPTICAL);
  std::vector<std::pair<std::string, bool>> out;
  for (int a : impl->solver.arguments()) out.emplace_back(impl->names[a], yes[a] != 0);
  return out;
}

}  // namespace tarvind
