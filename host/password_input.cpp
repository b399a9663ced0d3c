/*
 * Reads passwords either silently from the terminal or as lines from standard input, reading
 * straight from the descriptor and wiping the line's old buffer whenever it grows. PasswordSource
 * chooses between ReadSecretLine on standard input and ReadWithoutEcho. ReadWithoutEcho turns
 * terminal echo off around a ReadSecretLine call and restores it whether or not the read succeeds.
 * ReadNew asks twice at the terminal and wipes both copies when they differ.
 */
#include "host/password_input.h"

#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace host {
namespace {

// The longest line read without growing the buffer.
constexpr std::size_t kLongestLine = 1024;

// The prompt goes to standard error. A newline is printed after the read, because the Enter key
// the user typed was not echoed.
std::string ReadWithoutEcho(const std::string& prompt) {
  if (!isatty(STDIN_FILENO)) {
    throw std::runtime_error("no terminal to type a password at (use --password-stdin)");
  }
  std::fprintf(stderr, "%s", prompt.c_str());
  std::fflush(stderr);
  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // TCSAFLUSH throws away input typed before the change, so keys typed ahead while echo was still
  // on do not become part of the password.
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  std::string line;
  bool ok = true;
  // The error is caught rather than left to propagate, so the saved settings are restored below
  // before anything is thrown. Otherwise an end of input would leave the terminal without echo.
  try {
    line = ReadSecretLine(STDIN_FILENO);
  } catch (const std::runtime_error&) {
    ok = false;
  }
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  std::fprintf(stderr, "\n");
  if (!ok) throw std::runtime_error("no password typed");
  return line;
}

}  // namespace

// explicit_bzero overwrites the characters in a way the compiler may not drop as a dead store.
// clear() then sets the size to zero.
void Wipe(std::string& secret) {
  if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

// Reading one byte per call means nothing after the newline is taken from fd, so the next call
// gets the next line.
std::string ReadSecretLine(int fd) {
  std::string line;
  line.reserve(kLongestLine);
  bool ended = false;
  char byte = 0;
  while (true) {
    const ssize_t n = read(fd, &byte, 1);
    // A read interrupted by a signal is retried. Any other error, or end of file, ends the line as
    // it stands.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (byte == '\n') {
      ended = true;
      break;
    }
    // At the initial 1024 bytes of capacity, a 2048-byte buffer is reserved, the 1024 bytes are
    // copied in, and the old buffer is wiped. A plain push_back would instead let the string free
    // its old buffer unwiped.
    if (line.size() == line.capacity()) {
      // Grown by hand, so that the old buffer is wiped before it is freed.
      std::string larger;
      larger.reserve(line.capacity() * 2);
      larger.append(line);
      Wipe(line);
      line.swap(larger);
    }
    line.push_back(byte);
  }
  // byte still holds the last character read.
  explicit_bzero(&byte, sizeof byte);
  // A line without a final newline is accepted. Only end of input with nothing read throws, so
  // "\n" alone gives an empty password.
  if (!ended && line.empty()) throw std::runtime_error("no password on standard input");
  // "abc\r\n" yields "abc".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string PasswordSource::Read(const std::string& prompt) {
  return fromStdin_ ? ReadSecretLine(STDIN_FILENO) : ReadWithoutEcho(prompt);
}

// From standard input a new password is a single line, with no second copy to confirm it.
std::string PasswordSource::ReadNew(const std::string& prompt) {
  if (fromStdin_) return ReadSecretLine(STDIN_FILENO);
  std::string first = ReadWithoutEcho(prompt);
  std::string second = ReadWithoutEcho("Again: ");
  // The comparison is made before the second copy is wiped. On a match, only the first copy is
  // kept and returned.
  const bool same = first == second;
  Wipe(second);
  if (!same) {
    Wipe(first);
    throw std::runtime_error("the two passwords differ; nothing was changed");
  }
  return first;
}

}  // namespace host
