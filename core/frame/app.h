#pragma once
// The library's application object: made on the first export call of the
// process, never destroyed.
#include <string>

namespace keyward {

class CPasswordManagerDLLApp {
 public:
  static CPasswordManagerDLLApp& Instance();

  // Makes the QApplication when the loading program has none. False where
  // no GUI can start: the caller then skips its dialog and answers Cancel.
  bool EnsureGui();

  const std::string& HelpFilePath() const { return helpFilePath_; }

 private:
  CPasswordManagerDLLApp();

  std::string helpFilePath_;
};

}  // namespace keyward
