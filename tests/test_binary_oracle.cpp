// Both engines through the binary against the brute force: random small
// frameworks written as APX and as i23 files, every task the binary serves,
// and every line of standard output read (nothing but the answer may be
// there).
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brute_force.h"
#include "tool.h"

namespace {

using Extensions = oracle::Extensions;

// Paths of the two files that hold the same framework.
struct Files {
  std::string apx, i23;
};

// Argument i is "a<i>" in APX and "<i+1>" in i23.
Files write_frameworks(const AttackRelation& ar, int round) {
  std::string apx, i23 = "p af " + std::to_string(ar.arg_cnt) + "\n";
  for (int a = 0; a < ar.arg_cnt; ++a) apx += "arg(a" + std::to_string(a) + ").\n";
  for (int a = 0; a < ar.arg_cnt; ++a)
    for (arg_t b : ar.attacked_set(a)) {
      apx += "att(a" + std::to_string(a) + ",a" + std::to_string(b) + ").\n";
      i23 += std::to_string(a + 1) + " " + std::to_string(b + 1) + "\n";
    }
  // The round is part of the name, so one round doesn't overwrite the files of another.
  const std::string base = "oracle" + std::to_string(round);
  return {tool::write_file(base + ".apx", apx), tool::write_file(base + ".af", i23)};
}

// The inverse of the naming in write_frameworks: "a3" and "4" both give 3. std::stoi throws when
// there is no number, so a malformed name fails the test.
int id_of(const std::string& name, bool i23) {
  return i23 ? std::stoi(name) - 1 : std::stoi(name.substr(1));
}

// "[a0,a2]" or "w 1 3" as identifiers, ascending.
extension_t parse_extension(const std::string& text, bool i23) {
  extension_t ext;
  // Removes the leading "w", or the two brackets, so "[a0,a2]" leaves "a0,a2". Both "w" and "[]"
  // leave nothing and give the empty extension. The text itself must not be empty.
  std::string body = i23 ? text.substr(1) : text.substr(1, text.size() - 2);
  for (char& c : body)
    if (c == ',') c = ' ';
  std::istringstream in(body);
  for (std::string name; in >> name;) ext.push_back(id_of(name, i23));
  // Sorted so that it compares equal to the enumerator's sets and can be searched with
  // binary_search.
  std::sort(ext.begin(), ext.end());
  return ext;
}

// The extensions an EE or SE answer lists: i23 "w ..." lines, a bracketed
// "[[...],[...]]" (EE) or "[...]" (SE) last line; "NO" lists none.
std::vector<extension_t> parse_extensions(const std::string& out, const std::string& problem,
                                          bool i23) {
  std::vector<extension_t> exts;
  std::istringstream in(out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // In i23 each line other than "NO" is one extension.
  if (i23) {
    for (const std::string& l : lines)
      if (l != "NO") exts.push_back(parse_extension(l, true));
    return exts;
  }
  // For APX only the last line is parsed. Lines before it are left to the stray line check in the
  // test.
  const std::string last = lines.empty() ? "" : lines.back();
  if (last == "NO" || last.empty()) return exts;
  if (problem == "SE") return {parse_extension(last, false)};
  // Dropping the outer brackets turns "[[a0],[a1,a2]]" into "[a0],[a1,a2]", and each "[" then
  // starts one extension. "[[]]" yields one empty extension, while "[]" yields none at all.
  const std::string inner = last.substr(1, last.size() - 2);
  for (size_t open = inner.find('['); open != std::string::npos; open = inner.find('[', open + 1))
    exts.push_back(parse_extension(inner.substr(open, inner.find(']', open) - open + 1), false));
  return exts;
}

// The flag says whether the search engine is run for the semantics; the sat engine is run for each
// of them.
struct Semantics {
  const char* name;
  bool search;
};

}  // namespace

TEST(BinaryOracle, EveryTaskOfBothEnginesMatchesBruteForce) {
  std::mt19937 rng(1812);
  const Semantics semantics[] = {{"CO", true},   {"PR", true},   {"ST", true}, {"GR", true},
                                 {"SST", false}, {"STG", false}, {"ID", false}};
  for (int round = 0; round < 30; ++round) {
    const heur::Framework f = oracle::random_framework(rng, 7, 2);
    const int n = f.ar->arg_cnt;
    const oracle::Expected want = oracle::brute_force(f.aaf);
    const Files files = write_frameworks(*f.ar, round);
    // The single grounded and ideal extensions are wrapped in a set of one, so the checks below
    // need no special case. GR is the fallthrough, so a new row in the table needs its own line
    // here.
    auto of = [&](const std::string& s) -> Extensions {
      if (s == "CO") return want.co;
      if (s == "PR") return want.pr;
      if (s == "ST") return want.st;
      if (s == "SST") return want.sst;
      if (s == "STG") return want.stg;
      if (s == "ID") return {want.id};
      return {want.gr};
    };
    for (const Semantics& sem : semantics) {
      const Extensions exts = of(sem.name);
      for (const bool i23 : {false, true})
        for (const char* engine : {"sat", "search"}) {
          // The second letter tells "search" from "sat".
          if (!sem.search && engine[1] == 'e') continue;
          const std::string file = i23 ? files.i23 : files.apx;
          auto run = [&](const std::string& problem, std::vector<std::string> extra) {
            std::vector<std::string> args{"-p", problem + "-" + sem.name, "-f", file, "--engine", engine};
            args.insert(args.end(), extra.begin(), extra.end());
            const auto r = tool::run(args);
            EXPECT_EQ(r.status, 0) << r.err;
            // An empty string means each line was due. The last argument singles out the search
            // engine on APX input, the one combination checked differently.
            EXPECT_EQ(tool::stray_line(r.out, problem, i23, engine[1] == 'e' && !i23), "") << r.out;
            return r.out;
          };
          SCOPED_TRACE(std::string(sem.name) + " " + engine + " " + file + ": " + oracle::describe(f.aaf));
          const std::vector<extension_t> all = parse_extensions(run("EE", {}), "EE", i23);
          EXPECT_EQ(Extensions(all.begin(), all.end()), exts);
          // The set comparison above hides repeats; comparing sizes catches an extension that was
          // listed twice.
          EXPECT_EQ(all.size(), exts.size());
          const std::vector<extension_t> one = parse_extensions(run("SE", {}), "SE", i23);
          // SE lists one extension, or none when there is none to give.
          EXPECT_EQ(one.size(), exts.empty() ? 0u : 1u);
          if (!one.empty()) {
            EXPECT_EQ(exts.count(one[0]), 1u);
          }
          // Each question starts a new process, and only arguments with an even index are asked
          // about.
          for (int a = 0; a < n; a += 2) {
            const std::string name = i23 ? std::to_string(a + 1) : "a" + std::to_string(a);
            for (const bool sceptical : {false, true}) {
              const std::string out = run(sceptical ? "DS" : "DC", {"-a", name});
              // YES may be the first line or a later line of its own.
              const bool yes = out.rfind("YES", 0) == 0 || out.find("\nYES\n") != std::string::npos;
              EXPECT_EQ(yes, oracle::holds(exts, a, sceptical)) << (sceptical ? "DS " : "DC ") << name;
              const size_t w = out.rfind("\nw");
              if (i23 && w != std::string::npos) {  // the line check saw it is due
                // Skips the line break before "w" and the one that ends the output. In "YES\nw 1
                // 3\n" w is 3 and the size is 10, so 5 characters from position 4 give "w 1 3".
                const extension_t witness = parse_extension(out.substr(w + 1, out.size() - w - 2), true);
                EXPECT_EQ(exts.count(witness), 1u) << out;
                // The witness of a credulous yes contains the argument. That of a sceptical no is
                // a counterexample and must lack it.
                EXPECT_EQ(std::binary_search(witness.begin(), witness.end(), a), !sceptical) << out;
              }
            }
          }
        }
    }
  }
}
