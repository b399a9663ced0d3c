/*
 * Builds the xdg-email command line for a message without running anything, so PlanEmail can be
 * checked on its own; SendEmailMessage hands that plan to platform::Execute.
 */
#include "core/options/email.h"

#include "platform/text.h"

namespace keyward {

platform::ShellRequest PlanEmail(const EmailMessage& message) {
  platform::ShellRequest request;
  request.program = QStringLiteral("xdg-email");
  request.arguments << QStringLiteral("--subject") << platform::DecodeText(message.subject)
                    << QStringLiteral("--body") << platform::DecodeText(message.body);
  for (const std::string& path : message.attachments) {
    // An empty path gets no --attach.
    if (path.empty()) continue;
    request.arguments << QStringLiteral("--attach") << platform::DecodeText(path);
  }
  // An empty recipient, or one such as "-x", adds nothing, so the compose window opens with no
  // address.
  if (!message.recipient.empty() && message.recipient[0] != '-') {
    request.arguments << platform::DecodeText(message.recipient);
  }
  return request;
}

void SendEmailMessage(const EmailMessage& message) { platform::Execute(PlanEmail(message)); }

}  // namespace keyward
