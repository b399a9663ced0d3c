#pragma once
// Handing a prepared e-mail to the user's mail program through xdg-email,
// which opens the program's compose window with everything filled in; the
// user sends it from there.
#include <string>
#include <vector>

#include "platform/gui/shell.h"

namespace keyward {

struct EmailMessage {
  std::string recipient;
  std::string subject;
  std::string body;
  std::vector<std::string> attachments;  // full paths
};

// The xdg-email request for the message: --subject, --body, one --attach
// per file, then the recipient; each text one argument as it stands. A
// recipient that xdg-email would read as an option is left out.
platform::ShellRequest PlanEmail(const EmailMessage& message);

// Starts xdg-email on the message. Silent: without xdg-email, or when it
// fails, nothing happens.
void SendEmailMessage(const EmailMessage& message);

}  // namespace keyward
