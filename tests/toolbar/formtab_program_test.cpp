// The built formtab program as the browser runs it: frames over pipes, the
// origin check, the orderly end however it comes, and the desktop program it
// starts.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/session_publisher.h"
#include "tests/support/temp_dir.h"
#include "toolbar/extension_id.h"
#include "toolbar/framing.h"

namespace {

// Runs the built formtab binary as a child with its stdin and stdout on pipes and checks it from
// outside. Start forks and execs it with chosen arguments, home and PATH, ReadMessage rebuilds one
// framed reply with FrameReader, and WaitExit reaps the child and gives its exit status. Each test
// writes frames made by EncodeFrame into the child's stdin and reads the reply from its stdout. It
// then closes stdin or signals the child and expects exit 0, or 1 for a refused caller. RunWith
// runs the one-shot register and unregister commands without pipes, and the session test checks
// the shared session blocks are withdrawn after each of five endings.
constexpr char kProgram[] = KW_BIN_DIR "/formtab";

// Parent-side ends of one started child. Start returns a default Running, with pid -1, when a pipe
// cannot be made, so tests assert pid > 0 before using it.
struct Running {
  pid_t pid = -1;
  int in = -1;   // its stdin
  int out = -1;  // its stdout
};

// Starts formtab (program, the built one unless given) with arguments, in
// home, without a display; path, when given, is its PATH.
Running Start(std::vector<std::string> arguments, const std::string& home,
              const std::string& program = kProgram, const std::string& path = "") {
  // toChild carries the parent's writes to the child's stdin and fromChild carries the child's
  // stdout back. Index 0 is each pipe's read end and index 1 its write end.
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return {};
  const pid_t pid = fork();
  // In the child, the pipe ends become stdin and stdout. The write end of its own stdin is closed,
  // because while the child held a writer there it would never see end of input when the parent
  // closes in.
  if (pid == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    close(toChild[1]);
    close(fromChild[0]);
    // HOME and XDG_CONFIG_HOME point into the test's temporary home so the child's settings and
    // manifests land there; the offscreen Qt platform lets it run with no display.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // An empty path keeps the inherited PATH.
    if (!path.empty()) setenv("PATH", path.c_str(), 1);
    // argv[0] is the program path, followed by the arguments. data() gives writable pointers into
    // the vector's own strings, which live until execv replaces the process, and the list ends in
    // nullptr as execv requires.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit leaves the forked copy without running the test
    // framework's exit handlers, and 127 marks that the program could not be run.
    _exit(127);
  }
  // The parent closes the child's ends, so its in is the child's only writer and out reaches end
  // of file once the child exits.
  close(toChild[0]);
  close(fromChild[1]);
  return {pid, toChild[1], fromChild[0]};
}

// Blocks until pid ends, then returns its exit code, or -1 when it ended another way, such as by
// an unhandled signal.
int WaitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads one frame's message, waiting at most 20 s.
std::string ReadMessage(int fd) {
  // One reader for the whole wait, so a frame split over several reads is built up by Append until
  // Next yields it.
  keyward::formtab::FrameReader reader;
  std::string message;
  char buffer[4096];
  // Any status but Message, NeedMore included, means read more; bytes already buffered are tried
  // before the next blocking read.
  while (reader.Next(message) != keyward::formtab::FrameReader::Status::Message) {
    pollfd p{fd, POLLIN, 0};
    // A timeout and end of file become marker strings instead of failures, so the caller's own
    // expectation shows what happened.
    if (poll(&p, 1, 20000) <= 0) return "<timeout>";
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return "<closed>";
    reader.Append(buffer, static_cast<size_t>(n));
  }
  return message;
}

// The Chromium origin is the accepted first argument. The reply must echo seq 41 and report no
// database in the empty temporary home.
TEST(FormtabProgram, AnswersARequestOverThePipesAndEndsWithItsInput) {
  kwtest::TempDir home;
  Running formtab = Start({std::string("chrome-extension://") + keyward::kExtensionId + "/"}, home.path());
  ASSERT_GT(formtab.pid, 0);
  const std::string frame =
      *keyward::formtab::EncodeFrame(R"({"type":"state","seq":41,"tab":2,"url":"https://example.com/"})");
  // Sent in two pieces, as a pipe may deliver it.
  ASSERT_EQ(write(formtab.in, frame.data(), 3), 3);
  // The first write carries only 3 of the 4 length bytes, so formtab must wait for the rest of the
  // header before reading a length.
  ASSERT_EQ(write(formtab.in, frame.data() + 3, frame.size() - 3), static_cast<ssize_t>(frame.size() - 3));
  const QJsonObject reply =
      QJsonDocument::fromJson(QByteArray::fromStdString(ReadMessage(formtab.out))).object();
  EXPECT_EQ(reply.value("type").toString(), "reply");
  EXPECT_EQ(reply.value("seq").toInt(), 41);
  EXPECT_FALSE(reply.value("state").toObject().value("hasDatabase").toBool());
  // Closing stdin is end of input; formtab must then end by itself with status 0.
  close(formtab.in);
  EXPECT_EQ(WaitExit(formtab.pid), 0);
  close(formtab.out);
}

// Runs formtab with arguments in home; its exit status.
int RunWith(const std::string& home, std::vector<std::string> arguments) {
  // Unlike Start, the child keeps the test's own stdin and stdout and gets no offscreen platform
  // or PATH change.
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(kProgram)};
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(kProgram, argv.data());
    _exit(127);
  }
  return WaitExit(pid);
}

// Starts formtab in home, sends one state request and returns the parsed reply, ending the child
// by closing its input. Each call is a separate start, so two calls in a row show what persists
// between starts in one home.
QJsonObject StateReply(const std::string& home) {
  Running formtab = Start({std::string("chrome-extension://") + keyward::kExtensionId + "/"}, home);
  const std::string frame = *keyward::formtab::EncodeFrame(R"({"type":"state","seq":1,"tab":1,"url":""})");
  EXPECT_EQ(write(formtab.in, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
  const QJsonObject reply =
      QJsonDocument::fromJson(QByteArray::fromStdString(ReadMessage(formtab.out))).object();
  close(formtab.in);
  WaitExit(formtab.pid);
  close(formtab.out);
  return reply;
}

// Registering with a Chromium user data dir writes the manifest under that profile with the built
// program's path. The first start after it carries welcome true and the second has no welcome key.
// After unregistering, the manifest reads back as empty bytes.
TEST(FormtabProgram, RegisteringNamesItselfAndTheFirstStartAfterItAsksForTheWelcomeOnce) {
  kwtest::TempDir home;
  ASSERT_EQ(RunWith(home.path(), {"--register", "--user-data-dir", home.File("profile")}), 0);
  const std::string manifest =
      kwtest::ReadFileBytes(home.File("profile/NativeMessagingHosts/org.keyward.formtab.json"));
  EXPECT_NE(manifest.find(std::string("\"path\": \"") + kProgram + "\""), std::string::npos) << manifest;
  EXPECT_TRUE(StateReply(home.path()).value("welcome").toBool());
  EXPECT_FALSE(StateReply(home.path()).contains("welcome"));
  ASSERT_EQ(RunWith(home.path(), {"--unregister", "--user-data-dir", home.File("profile")}), 0);
  EXPECT_EQ(kwtest::ReadFileBytes(home.File("profile/NativeMessagingHosts/org.keyward.formtab.json")), "");
}

// Firefox given --user-data-dir and an unknown browser name both exit 2. A plain Firefox
// registration writes under .mozilla with the Gecko extension id and creates no Chromium folder.
TEST(FormtabProgram, RegistersForFirefoxInTheHomeWhichHasNoProfileFolder) {
  kwtest::TempDir home;
  const std::string manifest = home.File(".mozilla/native-messaging-hosts/org.keyward.formtab.json");
  EXPECT_EQ(RunWith(home.path(), {"--register", "--browser", "firefox", "--user-data-dir", home.File("p")}),
            2);
  EXPECT_EQ(RunWith(home.path(), {"--register", "--browser", "opera"}), 2);
  ASSERT_EQ(RunWith(home.path(), {"--register", "--browser", "firefox"}), 0);
  EXPECT_NE(kwtest::ReadFileBytes(manifest).find(keyward::kGeckoExtensionId), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(home.File(".config/chromium/NativeMessagingHosts")));
  ASSERT_EQ(RunWith(home.path(), {"--unregister", "--browser", "firefox"}), 0);
  EXPECT_FALSE(std::filesystem::exists(manifest));
}

// Searches the binaries' bytes for the variable name: only the formtab_testseam build may contain
// it, the released formtab must not.
TEST(FormtabProgram, TheReleaseProgramCannotReadAnAnswerFile) {
  const std::string program = kwtest::ReadFileBytes(kProgram);
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.find("FORMTAB_TEST_ANSWERS"), std::string::npos);
  EXPECT_NE(kwtest::ReadFileBytes(KW_BIN_DIR "/formtab_testseam").find("FORMTAB_TEST_ANSWERS"),
            std::string::npos);
}

// The Chromium origin formtab accepts as its only argument; the trailing slash is part of it.
std::string Origin() { return std::string("chrome-extension://") + keyward::kExtensionId + "/"; }

// Frames one message and writes it in a single write. An ASSERT inside a void helper ends only the
// helper, not the calling test.
void Send(const Running& formtab, const std::string& message) {
  const std::string frame = *keyward::formtab::EncodeFrame(message);
  ASSERT_EQ(write(formtab.in, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
}

// The command with id 142, which the test below relies on to publish the browser's session blocks.
constexpr char kLockRequest[] = R"({"type":"command","seq":1,"tab":1,"url":"","id":142})";

// Lock publishes the browser's blocks (nobody logged on); formtab then ends
// as told, and its blocks must go with it.
TEST(FormtabProgram, EveryWayOfEndingWithdrawsTheSessionBlocks) {
  // Each pair is a trace label and a way to end. A positive value is a signal to send, 0 closes
  // formtab's input, and -1 closes its output and then sends one more request.
  const std::vector<std::pair<const char*, int>> endings{{"SIGTERM", SIGTERM},
                                                         {"SIGHUP", SIGHUP},
                                                         {"SIGINT", SIGINT},
                                                         {"input closed", 0},
                                                         {"output closed", -1}};
  // A fresh home and a fresh child for each ending.
  for (const auto& [what, how] : endings) {
    SCOPED_TRACE(what);
    kwtest::TempDir home;
    Running formtab = Start({Origin()}, home.path());
    ASSERT_GT(formtab.pid, 0);
    Send(formtab, kLockRequest);
    ASSERT_NE(ReadMessage(formtab.out).find("\"seq\":1"), std::string::npos);
    // The blocks exist once the command was answered, so the later failed read can only mean
    // formtab withdrew them.
    ASSERT_TRUE(host::ReadSharedSession(host::BrowserSessionBlockNames()).has_value());
    if (how > 0) {
      kill(formtab.pid, how);
    } else if (how == 0) {
      close(formtab.in);
    } else {
      // The next reply finds nobody reading: no SIGPIPE death, an orderly end.
      close(formtab.out);
      Send(formtab, R"({"type":"state","seq":2,"tab":1,"url":""})");
    }
    // WaitExit gives 0 only for a normal exit, so a death by signal reads -1; each ending,
    // including each signal, must be an orderly exit 0.
    EXPECT_EQ(WaitExit(formtab.pid), 0);
    EXPECT_FALSE(host::ReadSharedSession(host::BrowserSessionBlockNames()).has_value());
    // Descriptors closed above are not closed again: in was already closed only when how is 0, and
    // out only when how is -1.
    if (how != 0) close(formtab.in);
    if (how >= 0) close(formtab.out);
  }
}

// The released program on its own, as installed: keyward beside it first,
// else the first on PATH (stand-ins that write down how they were started).
TEST(FormtabProgram, TheDesktopProgramIsFoundBesideFormtabElseOnPath) {
  // Runs twice, first with keyward only in the path folder and then also beside the copied
  // formtab, where that one must be chosen.
  for (const bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "beside" : "on PATH");
    kwtest::TempDir dir;
    const std::string started = dir.File("started.txt");
    std::filesystem::create_directories(dir.File("bin"));
    std::filesystem::create_directories(dir.File("path"));
    const std::string program = dir.File("bin/formtab");
    // formtab is copied into bin, so beside it means this folder and not the build folder.
    std::filesystem::copy_file(kProgram, program);
    // Writes a shell script that records its label and its arguments into started.txt, and makes
    // it executable for its owner.
    const auto standIn = [&started](const std::string& file, const char* who) {
      kwtest::WriteFileBytes(file, std::string("#!/bin/sh\necho \"") + who + " $*\" > '" + started + "'\n");
      std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    };
    standIn(dir.File("path/keyward"), "path");
    if (beside) standIn(dir.File("bin/keyward"), "beside");
    // PATH lists the path folder before the system folders, so a keyward found through PATH is the
    // script written there.
    Running formtab = Start({Origin()}, dir.path(), program, dir.File("path") + ":/usr/bin:/bin");
    ASSERT_GT(formtab.pid, 0);
    // Command id 109 is the request this test expects to start the desktop program.
    Send(formtab, R"({"type":"command","seq":1,"tab":1,"url":"","id":109})");
    ASSERT_NE(ReadMessage(formtab.out).find("\"seq\":1"), std::string::npos);
    // Started detached: wait for its line, at most 20 s.
    for (int i = 0; i < 2000 && kwtest::ReadFileBytes(started).empty(); ++i) usleep(10000);
    // Only the label is compared, 6 characters for "beside" and 4 for "path", leaving out the
    // arguments the script also wrote.
    EXPECT_EQ(kwtest::ReadFileBytes(started).substr(0, beside ? 6 : 4), beside ? "beside" : "path");
    close(formtab.in);
    EXPECT_EQ(WaitExit(formtab.pid), 0);
    close(formtab.out);
  }
}

// Firefox starts it with the path of the host manifest it read and the
// extension's id; anything else but our origin or that is refused unheard.
TEST(FormtabProgram, ServesFirefoxsStartAndRefusesAnyOtherCaller) {
  kwtest::TempDir home;
  const std::string manifest = home.File(".mozilla/native-messaging-hosts/org.keyward.formtab.json");
  {
    // Firefox's form is the manifest path it read followed by the Gecko extension id, in that
    // order.
    Running formtab = Start({manifest, keyward::kGeckoExtensionId}, home.path());
    ASSERT_GT(formtab.pid, 0);
    Send(formtab, R"({"type":"state","seq":7,"tab":1,"url":""})");
    EXPECT_NE(ReadMessage(formtab.out).find("\"seq\":7"), std::string::npos);
    close(formtab.in);
    EXPECT_EQ(WaitExit(formtab.pid), 0);
    close(formtab.out);
  }
  // Refused sets: a foreign Chromium origin, our manifest path with another id, the Gecko id
  // alone, and no arguments at all.
  const std::vector<std::vector<std::string>> refused{
      {"chrome-extension://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/"},
      {manifest, "other@keyward.org"},
      {keyward::kGeckoExtensionId},
      {}};
  for (const auto& arguments : refused) {
    SCOPED_TRACE(arguments.empty() ? "no arguments" : arguments.back());
    Running formtab = Start(arguments, home.path());
    ASSERT_GT(formtab.pid, 0);
    // Input is closed at once. A refused caller must exit 1 without a frame, and a read of 0 bytes
    // shows its output ended with nothing written.
    close(formtab.in);
    EXPECT_EQ(WaitExit(formtab.pid), 1);
    char byte;
    EXPECT_EQ(read(formtab.out, &byte, 1), 0) << "nothing is written to a refused caller";
    close(formtab.out);
  }
}

}  // namespace
