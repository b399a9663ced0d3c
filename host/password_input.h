#pragma once
// Passwords for the host program: typed at the terminal without echo, or
// read one per line from standard input (--password-stdin). Never taken from
// the command line or the environment.
#include <string>

namespace host {

class PasswordSource {
 public:
  explicit PasswordSource(bool fromStdin) : fromStdin_(fromStdin) {}

  // One password; throws when none can be read.
  std::string Read(const std::string& prompt);
  // A new password: typed twice at the terminal (they must agree), one line
  // from standard input.
  std::string ReadNew(const std::string& prompt);

 private:
  bool fromStdin_;
};

// Clears a password's bytes.
void Wipe(std::string& secret);

// One line of fd, without its line end, read straight from the descriptor:
// no stream buffer keeps the text after it is used, and the line's buffer
// is wiped before it is ever given up. Throws when fd ends before a line.
std::string ReadSecretLine(int fd);

}  // namespace host
