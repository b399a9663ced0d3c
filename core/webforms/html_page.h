#pragma once
// An HTML page read into memory with gumbo: its forms behind the document
// interfaces (browser()), and the whole document written back out as HTML
// with the forms' values, checked and selected states as they are now.
//
// Forms and their listed elements (input, select, textarea, button,
// fieldset, object, output) are read in document order, each element going
// to its form owner (the nearest form around it, or the form its "form"
// attribute names); elements without an owner go to the formless group. Template and noscript contents are
// inert, as in a browser that runs scripts.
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

// Limits of the pages read from HTML files. The parser holds a few hundred
// bytes per element and attribute (a page of bare paragraphs takes some 50
// times its size), its time grows with the square of an element's
// attributes and of the page's nesting, so pages beyond them are refused.
// Within them a page takes a few seconds (some 12 s for 50,000 elements
// nested in one another, the slowest shape) and a few hundred MB at most.
inline constexpr size_t kMaxHtmlPageBytes = 16 * 1024 * 1024;
// Elements, comments and doctypes.
inline constexpr size_t kMaxElementsPerPage = 50000;
inline constexpr size_t kMaxAttributesPerPage = 200000;
// The html and body tags count all their occurrences together, since the
// parser merges them into one element.
inline constexpr size_t kMaxAttributesPerElement = 1000;

// The page's markup as the parser will read it, counted over its tags (raw
// text such as scripts skipped); never fewer than the parser sees.
struct MarkupCount {
  size_t nodes = 0;           // start tags, comments and doctypes
  size_t attributes = 0;      // on all tags
  size_t mostAttributes = 0;  // on one element
};
MarkupCount CountMarkup(const std::string& html);

// Why the page cannot be read ("" when it can): beyond one of the limits.
std::string RefusalOfPage(const std::string& html);

// The page of an HTML file shown at address, or null when the file cannot
// be read or is refused (reported).
std::unique_ptr<HtmlPage> LoadHtmlPage(const std::string& path, const std::string& address);

// The bytes of a file, at most limit of them (the rest is not read); false
// when it cannot be read.
bool ReadHtmlFile(const std::string& path, std::string& html, size_t limit);
// Writes the bytes to a file (replacing it), readable by its owner alone: a
// filled page holds passwords. False on failure.
bool WriteHtmlFile(const std::string& path, const std::string& html);

}  // namespace keyward::webforms
