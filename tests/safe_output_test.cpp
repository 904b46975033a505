// What the program writes and shows of outside text: files written whole or not at all, new
// files never written over, the desktop's list of folders read without blocking, control
// characters escaped in messages, and the headless driver refusing hostile outputs and lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/base/escape.h"
#include "host/script/recorder.h"
#include "host/base/safe_file.h"
#include "host/base/screenshot_path.h"
#include "host/script/script.h"
#include "tests/child_process.h"

namespace morbane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

using child::Environment;
using child::FreshDir;
using child::Process;
using child::ReadFile;

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Files in `dir` whose names start with ".morbane-": temporary files left behind.
int LeftOvers(const fs::path& dir) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(".morbane-", 0) == 0) ++count;
  return count;
}

FileWriter Text(const std::string& text) {
  return [text](std::FILE* file, std::string*) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
  };
}

// Writes half of its text, then fails as a full disk would.
FileWriter HalfThenFail(const std::string& text) {
  return [text](std::FILE* file, std::string* reason) {
    std::fwrite(text.data(), 1, text.size() / 2, file);
    std::fflush(file);
    *reason = "no space left";
    return false;
  };
}

TEST(EscapedTest, WritesOutControlCharactersAndBytesThatAreNoUtf8) {
  struct Case {
    std::string text, shown;
  };
  const std::vector<Case> cases = {
      {"plain.png", "plain.png"},
      {"dir/a b \"c\" \\d", "dir/a b \"c\" \\d"},
      {"画像 と 写真", "画像 と 写真"},
      {"\x1b[2J\x1b]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {std::string("nul\0here", 8), "nul\\x00here"},
      {"del\x7F", "del\\x7F"},
      {"\xC2\x9B"
       "31m",
       "\\u009B31m"},            // the C1 control CSI, in UTF-8
      {"\xC2\xA0", "\xC2\xA0"},  // a no-break space is no control
      {"\x9B"
       "31m",
       "\\x9B31m"},                // a lone byte that is no UTF-8
      {"\xE3\x81", "\\xE3\\x81"},  // a character cut short
  };
  for (const Case& c : cases) EXPECT_EQ(Escaped(c.text), c.shown) << c.shown;
}

// A long text is cut at the last whole character that fits, and the mark says so; what fits is
// never cut, and a cut never splits a character into bytes written out.
TEST(EscapedTest, CutsALongTextShortWithAMark) {
  struct Case {
    std::string text;
    std::size_t longest;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {std::string(kShownBytes, 'a'), kShownBytes, std::string(kShownBytes, 'a')},
      {std::string(kShownBytes + 1, 'a'), kShownBytes, std::string(kShownBytes, 'a') + "..."},
      {std::string(100000, 'a'), kShownBytes, std::string(kShownBytes, 'a') + "..."},
      {"abcdef", 3, "abc..."},
      {"ab\xE7\x94\xBB", 3, "ab..."},                        // 画 does not fit whole
      {"a\xE7\x94\xBB\xE9\x9D\xA2", 4, "a\xE7\x94\xBB..."},  // 画 fits, 面 does not
      {"\\x1b\\x1b\\x1b", 4, "\\x1b..."},                    // counted in the text's own bytes
      {"\\x1B\x1b\x1b", 6, "\\x1B\\x1B\\x1B"},
      {"\x1b\x1b\x1b\x1b", 2, "\\x1B\\x1B..."},
      {"\xE3\x81", 1, "\\xE3..."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Escaped(c.text, c.longest), c.shown) << c.text.substr(0, 40) << " at " << c.longest;
}

TEST(WriteFileWholeTest, WritesRegularFilesAndNewOnesAndRefusesTheRest) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& dir);  // puts something at dir/out
    bool written;
    std::string problem;  // a part of the error when refused
  };
  const std::vector<Case> cases = {
      {"nothing there", [](const fs::path&) {}, true, ""},
      {"a file", [](const fs::path& dir) { Write(dir / "out", "old"); }, true, ""},
      {"a link to a file",
       [](const fs::path& dir) {
         Write(dir / "real", "old");
         fs::create_symlink("real", dir / "out");
       },
       true, ""},
      {"a link to nothing", [](const fs::path& dir) { fs::create_symlink("none", dir / "out"); },
       false, "a link to nothing"},
      {"a folder", [](const fs::path& dir) { fs::create_directory(dir / "out"); }, false, "folder"},
      {"a FIFO", [](const fs::path& dir) { ASSERT_EQ(mkfifo((dir / "out").c_str(), 0644), 0); },
       false, "not a regular file"},
      {"a link to /dev/null",
       [](const fs::path& dir) { fs::create_symlink("/dev/null", dir / "out"); }, false,
       "not a regular file"},
      {"a link to standard output",
       [](const fs::path& dir) { fs::create_symlink("/dev/stdout", dir / "out"); }, false,
       "not a"},  // a regular file or an open stream, whatever this test's output goes to
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = FreshDir("targets");
    c.make(dir);
    std::string error;
    EXPECT_EQ(WriteFileWhole((dir / "out").string(), Text("new"), &error), c.written) << error;
    if (c.written) {
      EXPECT_EQ(ReadFile(dir / "out"), "new");
    } else {
      EXPECT_NE(error.find("cannot write " + (dir / "out").string()), std::string::npos) << error;
      EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
    EXPECT_EQ(LeftOvers(dir), 0);
  }
  // A link stays a link; the file it points to is replaced, keeping its permissions.
  const fs::path dir = FreshDir("link");
  Write(dir / "real", "old");
  fs::permissions(dir / "real", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real", dir / "out");
  ASSERT_TRUE(WriteFileWhole((dir / "out").string(), Text("new"), nullptr));
  EXPECT_TRUE(fs::is_symlink(dir / "out"));
  EXPECT_EQ(ReadFile(dir / "real"), "new");
  EXPECT_EQ(fs::status(dir / "real").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(WriteFileWholeTest, AFailedWriteLeavesWhatWasThere) {
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "over a file" : "a new file");
    const fs::path dir = FreshDir("failed");
    if (existing) Write(dir / "out.png", "the old picture");
    std::string error;
    EXPECT_FALSE(WriteFileWhole((dir / "out.png").string(), HalfThenFail("a new picture"), &error));
    EXPECT_NE(error.find("no space left"), std::string::npos) << error;
    EXPECT_EQ(fs::exists(dir / "out.png"), existing);
    if (existing) {
      EXPECT_EQ(ReadFile(dir / "out.png"), "the old picture");
    }
    EXPECT_EQ(LeftOvers(dir), 0);
  }
  std::string error;
  EXPECT_FALSE(WriteFileWhole((FreshDir("missing") / "none" / "out").string(), Text("x"), &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST(WriteNewFileTest, ClaimsTheNameAndNeverWritesOverAnything) {
  const fs::path dir = FreshDir("new");
  std::string error;
  EXPECT_EQ(WriteNewFile((dir / "a.png").string(), Text("new"), &error), NewFileResult::kWritten);
  EXPECT_EQ(ReadFile(dir / "a.png"), "new");
  // Taken: a file, a link to a file, a link to nothing. None is touched.
  Write(dir / "victim", "keep");
  fs::create_symlink("victim", dir / "link.png");
  fs::create_symlink("nowhere", dir / "dangling.png");
  for (const char* name : {"a.png", "link.png", "dangling.png"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(WriteNewFile((dir / name).string(), Text("over"), &error), NewFileResult::kTaken);
  }
  EXPECT_EQ(ReadFile(dir / "a.png"), "new");
  EXPECT_EQ(ReadFile(dir / "victim"), "keep");
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  // A failed write leaves no half picture under the name.
  EXPECT_EQ(WriteNewFile((dir / "b.png").string(), HalfThenFail("picture"), &error),
            NewFileResult::kFailed);
  EXPECT_NE(error.find("cannot write " + (dir / "b.png").string() + ": no space left"),
            std::string::npos)
      << error;
  EXPECT_FALSE(fs::exists(dir / "b.png"));
  EXPECT_EQ(WriteNewFile((dir / "none" / "c.png").string(), Text("x"), &error),
            NewFileResult::kFailed);
  // Opened to be written as the program goes: the same claim.
  NewFileResult result = NewFileResult::kFailed;
  std::FILE* file = OpenNewFile((dir / "keys.txt").string(), &result, &error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_EQ(result, NewFileResult::kWritten);
  std::fputs("key Space\n", file);
  std::fclose(file);
  EXPECT_EQ(ReadFile(dir / "keys.txt"), "key Space\n");
  EXPECT_EQ(OpenNewFile((dir / "link.png").string(), &result, &error), nullptr);
  EXPECT_EQ(result, NewFileResult::kTaken);
  EXPECT_EQ(ReadFile(dir / "victim"), "keep");
}

// A file claimed to be written as the program goes and closed with nothing in it is given back:
// the name is free again. A file with anything in it stays, and so does whatever another program
// has put at the name since the claim.
TEST(WriteNewFileTest, AClaimWithNothingWrittenIsTakenBack) {
  const fs::path dir = FreshDir("claim");
  const std::string path = (dir / "record.txt").string();
  std::string error;
  NewFileResult result = NewFileResult::kFailed;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::FILE* file = OpenNewFile(path, &result, &error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(CloseNewFile(file, path));
    EXPECT_FALSE(fs::exists(path));  // claimed again in the next round
  }
  // Written, if only what is still buffered: kept.
  std::FILE* file = OpenNewFile(path, &result, &error);
  ASSERT_NE(file, nullptr) << error;
  std::fputs("k", file);
  EXPECT_TRUE(CloseNewFile(file, path));
  EXPECT_EQ(ReadFile(path), "k");
  // Another file moved in under the name: never removed.
  const std::string other = (dir / "other.txt").string();
  file = OpenNewFile(other, &result, &error);
  ASSERT_NE(file, nullptr) << error;
  Write(dir / "theirs", "");
  fs::rename(dir / "theirs", other);
  EXPECT_TRUE(CloseNewFile(file, other));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(CloseNewFile(nullptr, other));
  fs::remove_all(dir);
}

// A record asked for in a window that cannot open leaves no file behind, so the same command
// meets the same fault again, not a refusal of its record.
TEST(WriteNewFileTest, ARecordOfARunThatNeverStartedLeavesNoFile) {
  const fs::path dir = FreshDir("record_never");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Process run({MORBANE_BINARY, "--record", "r.txt"},
                Environment({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}),
                dir);
    const std::optional<int> status = run.Wait(milliseconds(20000));
    ASSERT_TRUE(status) << "it hangs";
    EXPECT_EQ(*status, 1);
    EXPECT_NE(run.Errors().find("no display"), std::string::npos) << run.Errors();
    EXPECT_FALSE(fs::exists(dir / "r.txt"));
  }
}

// The desktop's list of folders: a FIFO with no writer, an endless device, or a file too long to
// be one give nothing, at once.
TEST(PicturesFolderTest, TheListOfFoldersIsReadOnlyFromARegularFileOfSmallSize) {
  const fs::path dir = FreshDir("dirs");
  const std::string line = "XDG_PICTURES_DIR=\"/somewhere\"\n";
  Write(dir / "plain", line);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_symlink("plain", dir / "link");
  // The line past the first 64 KB is not read; one within is.
  Write(dir / "long", std::string(kLongestDirsFile, '#') + "\n" + line);
  Write(dir / "within", "#" + std::string(kLongestDirsFile - line.size() - 2, ' ') + "\n" + line);
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"plain", line}, {"link", line}, {"fifo", ""}, {"zero", ""}, {"missing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read on another thread, so that a read that blocks fails the test instead of hanging it.
    auto text = std::make_shared<std::optional<std::string>>();
    auto done = std::make_shared<bool>(false);
    std::thread([=] {
      *text = ReadDirsFile(dir / c.name);
      *done = true;
    }).detach();
    for (int i = 0; i < 200 && !*done; ++i) std::this_thread::sleep_for(milliseconds(10));
    ASSERT_TRUE(*done) << "the read blocks";
    EXPECT_EQ(**text, c.text);
  }
  EXPECT_EQ(PicturesDirIn(ReadDirsFile(dir / "long"), ""), std::nullopt);
  EXPECT_EQ(PicturesDirIn(ReadDirsFile(dir / "within"), ""), "/somewhere");
}

// ---- The headless driver's outputs and lines, through the program ------------------------------

struct Ran {
  int status = -100;
  std::string errors;
};

// Runs the program on `script` in `dir`, under a shell that may first limit the process.
Ran Headless(const fs::path& dir, const std::string& script, const std::vector<std::string>& args,
             const std::string& limit = "") {
  Write(dir / "script.txt", script);
  std::string command = limit + " exec \"$0\" --headless script.txt";
  for (std::size_t i = 0; i < args.size(); ++i) command += " \"${" + std::to_string(i + 1) + "}\"";
  std::vector<std::string> argv = {"sh", "-c", command, MORBANE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  Process process(argv, Environment({}), dir);
  Ran run;
  const std::optional<int> status = process.Wait(milliseconds(60000));
  if (!status) {
    ADD_FAILURE() << "it hangs";
    return run;
  }
  run.status = *status;
  run.errors = process.Errors();
  return run;
}

// A disk that fills during a shot: the file size limit makes every write past 2 KB fail, as a
// full disk does. The picture that was there stays whole; nothing is left behind.
TEST(HeadlessOutputTest, AShotOntoAFullDiskKeepsThePictureThatWasThere) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> args;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"a shot line", "key Space\nshot old.png\nstop\n", {}, "script line 2: cannot write old.png"},
      {"--screenshot", "key Space\n", {"--screenshot", "old.png"}, "cannot write old.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = FreshDir("full");
    Write(dir / "old.png", "the old picture");
    // SIGXFSZ ignored, so that the write fails with an error instead of ending the program.
    const Ran run = Headless(dir, c.script, c.args, "ulimit -f 2; trap '' XFSZ;");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.problem), std::string::npos) << run.errors;
    EXPECT_EQ(ReadFile(dir / "old.png"), "the old picture");
    EXPECT_EQ(LeftOvers(dir), 0);
  }
}

// Outputs that are no regular file are refused at once, and what is there is left alone.
TEST(HeadlessOutputTest, OutputsThatAreNoFileAreRefusedWithoutBlocking) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"text", "text fifo\nstop\n", {}},
      {"shot", "shot fifo\nstop\n", {}},
      {"--text", "stop\n", {"--text", "fifo"}},
      {"--screenshot", "stop\n", {"--screenshot", "fifo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = FreshDir("fifo");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    const Ran run = Headless(dir, c.script, c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cannot write fifo: it is not a regular file"), std::string::npos)
        << run.errors;
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  }
  // Standard output, here a file, is refused too: replacing the file would lose what was
  // written to it before.
  const fs::path dir = FreshDir("device");
  const Ran run = Headless(dir, "stop\n", {"--text", "/dev/stdout"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("cannot write /dev/stdout: it names an open stream"), std::string::npos)
      << run.errors;
}

// A line with a control character is malformed, with its line number, and the message shows the
// character written out: no file is written under a name cut short at a NUL, and no escape
// sequence reaches the terminal.
TEST(HeadlessOutputTest, HostileLinesAreMalformedAndShownEscaped) {
  struct Case {
    const char* name;
    std::string script;
    std::string shown;  // what the message shows of the line
  };
  const std::vector<Case> cases = {
      {"a NUL in a file name", std::string("key Space\nshot victim\0.png\n", 27),
       "script.txt:2: control character \\x00 in the line: shot victim\\x00.png"},
      {"two carriage returns", "key Space\ntext victim\r\r\n",
       "script.txt:2: control character \\r in the line: text victim\\r"},
      {"an escape sequence", "# ok\njump \x1b[2J\x1b[31m\n",
       "script.txt:2: control character \\x1B in the line: jump \\x1B[2J\\x1B[31m"},
      {"a C1 escape",
       "key Space\nkey \xC2\x9B"
       "31m\n",
       "script.txt:2: control character \\u009B in the line: key \\u009B31m"},
      {"a command of bytes that are no UTF-8",
       "\x9B"
       "31m\n",
       "script.txt:1: unknown command \"\\x9B31m\": \\x9B31m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = FreshDir("hostile");
    Write(dir / "victim", "keep");
    const Ran run = Headless(dir, c.script, {});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "morbane: " + c.shown + "\n");
    EXPECT_EQ(ReadFile(dir / "victim"), "keep");
  }
  // An argument is shown escaped too.
  const Ran run = Headless(FreshDir("argument"), "stop\n", {"--bogus\x1b[2J"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("unknown option --bogus\\x1B[2J;"), std::string::npos) << run.errors;
}

// Whether `message` is one line as a terminal shows it: no control character but its line end,
// neither ASCII (ESC, BEL, CR, ...) nor DEL nor C1 in UTF-8 or as a lone byte.
::testing::AssertionResult IsOneTameLine(const std::string& message) {
  if (message.empty() || message.back() != '\n')
    return ::testing::AssertionFailure() << "no line end: " << Escaped(message, 100000);
  for (std::size_t i = 0; i + 1 < message.size(); ++i) {
    const auto b = static_cast<unsigned char>(message[i]);
    const bool c1 = b == 0xC2 && i + 2 < message.size() &&
                    static_cast<unsigned char>(message[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(message[i + 1]) <= 0x9F;
    if (b < 0x20 || b == 0x7F ||
        (b >= 0x80 && b <= 0x9F && i > 0 && static_cast<unsigned char>(message[i - 1]) < 0xC0) ||
        c1)
      return ::testing::AssertionFailure() << "control byte " << static_cast<int>(b) << " at " << i
                                           << ": " << Escaped(message, 100000);
  }
  return ::testing::AssertionSuccess();
}

// Every message that repeats an argument, a file name or a script's name shows it on one line,
// with escape sequences, titles and bells written out, and a long one cut short with a mark:
// the refusal of a command line, a script that cannot be read, a record that cannot be made.
TEST(HostileTextTest, MessagesShowArgumentsAndNamesOnOneLineWrittenOutAndCut) {
  const std::string huge(100000, '7');
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string shown;  // a part of the message
    bool cut = false;   // the message says that it cut something short
  };
  const std::vector<Case> cases = {
      {{"--stage", "\x1b]0;x\x07-4-1"}, 2, "'\\x1B]0;x\\x07'"},
      {{"--stage", "6-1\n-1"}, 2, "--stage '6-1\\n-1'"},
      {{"--stage", "1-6-" + huge}, 2, "--stage '1-6-777", true},
      {{"--stage", huge + "-6-3"}, 2, "not '777", true},
      {{"--language", "\x1b[2Jxx"}, 2, "not '\\x1B[2Jxx'"},
      {{"--language",
        "\x9b"
        "2J"},
       2,
       "not '\\x9B2J'"},
      {{"--language", huge}, 2, "not '777", true},
      {{"--scale", "\x1b[31m"}, 2, "not '\\x1B[31m'"},
      {{"--bogus\r\x1b[K"}, 2, "'--bogus\\r\\x1B[K'"},
      {{"--" + huge}, 2, "unknown option '--777", true},
      {{"--replay", "in\x1b[7m.txt"}, 2, "in\\x1B[7m.txt"},
      {{"--record",
        "no\x07"
        "folder/r.txt"},
       2,
       "no\\x07folder/r.txt"},
      {{"--headless", "\x1b]2;t\x07.txt"}, 2, "\\x1B]2;t\\x07.txt"},
      {{"--headless", "s.txt", "--language", "\x1b[2J"}, 2, "not '\\x1B[2J'"},
      {{"--headless", "s.txt", "--stage",
        "\xc2\x9b"
        "31m-6-3"},
       2,
       "'\\u009B31m'"},
      {{"--headless", "s.txt", "--\x1b[2J"}, 2, "unknown option --\\x1B[2J"},
      {{"--headless", "s.txt", "x\n\x1b[2J"}, 2, "(x\\n\\x1B[2J)"},
      {{"--headless", std::string(5000, 'n')}, 2, "cannot read script nnn", true},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += " [" + Escaped(a, 40) + "]";
    SCOPED_TRACE("morbane" + name);
    const fs::path dir = FreshDir("hostile_text");
    std::vector<std::string> argv = {MORBANE_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Process run(argv,
                Environment({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}),
                dir);
    const std::optional<int> status = run.Wait(milliseconds(20000));
    ASSERT_TRUE(status) << "it hangs";
    EXPECT_EQ(*status, c.status);
    const std::string errors = run.Errors();
    EXPECT_TRUE(IsOneTameLine(errors));
    EXPECT_EQ(errors.rfind("morbane: ", 0), 0u) << Escaped(errors, 300);
    EXPECT_NE(errors.find(c.shown), std::string::npos) << Escaped(errors, 300);
    EXPECT_EQ(errors.find(std::string(kCutMark)) != std::string::npos, c.cut)
        << Escaped(errors, 300);
    // Each piece of outside text at most kShownBytes, written out at most four times as long.
    EXPECT_LT(errors.size(), 3 * (4 * kShownBytes + kCutMark.size()) + 200) << errors.size();
  }
}

// A record whose write fails (here: the file size limit, as a full disk does) says so once, with
// the record's name written out.
TEST(HostileTextTest, TheRecordsWriteErrorShowsItsNameWrittenOut) {
  const fs::path dir = FreshDir("record_full");
  const fs::path path = dir / "rec\x1b[7m.txt";
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(pipe_ends[1], 2);
    close(pipe_ends[0]);
    std::string error;
    std::optional<ScriptFile> file = ScriptFile::Create(path.string(), &error);
    if (!file) _exit(10);
    signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &none);
    file->Write("key Space\n");
    file->Write("key Space\n");  // already failed: not said again
    _exit(file->Ok() ? 11 : 0);
  }
  close(pipe_ends[1]);
  std::string errors;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) errors.append(buffer, n);
  close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(IsOneTameLine(errors));
  EXPECT_NE(errors.find("cannot write the record " + Escaped(path.string()) + ": "),
            std::string::npos)
      << Escaped(errors);
  fs::remove_all(dir);
}

#if !defined(__SANITIZE_ADDRESS__)  // the address sanitizer needs more address space than this
// Running out of memory ends the program with a message and status 1, not an abort.
TEST(HeadlessOutputTest, RunningOutOfMemoryEndsWithAMessage) {
  const fs::path dir = FreshDir("memory");
  // The script is read a line at a time; what costs memory is a long type line's keys, which
  // all wait for the game at once.
  std::string script;
  const std::string line = "type " + std::string(kMaxLineBytes - 10, 'x') + "\n";
  for (int i = 0; i < 4; ++i) script += line;
  const Ran run = Headless(dir, script, {}, "ulimit -v 50000;");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "morbane: out of memory\n");
}
#endif

}  // namespace
}  // namespace morbane
