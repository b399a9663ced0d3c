#pragma once
// An HTML page read into memory with gumbo: its forms behind the document
// interfaces (browser()), and the whole document written back out as HTML
// with the forms' values, checked and selected states as they are now.
//
// Forms and their listed elements (input, select, textarea, button,
// fieldset, object, output) are read in document order, each element going
// to its form owner (the nearest form around it, or the form its "form"
// attribute names). Template and noscript contents are inert, as in a
// browser that runs scripts.
#include <memory>
#include <string>
#include <vector>

#include "core/webforms/memory_page.h"

namespace keyward::webforms {

class HtmlPage {
 public:
  // Reads HTML text (any bytes); the address is what the browser reports as
  // the page's location, the title its name.
  HtmlPage(const std::string& html, const std::string& address);
  ~HtmlPage();
  HtmlPage(const HtmlPage&) = delete;
  HtmlPage& operator=(const HtmlPage&) = delete;

  MemoryPage& browser() { return *page_; }
  const MemoryPage& browser() const { return *page_; }

  // The document serialized as HTML.
  std::string Html() const;

 private:
  struct Tree;
  struct Bound;

  std::unique_ptr<Tree> tree_;
  std::vector<std::vector<Bound>> bound_;  // per form, per element
  std::unique_ptr<MemoryPage> page_;
};

// The page of an HTML file shown at address, or null when the file cannot
// be read (reported).
std::unique_ptr<HtmlPage> LoadHtmlPage(const std::string& path, const std::string& address);

// The bytes of a file; false when it cannot be read.
bool ReadHtmlFile(const std::string& path, std::string& html);
// Writes the bytes to a file (replacing it), readable by its owner alone: a
// filled page holds passwords. False on failure.
bool WriteHtmlFile(const std::string& path, const std::string& html);

}  // namespace keyward::webforms
