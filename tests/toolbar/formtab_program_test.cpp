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
