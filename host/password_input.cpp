#include "host/password_input.h"

#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace host {
namespace {

std::string ReadLine(std::istream& in) {
  std::string line;
  if (!std::getline(in, line)) throw std::runtime_error("no password on standard input");
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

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
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  std::string line;
  const bool ok = static_cast<bool>(std::getline(std::cin, line));
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  std::fprintf(stderr, "\n");
  if (!ok) throw std::runtime_error("no password typed");
  return line;
}

}  // namespace

void Wipe(std::string& secret) {
  if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

std::string PasswordSource::Read(const std::string& prompt) {
  return fromStdin_ ? ReadLine(std::cin) : ReadWithoutEcho(prompt);
}

std::string PasswordSource::ReadNew(const std::string& prompt) {
  if (fromStdin_) return ReadLine(std::cin);
  std::string first = ReadWithoutEcho(prompt);
  std::string second = ReadWithoutEcho("Again: ");
  const bool same = first == second;
  Wipe(second);
  if (!same) {
    Wipe(first);
    throw std::runtime_error("the two passwords differ; nothing was changed");
  }
  return first;
}

}  // namespace host
