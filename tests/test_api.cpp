// The C++ API against the brute force: random frameworks grown and cut by
// random edits, and after each batch every task of every semantics (EE, SE,
// DC and DS of each argument with its witness, accepted() in both modes)
// equals the oracle on the framework as it stands. Then the errors and what
// they say.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dynamic_support.h"
#include "tarvind/tarvind.hpp"

namespace {

using tarvind::Sem;

const Sem ALL[] = {Sem::AD, Sem::CO, Sem::PR, Sem::ST, Sem::GR, Sem::SST, Sem::STG, Sem::ID};

// Names are "a" plus the number, which numbers() undoes by dropping the first character: 12
// becomes "a12" and then 12 again.
std::string nm(int a) { return "a" + std::to_string(a); }

// Turns an extension into ascending numbers, the form in which it is looked up in the oracle's set
// and searched by binary_search. Sorting the names would not do, since "a10" comes before "a2" as
// text.
std::vector<int> numbers(const tarvind::Extension& e) {
  std::vector<int> v;
  for (const std::string& s : e) v.push_back(std::stoi(s.substr(1)));
  std::sort(v.begin(), v.end());
  return v;
}

// Replays one oracle edit on the framework. A refused edit throws tarvind::Error, which is not
// caught here and so fails the test.
void apply(tarvind::Framework& f, const dyn::Edit& e) {
  switch (e.op) {
    case dyn::Op::ADD_ARG: f.add_argument(nm(e.a)); break;
    case dyn::Op::DEL_ARG: f.remove_argument(nm(e.a)); break;
    case dyn::Op::ADD_ATT: f.add_attack(nm(e.a), nm(e.b)); break;
    case dyn::Op::DEL_ATT: f.remove_attack(nm(e.a), nm(e.b)); break;
  }
}

// Every task of `sem`; false after the first failure.
bool agrees(tarvind::Framework& f, const dyn::State& st, const dyn::Exts& want, Sem sem,
            const std::string& where) {
  const std::string at = where + " under " + tarvind::code_of(sem);
  dyn::Exts got;
  const auto all = f.extensions(sem);
  for (const auto& e : all) got.insert(numbers(e));
  // The set drops duplicates, so the sizes are compared too: an extension listed twice would leave
  // got equal to want but make all longer.
  if (got != want || all.size() != want.size()) {
    ADD_FAILURE() << "EE " << at << ": got " << all.size();
    return false;
  }
  const auto one = f.some_extension(sem);
  // The equality is true in both bad cases: an extension returned although there is none, or none
  // returned although one exists. Otherwise whichever extension comes back is fine, as long as the
  // oracle has it.
  if (one.has_value() == want.empty() || (one && !want.count(numbers(*one)))) {
    ADD_FAILURE() << "SE " << at;
    return false;
  }
  for (bool sceptical : {false, true}) {
    const auto acc = f.accepted(sem, sceptical ? tarvind::Acceptance::SCEPTICAL
                                               : tarvind::Acceptance::CREDULOUS);
    // The loop below visits just the entries returned, so a missing argument has to be caught by
    // the count.
    if (acc.size() != st.args.size()) {
      ADD_FAILURE() << "accepted " << at;
      return false;
    }
    for (const auto& [name, yes] : acc) {
      const int a = std::stoi(name.substr(1));
      const bool expect = dyn::accepts(want, {a}, sceptical);
      const tarvind::Verdict v = sceptical ? f.sceptical(name, sem) : f.credulous(name, sem);
      // The answer for all arguments at once and the single question are both held against the
      // oracle, so an error shared by the two still shows.
      if (yes != expect || v.yes != expect) {
        ADD_FAILURE() << (sceptical ? "DS " : "DC ") << name << " " << at << ": accepted " << yes
                      << ", query " << v.yes;
        return false;
      }
      // A witness is due for a credulous yes (an extension with the argument) and for a sceptical
      // no (an extension without it). The other two answers have no single extension to show.
      if (expect != sceptical) {
        // A missing witness becomes {-1} and not an empty list, because the empty set can be an
        // extension itself and would then hide the absence.
        const std::vector<int> w = v.witness ? numbers(*v.witness) : std::vector<int>{-1};
        // The witness must be one of the expected extensions, and the argument must be in it for a
        // credulous question (found, true != false) and not in it for a sceptical one (not found,
        // false != true).
        const bool shows =
            want.count(w) && std::binary_search(w.begin(), w.end(), a) != sceptical;
        if (!shows) {
          ADD_FAILURE() << "witness of " << name << " " << at;
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace

// The framework and the oracle's state take the same edits side by side. The seed is fixed and
// printed with run, step and state, so a failure can be repeated.
TEST(Api, EditsAndTasksMatchBruteForce) {
  const unsigned seed = 31;
  std::mt19937 rng(seed);
  for (int run = 0; run < 30; ++run) {
    tarvind::Framework f;
    dyn::State st;
    // Between 6 and 12, depending on the run: small enough for the brute force.
    const int universe = 6 + run % 7;
    for (int step = 0; step < 30; ++step) {
      apply(f, dyn::random_edit(rng, st, universe));
      // Checks after steps 2, 5, ... 29, so three edits pile up between two checks and ten checks
      // fall in each run.
      if (step % 3 != 2) continue;
      const auto want = dyn::expected(st);
      const std::string where = "seed " + std::to_string(seed) + " run " + std::to_string(run) +
                                " step " + std::to_string(step) + ": " + st.describe();
      std::vector<std::string> names;
      for (int a : st.args) names.push_back(nm(a));
      ASSERT_EQ(f.arguments().size(), names.size()) << where;
      ASSERT_EQ(f.attacks().size(), st.atts.size()) << where;
      // agrees() reports with ADD_FAILURE, which does not stop the test, so its result is used to
      // leave at the first mismatch.
      for (Sem sem : ALL)
        if (!agrees(f, st, want.at(tarvind::code_of(sem)), sem, where)) return;
    }
  }
}

// Several arguments in one question: together in one extension, or all in
// every one. 1<->2, 2->3, 3->4: {1,3} and {2,4} are the stable extensions.
TEST(Api, SetsOfArguments) {
  tarvind::Framework f;
  for (int a = 1; a <= 4; ++a) f.add_argument(a);
  for (auto [x, y] : {std::pair{1, 2}, {2, 1}, {2, 3}, {3, 4}}) f.add_attack(x, y);
  EXPECT_TRUE(f.credulous({"1", "3"}, Sem::ST).yes);
  EXPECT_FALSE(f.credulous({"1", "4"}, Sem::ST).yes);
  // The empty set lies within any extension, so the credulous answer is yes as soon as a stable
  // extension exists; the sceptical one below holds whatever the extensions are.
  EXPECT_TRUE(f.credulous(std::vector<std::string>{}, Sem::ST).yes);
  EXPECT_TRUE(f.sceptical(std::vector<std::string>{}, Sem::AD).yes);
  // One extension that lacks part of the set is enough for a no. Here {2,4} is preferred and holds
  // neither 1 nor 3.
  const tarvind::Verdict v = f.sceptical({"1", "3"}, Sem::PR);
  ASSERT_FALSE(v.yes);
  EXPECT_EQ(*v.witness, (tarvind::Extension{"2", "4"}));
  // No stable extension: every one holds anything.
  f.add_argument(5);
  // Argument 5 is attacked by itself alone: a stable extension could neither contain it nor attack
  // it from outside, so none is left.
  f.add_attack(5, 5);
  EXPECT_TRUE(f.sceptical("1", Sem::ST).yes);
  EXPECT_FALSE(f.some_extension(Sem::ST).has_value());
  // An empty extension is still an answer: the optional holds an empty list, unlike the nullopt
  // for ST just above.
  EXPECT_EQ(f.some_extension(Sem::AD), tarvind::Extension{});
}

TEST(Api, ErrorsSayWhat) {
  // Returns the text of a tarvind::Error, or "no error" when the call goes through, which matches
  // none of the wanted texts.
  auto message = [](auto&& call) -> std::string {
    try {
      call();
    } catch (const tarvind::Error& e) {
      return e.what();
    }
    return "no error";
  };
  tarvind::Framework f;
  f.add_argument("a");
  f.add_argument("b");
  f.add_attack("a", "b");
  // The calls run while the array is being filled, in order and on the same f, so each one relies
  // on the refused edits before it having left f alone.
  const struct {
    std::string got, want;
  } cases[] = {
      {message([&] { f.add_argument("a"); }), "argument \"a\" exists already"},
      {message([&] { f.remove_argument("c"); }), "no argument \"c\""},
      {message([&] { f.add_attack("a", "c"); }), "no argument \"c\""},
      {message([&] { f.add_attack("a", "b"); }), "attack \"a\" -> \"b\" exists already"},
      {message([&] { f.remove_attack("b", "a"); }), "no attack \"b\" -> \"a\""},
      {message([&] { f.credulous("z", Sem::PR); }), "no argument \"z\""},
      {message([] { tarvind::sem_named("XX"); }),
       "unknown semantics \"XX\" (use AD, CO, PR, ST, GR, SST, STG or ID)"},
      {message([] { tarvind::Framework::from_text("p af 2\n1 3\n", tarvind::FileFormat::I23); }),
       "line 2: "},
      {message([] { tarvind::Framework::from_text("arg(a).\natt(a,q).\n", tarvind::FileFormat::APX); }),
       "attack names an undeclared argument \"q\""},
      {message([] { tarvind::Framework::from_text("a\n#\na q\n", tarvind::FileFormat::TGF); }),
       "attack names an undeclared argument \"q\""},
      {message([] { tarvind::Framework::from_file("/nonexistent/x.apx"); }),
       "could not open \"/nonexistent/x.apx\""},
      {message([] { tarvind::Framework::from_file("x.txt"); }), "cannot tell the format"},
      {message([] { tarvind::Framework::from_file("x.aba"); }), "cannot tell the format"},
      {message([] { tarvind::file_format_named("aba"); }),
       "unknown format \"aba\" (use apx, tgf or i23)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.substr(0, c.want.size()), c.want) << c.got;
  // A failed edit changes nothing.
  EXPECT_EQ(f.arguments(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(f.attacks().size(), 1u);
}

// Format names as the Python module takes them: the table's names and
// endings, in any letter case.
TEST(Api, FormatNames) {
  using tarvind::FileFormat;
  // "Af" is a file ending and not the format's own name, yet it gives I23 as well.
  const std::pair<const char*, FileFormat> names[] = {
      {"APX", FileFormat::APX}, {"tgf", FileFormat::TGF}, {"i23", FileFormat::I23},
      {"Af", FileFormat::I23}};
  for (const auto& [name, format] : names) EXPECT_EQ(tarvind::file_format_named(name), format) << name;
  const std::pair<const char*, FileFormat> paths[] = {
      {"d/g.apx", FileFormat::APX}, {"g.tgf", FileFormat::TGF}, {"g.af", FileFormat::I23},
      {"g.i23", FileFormat::I23}};
  for (const auto& [path, format] : paths) EXPECT_EQ(tarvind::file_format_of(path), format) << path;
}

// Files in each format, repeated attacks taken once; a removed name that
// comes back keeps its place in the order.
TEST(Api, FilesAndOrder) {
  // File names are appended directly below, which relies on TempDir() ending in a separator.
  const std::string dir = ::testing::TempDir();
  const struct {
    const char* name;
    const char* text;
  } files[] = {
      {"t.apx", "arg(x).\narg(y).\narg(z).\natt(x,y).\natt(x,y).\natt(y,z).\n"},
      {"t.tgf", "x\ny\nz\n#\nx y\nx y\ny z\n"},
      {"t.af", "p af 3\n1 2\n1 2\n2 3\n"},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // from_file opens it.
    std::ofstream(dir + file.name) << file.text;
    tarvind::Framework f = tarvind::Framework::from_file(dir + file.name);
    // A copy taken before the edits. The checks go by position because the names differ between
    // files: letters in the first two, numbers in the last.
    const std::vector<std::string> args = f.arguments();
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(f.attacks().size(), 2u);
    // With the chain first -> second -> third, the first is unattacked and defends the third, so
    // those two form the only preferred extension.
    EXPECT_EQ(f.extensions(Sem::PR), (std::vector<tarvind::Extension>{{args[0], args[2]}}));
    // Removed and added again, a name takes its new place (its slot may
    // have gone to another name meanwhile).
    f.remove_argument(args[0]);
    // The name returns without its old attack on the second argument. That one is now unattacked
    // and defeats the third, so the grounded extension is the second and the returned first,
    // listed in the new order.
    f.add_argument(args[0]);
    EXPECT_EQ(f.arguments(), (std::vector<std::string>{args[1], args[2], args[0]}));
    EXPECT_EQ(f.extensions(Sem::GR), (std::vector<tarvind::Extension>{{args[1], args[0]}}));
  }
}
