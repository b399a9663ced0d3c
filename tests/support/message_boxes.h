#pragma once
// Records every message box a test causes and answers them in turn.
#include <deque>
#include <string>
#include <vector>

#include "platform/msgbox.h"

namespace kwtest {

struct ShownBox {
  std::string text;
  std::string caption;
  unsigned style;
};

class MessageBoxRecorder {
 public:
  MessageBoxRecorder() {
    previous_ = platform::SetMessageBoxHook(
        [this](const std::string& text, const std::string& caption, unsigned style) {
          shown.push_back({text, caption, style});
          if (answers.empty()) return platform::MessageBoxDefaultAnswer(style);
          const int answer = answers.front();
          answers.pop_front();
          return answer;
        });
  }
  ~MessageBoxRecorder() { platform::SetMessageBoxHook(std::move(previous_)); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  // Queues an answer for the next box; without one a box gets its default.
  void Answer(int answer) { answers.push_back(answer); }

  std::vector<ShownBox> shown;
  std::deque<int> answers;

 private:
  platform::MessageBoxFn previous_;
};

}  // namespace kwtest
