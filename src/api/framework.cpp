// The C++ face: names over the dynamic solver's slots. A removed name's slot
// goes to the next name added, so that memory and the walks by slot follow
// the arguments present, not every name ever given; names keep the order
// they were added in by a stamp per slot. A framework read from a file or text stays as read (names in one pool,
// attacks in one array) until a call needs the slots: reading costs what
// the command line's reading costs, and the slots are made once. One built
// by add_argument and add_attack calls stays flat the same way, with a name
// table and an attack set for the checks, until a call needs more.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "api/common.h"
#include "dynamic/dynamic_solver.h"
#include "dynamic/edge_set.h"
#include "io/names.h"
#include "model/AAF.h"
#include "model/stop.h"
#include "tarvind/tarvind.hpp"

namespace tarvind {

struct Framework::Impl {
  DynamicSolver solver;
  std::vector<std::string> names;  // by slot
  std::vector<std::uint64_t> stamp;  // by slot: when its name was added
  std::uint64_t added = 0;
  std::unordered_map<std::string, int> slot_of;  // the present names
  std::optional<AAF> unread;  // read, not yet in the slots
  bool unread_names_unique = false;
  // Built by calls, not yet in the slots: names once each, attacks once each.
  struct Flat {
    AAF aaf;
    NameTable names{aaf};  // indexes the names only once one is no number
    EdgeSet attacks;
    bool numbered = true;  // the names so far are "1", "2", ... in order

    // The id of `name`, -1 when there is none. The last two names found
    // are kept: building calls often name an argument twice in a row
    // ("a b", then "b a"; or an attacker's attacks one after another).
    arg_t id_of(const std::string& name) {
      if (numbered) return number_id(name, aaf.arg_count());
      for (const Recent& r : recent)
        if (r.id >= 0 && r.name == name) return r.id;
      const arg_t id = names.exact(name);
      if (id >= 0) {
        recent[older] = Recent{name, id};
        older ^= 1;
      }
      return id;
    }
    struct Recent {
      std::string name;
      arg_t id = -1;
    };
    Recent recent[2];
    int older = 0;
    // "1" to "count" written plainly are ids 0 to count - 1.
    static arg_t number_id(const std::string& name, int count) {
      if (name.empty() || name.size() > 10 || name[0] == '0') return -1;
      long long v = 0;
      for (const char c : name) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
      }
      return v <= count ? static_cast<arg_t>(v - 1) : -1;
    }
  };
  std::unique_ptr<Flat> flat = std::make_unique<Flat>();

  // The slots of what was read or built, before any call that needs them.
  void ready() {
    if (unread) {
      const AAF aaf = std::move(*unread);
      unread.reset();
      load(aaf);
    }
    if (flat) {
      const std::unique_ptr<Flat> built = std::move(flat);
      load(built->aaf);
    }
  }
  arg_t flat_id(const std::string& name) {
    const arg_t id = flat->id_of(name);
    if (id < 0) throw Error("no argument " + in_quotes(name));
    return id;
  }

  int slot(const std::string& name) const {
    const auto it = slot_of.find(name);
    if (it == slot_of.end()) throw Error("no argument " + in_quotes(name));
    return it->second;
  }
  // The slot of `name`, added when it is not present.
  int slot_or_new(const std::string& name) {
    const auto it = slot_of.find(name);
    if (it != slot_of.end()) return it->second;
    const int s = solver.vacant_slot();
    solver.add_argument(s);
    if (s >= static_cast<int>(names.size())) {
      names.resize(s + 1);
      stamp.resize(s + 1);
    }
    names[s] = name;
    stamp[s] = added++;
    slot_of.emplace(name, s);
    return s;
  }
  void remove(const std::string& name) {
    const auto it = slot_of.find(name);
    if (it == slot_of.end()) throw Error("no argument " + in_quotes(name));
    solver.remove_argument(it->second);
    names[it->second].clear();
    slot_of.erase(it);
  }
  // Slots in the order their names were added.
  extension_t in_order(extension_t args) const {
    std::sort(args.begin(), args.end(), [&](int a, int b) { return stamp[a] < stamp[b]; });
    return args;
  }
  Extension named(const extension_t& args) const {
    Extension e;
    e.reserve(args.size());
    for (int a : in_order(args)) e.push_back(names[a]);
    return e;
  }
  extension_t slots(const std::vector<std::string>& args) const {
    extension_t out;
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
      slot_of_id[i] = slot_or_new(name);
      if ((i & 4095) == 4095) stop_point();  // a large file takes seconds
    }
    solver.reserve_attacks(solver.attack_count() + aaf.atts.size());
    std::size_t done = 0;
    for (const Attack& t : aaf.atts) {
      const int from = slot_of_id[t.active], to = slot_of_id[t.passive];
      if (!solver.has_attack(from, to)) solver.add_attack(from, to);
      if ((++done & 4095) == 0) stop_point();
    }
  }
};

Framework::Framework() : impl(std::make_unique<Impl>()) {}
Framework::~Framework() = default;
Framework::Framework(Framework&&) noexcept = default;
Framework& Framework::operator=(Framework&&) noexcept = default;

Framework Framework::from_text(const std::string& text, FileFormat format) {
  Framework f;
  f.impl->flat.reset();
  f.impl->unread = read_framework_text(text, format);
  f.impl->unread_names_unique = format == FileFormat::I23;
  return f;
}

Framework Framework::from_file(const std::string& path, FileFormat format) {
  Framework f;
  f.impl->flat.reset();
  f.impl->unread = read_framework_file(path, format);
  f.impl->unread_names_unique = (format == FileFormat::AUTO ? file_format_of(path) : format) == FileFormat::I23;
  return f;
}

void Framework::add_argument(const std::string& name) {
  if (Impl::Flat* flat = impl->flat.get()) {
    if (flat->id_of(name) >= 0) throw Error("argument " + in_quotes(name) + " exists already");
    const int count = flat->aaf.arg_count();
    flat->numbered = flat->numbered && Impl::Flat::number_id(name, count + 1) == count;
    flat->names.declare(name);
    return;
  }
  impl->ready();
  if (impl->slot_of.count(name)) throw Error("argument " + in_quotes(name) + " exists already");
  impl->slot_or_new(name);
}

void Framework::add_argument(long long number) { add_argument(std::to_string(number)); }

void Framework::add_attack(const std::string& from, const std::string& to) {
  if (Impl::Flat* flat = impl->flat.get()) {
    const arg_t f = impl->flat_id(from), t = impl->flat_id(to);
    if (flat->attacks.count(EdgeSet::key(f, t)))
      throw Error("attack " + in_quotes(from) + " -> " + in_quotes(to) + " exists already");
    flat->attacks.insert(EdgeSet::key(f, t));
    flat->aaf.atts.push_back(Attack{f, t});
    return;
  }
  impl->ready();
  const int f = impl->slot(from), t = impl->slot(to);
  if (impl->solver.has_attack(f, t))
    throw Error("attack " + in_quotes(from) + " -> " + in_quotes(to) + " exists already");
  impl->solver.add_attack(f, t);
}

void Framework::add_attack(long long from, long long to) {
  add_attack(std::to_string(from), std::to_string(to));
}

void Framework::remove_argument(const std::string& name) {
  impl->ready();
  impl->remove(name);
}

void Framework::remove_attack(const std::string& from, const std::string& to) {
  impl->ready();
  const int f = impl->slot(from), t = impl->slot(to);
  if (!impl->solver.has_attack(f, t))
    throw Error("no attack " + in_quotes(from) + " -> " + in_quotes(to));
  impl->solver.remove_attack(f, t);
}

bool Framework::has_argument(const std::string& name) const {
  if (Impl::Flat* flat = impl->flat.get()) return flat->id_of(name) >= 0;
  impl->ready();
  return impl->slot_of.count(name) != 0;
}

bool Framework::has_attack(const std::string& from, const std::string& to) const {
  if (!has_argument(from) || !has_argument(to)) return false;
  if (Impl::Flat* flat = impl->flat.get())
    return flat->attacks.count(EdgeSet::key(flat->id_of(from), flat->id_of(to))) != 0;
  return impl->solver.has_attack(impl->slot(from), impl->slot(to));
}

std::vector<std::string> Framework::arguments() const {
  // Names listed once each in order (ICCMA 2023, or built by calls): the
  // slots would list them so.
  if ((impl->unread && impl->unread_names_unique) || impl->flat) {
    const AAF& aaf = impl->unread ? *impl->unread : impl->flat->aaf;
    std::vector<std::string> out;
    out.reserve(aaf.arg_count());
    for (int i = 0; i < aaf.arg_count(); ++i) out.emplace_back(aaf.name(i));
    return out;
  }
  impl->ready();
  return impl->named(impl->solver.arguments());
}

void Framework::add_attacks(const std::vector<std::pair<std::string, std::string>>& attacks) {
  for (const auto& [from, to] : attacks) add_attack(from, to);
}

std::vector<std::pair<std::string, std::string>> Framework::attacks() const {
  impl->ready();
  std::vector<std::pair<std::string, std::string>> out;
  auto atts = impl->solver.attacks();
  const auto& st = impl->stamp;
  std::sort(atts.begin(), atts.end(), [&](const std::pair<int, int>& x, const std::pair<int, int>& y) {
    return std::make_pair(st[x.first], st[x.second]) < std::make_pair(st[y.first], st[y.second]);
  });
  for (const auto& [f, t] : atts) out.emplace_back(impl->names[f], impl->names[t]);
  return out;
}

std::optional<Extension> Framework::some_extension(Sem sem) {
  impl->ready();
  const auto exts = impl->solver.extensions(engine_semantics(sem), 1);
  if (exts.empty()) return std::nullopt;
  return impl->named(exts.front());
}

std::vector<Extension> Framework::extensions(Sem sem, int max_count) {
  impl->ready();
  if (max_count < 0) throw Error("max_count must not be negative");
  std::vector<Extension> out;
  for (const auto& e : impl->solver.extensions(engine_semantics(sem), max_count))
    out.push_back(impl->named(e));
  return out;
}

Verdict Framework::credulous(const std::string& argument, Sem sem) {
  return credulous(std::vector<std::string>{argument}, sem);
}

Verdict Framework::credulous(const std::vector<std::string>& arguments, Sem sem) {
  impl->ready();
  return impl->verdict(impl->solver.credulous(engine_semantics(sem), impl->slots(arguments)));
}

Verdict Framework::sceptical(const std::string& argument, Sem sem) {
  return sceptical(std::vector<std::string>{argument}, sem);
}

Verdict Framework::sceptical(const std::vector<std::string>& arguments, Sem sem) {
  impl->ready();
  return impl->verdict(impl->solver.sceptical(engine_semantics(sem), impl->slots(arguments)));
}

std::vector<std::pair<std::string, bool>> Framework::accepted(Sem sem, Acceptance mode) {
  impl->ready();
  const std::vector<char> yes =
      impl->solver.accepted(engine_semantics(sem), mode == Acceptance::SCEPTICAL);
  std::vector<std::pair<std::string, bool>> out;
  for (int a : impl->in_order(impl->solver.arguments())) out.emplace_back(impl->names[a], yes[a] != 0);
  return out;
}

}  // namespace tarvind
