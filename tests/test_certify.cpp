// Certificates end to end: tarvind --certify on random small frameworks in
// both answer styles, checked by tarvind-check; tampered certificates that
// it must reject; and its DRAT core on hand-made proofs.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "check/drat.h"
#include "tool.h"

using namespace tarvind;

namespace fs = std::filesystem;

namespace {

// Runs the solver as a child process to write certificate folders, then hands each folder to the
// separate checker program and compares exit status and output. The solver and checker must get
// the same task, file and query, since the checker judges the folder against them. Tests of
// refusals put an edit of the folder between the two runs. State passes through files in a scratch
// directory whose folder names are reused, so fresh_dir clears a name before a case begins. The
// last test needs no process and calls the proof checker directly on clauses and proof text.
const char* const TASKS[] = {"EE-AD", "SE-AD", "DC-AD", "DS-AD", "EE-CO", "EE-PR", "EE-ST", "EE-GR",
                             "SE-CO", "SE-PR", "SE-ST", "SE-GR", "DC-CO", "DC-PR", "DC-ST", "DC-GR",
                             "DS-CO", "DS-PR", "DS-ST", "DS-GR"};

// Uses the same child runner as the solver but names the checker's binary; the callback has
// nothing to do. Callers pass the certificate folder as a bare last argument, without --certify.
tool::Result check(const std::vector<std::string>& args) { return tool::run_child(args, [] {}, TARVIND_CHECK_BIN); }

// A random framework of up to 8 arguments with self-attacks and repeated
// attacks, written as APX (names a0...) and as i23 (names 1...).
struct Pair {
  // Paths of the two written files, ready for -f, not the framework text itself.
  std::string apx, i23;
  int n;
};

Pair random_pair(std::mt19937& rng, int id) {
  // At least 1, so the remainders by n here and by p.n in the caller never divide by zero.
  const int n = 1 + static_cast<int>(rng() % 8);
  // Between 0 and 2n+2 attacks: n = 3 takes the remainder by 9, giving 0 to 8.
  const int m = static_cast<int>(rng() % (2 * n + 3));
  std::string apx, i23 = "p af " + std::to_string(n) + "\n";
  for (int i = 0; i < n; ++i) apx += "arg(a" + std::to_string(i) + ").\n";
  for (int k = 0; k < m; ++k) {
    // Two independent draws, so a may equal b and a pair may come up again in a later turn; that
    // is where self-attacks and repeats come from.
    const int a = static_cast<int>(rng() % n), b = static_cast<int>(rng() % n);
    apx += "att(a" + std::to_string(a) + ",a" + std::to_string(b) + ").\n";
    // i23 counts from 1: a = 0, b = 2 is att(a0,a2) in the APX text and "1 3" here. Both texts
    // must list the same attacks, or the two styles would test different frameworks.
    i23 += std::to_string(a + 1) + " " + std::to_string(b + 1) + "\n";
  }
  // The id keeps the files of different rounds apart.
  const std::string base = "cert_rand" + std::to_string(id);
  return {tool::write_file(base + ".apx", apx), tool::write_file(base + ".af", i23), n};
}

// Only removes the folder and leaves its creation to the caller or the solver. The refusal test
// depends on this: a folder that exists afterwards must have been made by the refused run.
std::string fresh_dir(const std::string& name) {
  const std::string dir = tool::scratch_dir() + "/" + name;
  fs::remove_all(dir);
  return dir;
}

// Certifies, then checks; the failure text when either did not succeed.
std::string round_trip(const std::string& task, const std::string& file, const std::string& arg,
                       const std::string& dir) {
  // -a is passed for EE and SE too, which name no query, so one call serves the whole task list.
  const auto made = tool::run({"-p", task, "-f", file, "-a", arg, "--certify", dir});
  if (made.status != 0) return "certify: " + made.err;
  const auto checked = check({"-p", task, "-f", file, "-a", arg, dir});
  // Both the status and the exact output must be right; a zero status with other text still counts
  // as a failure.
  if (checked.status != 0 || checked.out != "VERIFIED\n") return "check: " + checked.out + checked.err;
  if (tool::slurp(dir + "/answer") != made.out) return "answer file differs from standard output";
  return "";
}

}  // namespace

TEST(Certify, RandomFrameworksVerifyInBothStyles) {
  // A fixed seed repeats the same frameworks in every run, so a failing round can be reproduced.
  std::mt19937 rng(2024);
  for (int round = 0; round < 12; ++round) {
    const Pair p = random_pair(rng, round);
    // One query per round, named in both styles: q = 2 is a2 in the APX file and 3 in the i23
    // file.
    const int q = static_cast<int>(rng() % p.n);
    for (const char* task : TASKS) {
      // Cleared once per task, not per style: the i23 run certifies into the folder that the APX
      // run has already filled.
      const std::string dir = fresh_dir("cert_round");
      EXPECT_EQ(round_trip(task, p.apx, "a" + std::to_string(q), dir), "") << task << " " << p.apx;
      EXPECT_EQ(round_trip(task, p.i23, std::to_string(q + 1), dir), "") << task << " " << p.i23;
    }
  }
}

TEST(Certify, PlainRunsUnchangedAndWitnessesAddedOnlyToTheCertificate) {
  const std::string apx = std::string(TARVIND_EXAMPLES) + "/several_preferred.apx";
  const std::string dir = fresh_dir("cert_plain");
  // The plain run names the SAT engine, while the certified one leaves the engine out; their
  // standard output must still be equal.
  const auto plain = tool::run({"-p", "DC-PR", "-f", apx, "-a", "a", "--engine", "sat"});
  const auto certified = tool::run({"-p", "DC-PR", "-f", apx, "-a", "a", "--certify", dir});
  EXPECT_EQ(plain.out, "YES\n");
  EXPECT_EQ(certified.out, plain.out);
  EXPECT_EQ(tool::slurp(dir + "/answer"), "YES\n");
  // The bracketed style prints no witness, so the certificate keeps it.
  EXPECT_TRUE(fs::exists(dir + "/witness_1.txt"));
  // An index line is the file name, a tab, then the claim that the file supports.
  EXPECT_NE(tool::slurp(dir + "/index.txt").find("witness_1.txt\tadmissible set containing a"), std::string::npos);
  // Admissible is enough for a credulous PR: nothing shows it maximal.
  EXPECT_FALSE(fs::exists(dir + "/maximal_1.cnf"));
}

// Every --certify it cannot serve ends before solving, with nothing
// written and the reason named; none is dropped without a word.
TEST(Certify, RefusesWhatItDoesNotServeBeforeSolving) {
  const std::string ex = TARVIND_EXAMPLES;
  const std::string apx = ex + "/several_preferred.apx", aba = ex + "/fork.aba";
  // Also expected for --engine search, even though EE-PR itself is a served task.
  const std::string tasks = "Fail: --certify serves EE, SE, DC and DS under AD, CO, PR, ST and GR";
  // Expected when --certify comes last, has an empty name or is followed by another option: in
  // "--certify -a a" the -a is not taken as the folder.
  const std::string folder = "Fail: --certify needs a folder: --certify DIR";
  const struct {
    std::vector<std::string> args;  // DIR stands for the certificate's folder
    std::string fail;
  } cases[] = {
      {{"-p", "DC-SST", "-f", apx, "-a", "a", "--certify", "DIR"}, tasks},
      {{"-p", "EE-STG", "-f", apx, "--certify", "DIR"}, tasks},
      {{"-p", "SE-ID", "-f", apx, "--certify", "DIR"}, tasks},
      {{"-p", "EE-PR", "-f", apx, "--engine", "search", "--certify", "DIR"}, tasks},
      {{"-p", "DC-PR", "-f", apx, "-a", "*", "--certify", "DIR"}, "Fail: --certify does not serve -a '*'"},
      {{"-p", "SE-PR", "-f", apx, "--dot", "--certify", "DIR"}, "Fail: --certify does not serve --dot"},
      {{"-p", "DC-PR", "-f", apx, "-a", "a", "--certify", "DIR", "--dot"}, "Fail: --certify does not serve --dot"},
      {{"-p", "DC-CO", "-f", aba, "-a", "1", "--certify"}, folder},
      {{"-p", "DC-PR", "-f", apx, "-a", "a", "--certify", ""}, folder},
      {{"-p", "DC-PR", "-f", apx, "-a", "a", "--certify"}, folder},
      {{"-p", "DC-PR", "-f", apx, "--certify", "-a", "a"}, folder},
  };
  for (const auto& c : cases) {
    const std::string dir = fresh_dir("cert_refused");
    std::vector<std::string> args = c.args;
    // Swaps the placeholder only where it is a whole argument; rows without it run unchanged.
    for (std::string& a : args)
      if (a == "DIR") a = dir;
    const auto r = tool::run(args);
    EXPECT_EQ(r.status, 1) << c.fail;
    EXPECT_EQ(r.out, "") << c.fail;
    EXPECT_NE(r.err.find(c.fail), std::string::npos) << r.err;
    // fresh_dir removed the folder just before the run, so its absence shows that the refusal came
    // before anything was created.
    EXPECT_FALSE(fs::exists(dir)) << c.fail;
  }
}

// One certificate per case, altered, must be rejected with the failing
// part named.
TEST(Certify, TamperedCertificatesAreRejected) {
  const std::string ex = TARVIND_EXAMPLES;
  const std::string several = ex + "/several_preferred.apx", odd = ex + "/odd_cycle.apx";
  // Cuts the last match of the text, which need not be a whole line: in "2 0\n0\n" the final "0\n"
  // goes and "2 0\n" stays. Without a match the file is written back unchanged.
  const auto remove_line = [](const std::string& path, const std::string& line) {
    std::string text = tool::slurp(path);
    const size_t at = text.rfind(line);
    if (at != std::string::npos) text.erase(at, line.size());
    std::ofstream(path, std::ios::binary) << text;
  };
  const auto put = [](const std::string& path, const std::string& text) {
    // The unnamed stream closes at the end of this statement, so the new content is on file before
    // the checker starts. Opening it also drops the old content.
    std::ofstream(path, std::ios::binary) << text;
  };
  const struct {
    const char* task;
    // An empty arg means that no -a is passed.
    std::string file, arg;
    std::function<void(const std::string&)> tamper;
    // The text straight after "REJECTED ", compared as a prefix, so a row may stop before details
    // that can vary.
    const char* rejected;
  } cases[] = {
      // c attacks b: {b, c} is not conflict-free, so no admissible witness.
      {"DC-PR", several, "a", [&](const std::string& d) { put(d + "/witness_1.txt", "a\nb\nc\n"); },
       "witness 1 [a,b,c]: not admissible"},
      {"DS-PR", several, "e", [&](const std::string& d) { put(d + "/witness_1.txt", "e\n"); },
       "witness 1 [e]: not admissible"},
      {"EE-ST", odd, "", [&](const std::string& d) { remove_line(d + "/no_other.drat", "0\n"); },
       "obligation no_other: no_other.drat: the proof does not derive the empty clause"},
      {"EE-ST", odd, "", [&](const std::string& d) { put(d + "/no_other.drat", "0\n"); },
       "obligation no_other: no_other.drat: line 1: the lemma is neither RUP nor RAT"},
      {"EE-PR", several, "", [&](const std::string& d) { fs::remove(d + "/covered.cnf"); },
       "obligation covered: covered.cnf is missing"},
      {"EE-PR", several, "", [&](const std::string& d) { put(d + "/answer", "[[b,c],[b,d],[a,d]]\n"); },
       "obligation covered: covered.cnf is not the CNF of its claim"},
      {"DC-PR", several, "a", [&](const std::string& d) { put(d + "/answer", "NO\n"); },
       "obligation no_with_arg: no_with_arg.cnf is missing"},
      {"SE-ST", odd, "", [&](const std::string& d) { put(d + "/answer", "[a]\n"); },
       "witness 1 [a]: not stable"},
      {"SE-GR", several, "", [&](const std::string& d) { put(d + "/answer", "[a]\n"); },
       "answer: not the grounded extension []"},
      // [b] is admissible, but not maximal: [b,c] and [b,d] hold it (which
      // one the message names follows the listed order).
      {"EE-PR", several, "", [&](const std::string& d) {
         std::string a = tool::slurp(d + "/answer");
         // Dropping two characters removes the outer "]\n", so "[[b,c],[b,d]]\n" becomes
         // "[[b,c],[b,d],[b]]\n".
         put(d + "/answer", a.substr(0, a.size() - 2) + ",[b]]\n");
       },
       "answer: [b] is a subset of [b,"},
      {"EE-CO", several, "", [&](const std::string& d) {
         std::string a = tool::slurp(d + "/answer");
         // The SE-GR row shows that the grounded extension here is empty, so [] is already among
         // the complete extensions and the added one is a duplicate.
         put(d + "/answer", a.substr(0, a.size() - 2) + ",[]]\n");
       },
       "answer: an extension is listed twice"},
  };
  for (const auto& c : cases) {
    const std::string dir = fresh_dir("cert_tampered");
    std::vector<std::string> args{"-p", c.task, "-f", c.file};
    if (!c.arg.empty()) args.insert(args.end(), {"-a", c.arg});
    // The plain run has to succeed first, so that a later failure cannot come from the task, file
    // or query.
    ASSERT_EQ(tool::run({args.begin(), args.end()}).status, 0);
    // A copy, because --certify belongs to the solver's arguments only; args itself gets the bare
    // folder for the checker below.
    auto made = args;
    made.insert(made.end(), {"--certify", dir});
    ASSERT_EQ(tool::run(made).status, 0) << c.task;
    args.push_back(dir);
    // The untouched certificate must verify first; otherwise the rejection below would not prove
    // that the tampering caused it.
    ASSERT_EQ(check(args).out, "VERIFIED\n") << c.task;
    c.tamper(dir);
    const auto r = check(args);
    EXPECT_EQ(r.status, 1) << c.rejected;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(r.out.rfind(std::string("REJECTED ") + c.rejected, 0), 0u) << r.out;
  }
}

// The checker reads files of the certificate's folder only: index entries
// that are paths, and symbolic links inside the folder, are refused.
TEST(Certify, CheckerKeepsToTheFolder) {
  const std::string apx = std::string(TARVIND_EXAMPLES) + "/several_preferred.apx";
  // Holds the set [a,d] that the forged index line claims, so the refusal has to come from the
  // name or the link and not from a mismatch in content.
  const std::string outside = tool::write_file("cert_secret.txt", "a\nd\n");
  const auto entry = [](const std::string& name) {
    // Copies name, since the returned function runs after entry has ended.
    return [name](const std::string& d) {
      std::string index = tool::slurp(d + "/index.txt");
      // Replaces everything from the start through the end of the witness_1.txt line with two
      // forged lines; later index lines stay.
      index.replace(0, index.find('\n', index.find("witness_1.txt")) + 1,
                    "answer\tDC-PR of a\n" + name + "\tadmissible set containing a: [a,d]\n");
      std::ofstream(d + "/index.txt", std::ios::binary) << index;
    };
  };
  const auto link = [&](const std::string& file) {
    // file is copied because the parameter is gone when the function runs; outside lives in the
    // test body and can stay a reference.
    return [&, file](const std::string& d) {
      // create_symlink fails on an existing name, so the real file has to go first.
      fs::remove(d + "/" + file);
      fs::create_symlink(outside, d + "/" + file);
    };
  };
  const struct {
    std::function<void(const std::string&)> tamper;
    // Searched for anywhere in the output, unlike the prefixes of the tampering test, so a row can
    // leave out a path that depends on the scratch directory.
    const char* rejected;
  } cases[] = {
      {entry("witness_x/../../cert_secret.txt"), "index.txt: \"witness_x/../../cert_secret.txt\" is no file name"},
      {entry("witness_/" + outside), "is no file name"},
      {entry(".."), "index.txt: \"..\" is no file name"},
      {entry(""), "index.txt: \"\" is no file name"},
      {link("witness_1.txt"), "certificate: witness_1.txt is a symbolic link or not a regular file"},
  };
  for (const auto& c : cases) {
    const std::string dir = fresh_dir("cert_paths");
    ASSERT_EQ(tool::run({"-p", "DC-PR", "-f", apx, "-a", "a", "--certify", dir}).status, 0);
    c.tamper(dir);
    const auto r = check({"-p", "DC-PR", "-f", apx, "-a", "a", dir});
    EXPECT_EQ(r.status, 1) << c.rejected;
    EXPECT_EQ(r.out.rfind("REJECTED ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.rejected), std::string::npos) << r.out;
  }
  // A proof, and the answer file itself, through a link.
  const std::string dir = fresh_dir("cert_paths");
  ASSERT_EQ(tool::run({"-p", "SE-PR", "-f", apx, "--certify", dir}).status, 0);
  link("maximal_1.drat")(dir);
  EXPECT_EQ(check({"-p", "SE-PR", "-f", apx, dir}).out,
            "REJECTED obligation maximal_1: maximal_1.drat is a symbolic link or not a regular file\n");
  ASSERT_EQ(tool::run({"-p", "SE-PR", "-f", apx, "--certify", dir}).status, 0);
  // An exact copy of the right answer, so the link is the only thing wrong with it.
  std::ofstream(dir + "/../cert_answer", std::ios::binary) << tool::slurp(dir + "/answer");
  fs::remove(dir + "/answer");
  fs::create_symlink(dir + "/../cert_answer", dir + "/answer");
  const auto r = check({"-p", "SE-PR", "-f", apx, dir});
  EXPECT_EQ(r.status, 1);
  // An answer file that is a link is reported on standard error, whereas the linked proof above
  // gives a REJECTED line on standard output.
  EXPECT_NE(r.err.find("the file is a symbolic link or not a regular file"), std::string::npos) << r.err;
}

// TGF names may hold ',', '[' and ']': the bracketed answer is read with
// the framework's names, and a reading that is not unique is refused.
TEST(Certify, NamesWithCommasAndBrackets) {
  // x,y defeats b, leaving [c] and "d," to attack each other. The preferred sets are therefore
  // {x,y and [c]} and {x,y and d,}; joined by commas, the second reads "x,y,d,", which cannot
  // simply be split at its commas.
  const std::string tgf = tool::write_file("cert_commas.tgf", "x,y\nb\n[c]\nd,\n#\nx,y b\nb [c]\n[c] d,\nd, [c]\n");
  for (const char* task : {"EE-PR", "EE-CO", "EE-ST", "SE-PR", "SE-ST", "EE-GR", "DS-PR", "DC-CO"}) {
    const std::string dir = fresh_dir("cert_commas");
    EXPECT_EQ(round_trip(task, tgf, "d,", dir), "") << task;
  }
  // "p,q" and the pair p, q print alike.
  const std::string twice = tool::write_file("cert_twice.tgf", "p\nq\np,q\n#\n");
  const std::string dir = fresh_dir("cert_twice");
  // With no attacks the one stable extension holds all three names. It prints as p,q,p,q, which
  // splits as p / q / p,q but also as p,q / p / q, so even the solver's own answer is refused.
  ASSERT_EQ(tool::run({"-p", "SE-ST", "-f", twice, "--certify", dir}).status, 0);
  const auto r = check({"-p", "SE-ST", "-f", twice, dir});
  EXPECT_EQ(r.out, "REJECTED answer: its names can be read in more than one way\n");
}

TEST(Certify, CheckerFailsOnUnreadableInput) {
  const std::string apx = std::string(TARVIND_EXAMPLES) + "/chain.apx";
  const std::string empty = fresh_dir("cert_empty");
  // fresh_dir leaves no folder behind; here it must exist but hold no answer.
  fs::create_directories(empty);
  const struct {
    std::vector<std::string> args;
    const char* fail;
  } cases[] = {
      {{"-p", "EE-PR", "-f", apx, empty}, "Fail: could not read"},
      {{"-p", "EE-PR", "-f", empty + "/missing.apx", empty}, "Fail: could not open"},
      {{"-p", "EE-SST", "-f", apx, empty}, "Fail: task EE-SST"},
      {{"-p", "DC-PR", "-f", apx, empty}, "Fail: -a is needed"},
      {{"-p", "EE-PR", "-f", apx}, "Fail: -p, -f and the certificate's folder are needed"},
      {{"-p", "DC-CO", "-f", std::string(TARVIND_EXAMPLES) + "/fork.aba", "-a", "9", empty},
       "Fail: no atom is numbered \"9\""},
      {{"-p", "DC-CO", "-f", std::string(TARVIND_EXAMPLES) + "/fork.aba", "-a", "1", empty}, "Fail: could not read"},
  };
  for (const auto& c : cases) {
    const auto r = check(c.args);
    EXPECT_EQ(r.status, 1) << c.fail;
    // A failure gives no verdict at all. Its status is 1, just like a rejection, so only the
    // output tells the two apart.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.fail), std::string::npos) << r.err;
  }
}

TEST(Drat, HandMadeProofs) {
  // Every assignment of 1 and 2 falsifies one clause.
  const std::vector<int> all4 = {1, 2, 0, -1, 2, 0, 1, -2, 0, -1, -2, 0};
  // Satisfied by 1 true and 2 false, so no sound proof can reach the empty clause.
  const std::vector<int> sat2 = {1, 2, 0, -1, -2, 0};
  // Here (1) is RUP: assuming -1 forces 2 from (1 2), which falsifies (1 -2). Once (1 2) is
  // deleted, -1 only forces -2 and no conflict follows.
  const std::vector<int> chain = {1, 2, 0, 1, -2, 0, -1, 3, 0, -1, -3, 0};
  const struct {
    const char* what;
    // Literals in one flat list, each clause closed by 0; {1, 0, 0} is the clause (1) followed by
    // the empty clause.
    std::vector<int> formula;
    // On all4, "2 0" is RUP: -2 forces 1, against (-1 2). After it, 2 forces 1, against (-1 -2),
    // which gives the empty clause. Lemma (4) passes as RAT because no clause holds -4; (-4) then
    // has (4) to resolve with and fails.
    const char* proof;
    bool ok;
    // Compared in full, and empty for an accepted proof.
    const char* why;
  } cases[] = {
      {"RUP steps", all4, "2 0\n0\n", true, ""},
      {"RUP with deletions and comments", all4, "c a comment\n2 0\nd -1 2 0\nd 1 2 0\n0\n", true, ""},
      {"RAT-only step on a fresh variable", all4, "4 0\n2 0\n0\n", true, ""},
      {"RAT fails against an earlier lemma", all4, "4 0\n-4 0\n0\n", false, "line 2: the lemma is neither RUP nor RAT"},
      {"neither RUP nor RAT", sat2, "1 0\n0\n", false, "line 1: the lemma is neither RUP nor RAT"},
      {"no empty clause", all4, "2 0\n", false, "the proof does not derive the empty clause"},
      {"empty clause too early", all4, "0\n", false, "line 1: the lemma is neither RUP nor RAT"},
      // Without (1 2) the lemma (1) no longer follows.
      {"deletion honoured", chain, "d 1 2 0\n1 0\n0\n", false, "line 2: the lemma is neither RUP nor RAT"},
      {"deletion in another literal order", chain, "d 2 1 0\n1 0\n0\n", false, "line 2: the lemma is neither RUP nor RAT"},
      {"formula with the empty clause", {1, 0, 0}, "0\n", true, ""},
      {"binary proof", all4, "a\x02\x00", false, "line 1: not a text DRAT line"},
      {"unclosed clause", all4, "2", false, "line 1: a clause without its closing 0"},
  };
  for (const auto& c : cases) {
    const DratVerdict v = check_drat(3, c.formula, c.proof);
    EXPECT_EQ(v.ok, c.ok) << c.what;
    EXPECT_EQ(v.why, c.why) << c.what;
  }
}
