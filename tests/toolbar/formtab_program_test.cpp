// The built formtab program as the browser runs it: frames over pipes, and
// the origin check.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "toolbar/extension_id.h"
#include "toolbar/framing.h"

namespace {

constexpr char kProgram[] = KW_BIN_DIR "/formtab";

struct Running {
  pid_t pid = -1;
  int in = -1;   // its stdin
  int out = -1;  // its stdout
};

// Starts formtab with origin as its argument, in home, without a display.
Running Start(const std::string& origin, const std::string& home) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    close(toChild[1]);
    close(fromChild[0]);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execl(kProgram, kProgram, origin.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  return {pid, toChild[1], fromChild[0]};
}

int WaitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads one frame's message, waiting at most 20 s.
std::string ReadMessage(int fd) {
  keyward::formtab::FrameReader reader;
  std::string message;
  char buffer[4096];
  while (reader.Next(message) != keyward::formtab::FrameReader::Status::Message) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) return "<timeout>";
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return "<closed>";
    reader.Append(buffer, static_cast<size_t>(n));
  }
  return message;
}

TEST(FormtabProgram, AnswersARequestOverThePipesAndEndsWithItsInput) {
  kwtest::TempDir home;
  Running formtab = Start(std::string("chrome-extension://") + keyward::kExtensionId + "/", home.path());
  ASSERT_GT(formtab.pid, 0);
  const std::string frame =
      *keyward::formtab::EncodeFrame(R"({"type":"state","seq":41,"tab":2,"url":"https://example.com/"})");
  // Sent in two pieces, as a pipe may deliver it.
  ASSERT_EQ(write(formtab.in, frame.data(), 3), 3);
  ASSERT_EQ(write(formtab.in, frame.data() + 3, frame.size() - 3), static_cast<ssize_t>(frame.size() - 3));
  const QJsonObject reply =
      QJsonDocument::fromJson(QByteArray::fromStdString(ReadMessage(formtab.out))).object();
  EXPECT_EQ(reply.value("type").toString(), "reply");
  EXPECT_EQ(reply.value("seq").toInt(), 41);
  EXPECT_FALSE(reply.value("state").toObject().value("hasDatabase").toBool());
  close(formtab.in);
  EXPECT_EQ(WaitExit(formtab.pid), 0);
  close(formtab.out);
}

// Runs formtab with arguments in home; its exit status.
int RunWith(const std::string& home, std::vector<std::string> arguments) {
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

QJsonObject StateReply(const std::string& home) {
  Running formtab = Start(std::string("chrome-extension://") + keyward::kExtensionId + "/", home);
  const std::string frame = *keyward::formtab::EncodeFrame(R"({"type":"state","seq":1,"tab":1,"url":""})");
  EXPECT_EQ(write(formtab.in, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
  const QJsonObject reply =
      QJsonDocument::fromJson(QByteArray::fromStdString(ReadMessage(formtab.out))).object();
  close(formtab.in);
  WaitExit(formtab.pid);
  close(formtab.out);
  return reply;
}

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

TEST(FormtabProgram, TheReleaseProgramCannotReadAnAnswerFile) {
  const std::string program = kwtest::ReadFileBytes(kProgram);
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.find("FORMTAB_TEST_ANSWERS"), std::string::npos);
  EXPECT_NE(kwtest::ReadFileBytes(KW_BIN_DIR "/formtab_testseam").find("FORMTAB_TEST_ANSWERS"),
            std::string::npos);
}

TEST(FormtabProgram, RefusesAnyOtherOrigin) {
  kwtest::TempDir home;
  Running formtab = Start("chrome-extension://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/", home.path());
  ASSERT_GT(formtab.pid, 0);
  close(formtab.in);
  EXPECT_EQ(WaitExit(formtab.pid), 1);
  char byte;
  EXPECT_EQ(read(formtab.out, &byte, 1), 0) << "nothing is written to a refused caller";
  close(formtab.out);
}

}  // namespace
