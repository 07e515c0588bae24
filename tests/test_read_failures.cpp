// A read that fails is a failure, never the end of the input: every reader
// under an input that breaks part-way, a failing disk under the binary, and
// compressed and piped input, intact and damaged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "compress.h"
#include "io/i23.h"
#include "io/input.h"
#include "io/parser.h"
#include "model/AAF.h"
#include "model/Pred.h"
#include "tool.h"

using namespace tarvind;

namespace {

// Hands out `text` up to `cut` bytes, then fails as a disk would.
class BreakingBuf : public std::streambuf {
 public:
  BreakingBuf(std::string text, size_t cut) : data(std::move(text)), left(cut) {}

 protected:
  // The first call hands out everything up to the cut as one chunk and the next call throws: with
  // cut 5 the reader gets 5 bytes, then a ReadError. The test for left == 0 comes before the one
  // for end of input, so a cut equal to the text's length still fails instead of ending normally.
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (left == 0) throw ReadError("Could not read file \"x\": Input/output error");
    const size_t k = std::min<size_t>(left, data.size() - at);
    if (k == 0) return traits_type::eof();
    setg(&data[at], &data[at], &data[at] + k);
    at += k;
    left -= k;
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string data;
  size_t left, at = 0;
};

using packed::bzip2;
using packed::gzip;
using packed::xz;

const char* const APX = "arg(a).\narg(b).\natt(b,a).\natt(a,b).\n";

}  // namespace

TEST(ReadFailures, EveryReaderStopsOnABrokenInput) {
  const struct {
    const char* name;
    std::string text;
    void (*read)(std::istream&);
  } readers[] = {
      {"apx", APX, [](std::istream& in) { AAF aaf; parseAPX(aaf, in); }},
      {"tgf", "a\nb\n#\nb a\na b\n", [](std::istream& in) { AAF aaf; parseTGF(aaf, in); }},
      {"i23", "p af 2\n2 1\n1 2\n", [](std::istream& in) { AAF aaf; parseI23(aaf, in); }},
      {"pred", "a,YES,0.9;\nb,NO,0.2;\n", [](std::istream& in) { Pred p; parsePred(p, in); }},
  };
  // The cuts fall before the first byte, inside the text and one byte short of its end. The last
  // loses only the final line end, so a reader that took the failure for the end of input would
  // seem to have read everything.
  for (const auto& r : readers)
    for (const size_t cut : {size_t{0}, size_t{5}, r.text.size() - 1}) {
      SCOPED_TRACE(std::string(r.name) + " cut at " + std::to_string(cut));
      BreakingBuf buf(r.text, cut);
      std::istream in(&buf);
      // Stream functions catch what the buffer throws and only set badbit. With badbit in the
      // exception mask they rethrow the original ReadError, so it can reach the caller.
      in.exceptions(std::ios::badbit);
      EXPECT_THROW(r.read(in), ReadError);
    }
}

TEST(ReadFailures, AFailingDiskEndsTheRunWithAFailure) {
  // Both arguments stable only when the whole file is read: cut after 16
  // bytes the framework would have no attacks and answer [[a,b]].
  const std::string apx = tool::write_file("disk.apx", APX);
  const std::string tgf = tool::write_file("disk.tgf", "a\nb\n#\nb a\na b\n");
  const std::string af = tool::write_file("disk.af", "p af 2\n2 1\n1 2\n");
  const std::string pred = tool::write_file("disk.pred", "a,YES,0.9;\nb,NO,0.2;\n");
  const struct {
    std::vector<std::string> args;
    // Number of bytes after which reading fails. 6 ends the TGF text right after its # line, 9
    // falls inside the first attack of the i23 text, and the last case comes to 36 + 4 = 40.
    int after;
  } cases[] = {
      {{"-p", "EE-ST", "-f", apx}, 16},
      {{"-p", "EE-ST", "-f", tgf}, 6},
      {{"-p", "EE-ST", "-f", af}, 9},
      // The framework is read whole; the prediction file breaks.
      {{"-p", "DC-PR", "-f", apx, "-a", "a", "-pred", pred}, static_cast<int>(std::string(APX).size()) + 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[3]);
    const auto r = tool::run_child(c.args, [after = c.after] {
      // The dynamic loader reads this variable when a program starts and loads the named library
      // ahead of the others.
      setenv("LD_PRELOAD", TARVIND_READ_FAULT, 1);
      setenv("TARVIND_FAULT_AFTER", std::to_string(after).c_str(), 1);
      // An AddressSanitizer build refuses to start when another library is loaded before its
      // runtime, so that order check is turned off, along with the leak check.
      setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Fail: Could not read file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Input/output error"), std::string::npos) << r.err;
  }
}

TEST(ReadFailures, CompressedAndPipedInput) {
  // The answer for the uncompressed file is the yardstick: each packed file holds the same four
  // lines and must give the same output.
  const std::string plain = tool::run({"-p", "EE-ST", "-f", tool::write_file("c.apx", APX)}).out;
  ASSERT_NE(plain.find("[[a],[b]]"), std::string::npos) << plain;
  const std::string i23 = "p af 2\n2 1\n1 2\n";
  struct Packed {
    const char* name;
    std::string bytes;
  } packed[] = {{"c.apx.gz", gzip(APX)},
                {"c.apx.xz", xz(APX)},
                {"c.apx.bz2", bzip2(APX)},
                // Concatenated members read as one text.
                {"cat.apx.gz", gzip("arg(a).\narg(b).\n") + gzip("att(b,a).\natt(a,b).\n")},
                {"cat.apx.bz2", bzip2("arg(a).\narg(b).\n") + bzip2("att(b,a).\natt(a,b).\n")}};
  for (const Packed& p : packed) {
    SCOPED_TRACE(p.name);
    const auto r = tool::run({"-p", "EE-ST", "-f", tool::write_file(p.name, p.bytes)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plain);
    // Damaged: cut short, or a byte in the middle changed.
    std::string cut = p.bytes.substr(0, p.bytes.size() - 6), flipped = p.bytes;
    flipped[flipped.size() / 2] ^= 0x5a;
    // The cut drops 6 bytes, which for gzip lie within the 8-byte trailer, so the packed text is
    // still complete and only the short trailer shows the damage. The XOR with a nonzero value is
    // sure to change its byte.
    for (const std::string& bad : {cut, flipped}) {
      const auto b = tool::run({"-p", "EE-ST", "-f", tool::write_file(std::string("bad-") + p.name, bad)});
      EXPECT_EQ(b.status, 1) << b.out;
      EXPECT_EQ(b.out, "");
      EXPECT_NE(b.err.find("Fail: Could not read file"), std::string::npos) << b.err;
    }
  }
  // The format shows through the compression ending.
  const std::string in_path = tool::write_file("stdin.af", i23);
  const std::string plain_i23 = tool::run({"-p", "EE-ST", "-f", in_path}).out;
  const auto af = tool::run({"-p", "EE-ST", "-f", tool::write_file("c.af.gz", gzip(i23))});
  EXPECT_EQ(af.out, plain_i23);

  // Standard input, with -fo naming the format.
  auto from_stdin = [&](std::vector<std::string> args) {
    return tool::run_child(args, [&] {
      const int fd = open(in_path.c_str(), O_RDONLY);
      dup2(fd, 0);
      close(fd);
    });
  };
  const auto piped = from_stdin({"-p", "EE-ST", "-f", "-", "-fo", "i23"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, plain_i23);
  // Standard input has no file name whose ending could show the format, so without -fo the run
  // must fail and print no answer.
  const auto unnamed = from_stdin({"-p", "EE-ST", "-f", "-"});
  EXPECT_EQ(unnamed.status, 1);
  EXPECT_EQ(unnamed.out, "");
  EXPECT_EQ(tool::without_timings(unnamed.err), "Fail: Standard input needs -fo (the format: apx, tgf, i23 or aba)\n");
}

TEST(ReadFailures, LongI23TokensAreCutInTheFailureLine) {
  const std::string token(100000, '7');
  // The x keeps the token from being a number, so the run must fail on it. The error output has to
  // stay under 400 bytes although the token has 100001.
  const auto r = tool::run({"-p", "EE-ST", "-f", tool::write_file("long.af", "p af 2\n1 x" + token + "\n")});
  EXPECT_EQ(r.status, 1);
  EXPECT_LT(r.err.size(), 400u) << r.err.substr(0, 300);
  EXPECT_NE(r.err.find("...\""), std::string::npos) << r.err.substr(0, 300);
}
