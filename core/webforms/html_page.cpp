/*
 * Parses an HTML file with gumbo into a flat tree of nodes, and gives each listed form element
 * outside template and noscript to its form, by ancestor or by form attribute. It reads each
 * element's first state as a browser would and loads it into a MemoryPage. bound_ keeps one group
 * per form in document order, then the formless group, in the same order as the MemoryPage's
 * elements, so index k of a group names one element in both. Html writes the tree back, putting
 * value, checked and selected attributes on elements whose state in the MemoryPage has changed
 * since the reading. Before any parse, LoadHtmlPage reads at most a bounded number of bytes, and
 * RefusalOfPage uses CountMarkup to turn away pages that are too large or hold too many nodes or
 * attributes.
 */
#include "core/webforms/html_page.h"

#include "core/db/report.h"
#include "platform/folders.h"

#include <fcntl.h>
#include <gumbo.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace keyward::webforms {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// A node of the flat tree; parent and children are indices into Tree::nodes, and only the document
// node keeps parent -1.
struct Node {
  enum class Kind { Document, Element, Text, Comment };
  Kind kind = Kind::Document;
  bool html = true;       // an element of the HTML namespace
  bool inert = false;     // inside a template or noscript: not part of the document's forms
  std::string name;       // element: tag name as serialized
  Attributes attributes;  // element
  std::string text;       // text and comment
  int parent = -1;
  std::vector<int> children;
};

// Only ASCII letters change; the other bytes, UTF-8 included, stay as they are.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The five ASCII whitespace characters of HTML.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Blanks stripped at both ends and runs of blanks made one space.
std::string Collapse(const std::string& text) {
  // Example: "  a \n b " gives "a b"; a blank run counts only once text has begun, and a run at
  // the end is never written.
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (IsBlank(c)) {
      blank = !out.empty();
    } else {
      if (blank) out += ' ';
      out += c;
      blank = false;
    }
  }
  return out;
}

// The type values kept; any other value reads as "text".
const char* const kInputTypes[] = {
    "hidden", "text",  "search",         "tel",    "url",   "email", "password", "date",  "month",
    "week",   "time",  "datetime-local", "number", "range", "color", "checkbox", "radio", "file",
    "submit", "image", "reset",          "button",
};

// Example: "PassWord" gives "password", while "pwd" or a missing attribute gives "text".
std::string InputType(const std::string* attribute) {
  if (attribute == nullptr) return "text";
  const std::string type = Lower(*attribute);
  for (const char* known : kInputTypes) {
    if (type == known) return type;
  }
  return "text";
}

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

// These elements are written with no end tag and no children.
bool IsVoid(const Node& n) {
  return n.html &&
         IsOneOf(n.name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img",
                          "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// The text children of these elements are written as read, with no escaping, because the parser
// takes their content literally.
bool IsRawText(const Node& n) {
  return n.html && IsOneOf(n.name, {"style", "script", "xmp", "iframe", "noembed", "noframes", "plaintext"});
}

// Only these elements are bound to a form.
bool IsListed(const Node& n) {
  return n.html && IsOneOf(n.name, {"button", "fieldset", "input", "object", "output", "select", "textarea"});
}

// Each character is handled once, so the "&" that begins an entity written here is not escaped
// again. The UTF-8 no-break space (bytes C2 A0) becomes &nbsp;, and quotes are escaped only inside
// attribute values.
void Escape(std::string& out, const std::string& text, bool attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '&') {
      out += "&amp;";
    } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      out += "&nbsp;";
      ++i;
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"' && attribute) {
      out += "&quot;";
    } else {
      out += c;
    }
  }
}

// gumbo_tag_from_original_text narrows the piece to the tag's name as written, so that SVG names
// take back their mixed case; other known tags use gumbo's lower-case name, and unknown ones are
// lowered from the source.
std::string ElementName(const GumboElement& e) {
  GumboStringPiece tag = e.original_tag;
  if (tag.data != nullptr && tag.length > 0) gumbo_tag_from_original_text(&tag);
  if (e.tag_namespace == GUMBO_NAMESPACE_SVG && tag.length > 0) {
    if (const char* svg = gumbo_normalize_svg_tagname(&tag)) return svg;
  }
  if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
  if (tag.data == nullptr || tag.length == 0) return "unknown";
  return Lower(std::string(tag.data, tag.length));
}

// Attributes of foreign namespaces get their prefix back, so that writing the page out keeps them;
// a bare xmlns stays unprefixed.
std::string AttributeName(const GumboAttribute& a) {
  switch (a.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
      return std::string("xlink:") + a.name;
    case GUMBO_ATTR_NAMESPACE_XML:
      return std::string("xml:") + a.name;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
      return std::string(a.name) == "xmlns" ? "xmlns" : std::string("xmlns:") + a.name;
    case GUMBO_ATTR_NAMESPACE_NONE:
      break;
  }
  return a.name;
}

// Gives the first attribute of that name, or null when there is none; the checks for checked,
// selected, multiple and disabled rest only on this being non-null.
const std::string* Attribute(const Attributes& attributes, const char* name) {
  for (const auto& [n, v] : attributes) {
    if (n == name) return &v;
  }
  return nullptr;
}

// Replaces the value in place so the attribute order is kept, and appends only when the name is
// new.
void SetAttribute(Attributes& attributes, const char* name, const std::string& value) {
  for (auto& [n, v] : attributes) {
    if (n == name) {
      v = value;
      return;
    }
  }
  attributes.emplace_back(name, value);
}

// Removes every attribute of that name.
void RemoveAttribute(Attributes& attributes, const char* name) {
  std::erase_if(attributes, [name](const auto& a) { return a.first == name; });
}

// The attributes that tell what an input is for, as a browser reports them:
// lower case and trimmed, and a maxlength only when it is a whole number.
void ReadInputHints(const Attributes& attributes, ElementState& s) {
  const auto hint = [&](const char* name) {
    const std::string* value = Attribute(attributes, name);
    return value ? Lower(Collapse(*value)) : std::string();
  };
  s.autocomplete = hint("autocomplete");
  s.inputMode = hint("inputmode");
  const std::string length = hint("maxlength");
  // Example: " 12 " gives 12, while "12px", "-1" or "" leave maxLength as it was; fewer than nine
  // digits keep std::stoi within int.
  if (!length.empty() && length.size() < 9 && length.find_first_not_of("0123456789") == std::string::npos) {
    s.maxLength = std::stoi(length);
  }
}

bool IsTagBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Where the text of a raw text element ends: at "</name" in any case, or at
// the end of the page.
size_t EndOfRawText(const std::string& html, size_t from, const std::string& name) {
  // Because name is lower case, "</SCRIPT" ends "script" as well.
  for (size_t at = html.find("</", from); at != std::string::npos; at = html.find("</", at + 2)) {
    if (at + 2 + name.size() > html.size()) break;
    if (Lower(html.substr(at + 2, name.size())) == name) return at;
  }
  return html.size();
}

// Where a comment whose text starts at from ends: after "-->" or "--!>", or
// at the end of the page.
size_t EndOfComment(const std::string& html, size_t from) {
  // The search goes on from at + 1, so in "--->" the later "--" is the one found before ">".
  for (size_t at = html.find("--", from); at != std::string::npos; at = html.find("--", at + 1)) {
    if (html.compare(at + 2, 1, ">") == 0) return at + 3;
    if (html.compare(at + 2, 2, "!>") == 0) return at + 4;
  }
  return html.size();
}

}  // namespace

MarkupCount CountMarkup(const std::string& html) {
  // A reading of tags after the tokenizer's rules. Where it cannot tell what
  // the parser does it counts more, never fewer: raw text is read as markup
  // after any svg, math or frameset tag (where scripts and styles may hold
  // markup), and all but scripts after any select tag (a select ignores the
  // other raw text elements).
  const size_t n = html.size();
  MarkupCount count;
  size_t htmlTag = 0, bodyTag = 0;
  bool allMarkup = false, inSelect = false;
  size_t i = 0;
  while (i < n) {
    const size_t lt = html.find('<', i);
    // A "<" that is the page's last character begins nothing.
    if (lt == std::string::npos || lt + 1 >= n) break;
    i = lt + 1;
    const char c = html[i];
    // Every "<!" and "<?" counts as one node, whatever follows it.
    if (c == '!' || c == '?') ++count.nodes;  // a comment or doctype
    if (c == '!') {
      if (html.compare(i, 3, "!--") == 0) {
        // "<!-->" and "<!--->" are whole comments; others end at "-->" or "--!>".
        size_t body = i + 3;
        if (body < n && html[body] == '>') {
          i = body + 1;
          continue;
        }
        if (html.compare(body, 2, "->") == 0) {
          i = body + 2;
          continue;
        }
        i = EndOfComment(html, body);
        continue;
      }
      // A doctype or other "<!" runs to the next ">".
      const size_t end = html.find('>', i);
      i = end == std::string::npos ? n : end + 1;
      continue;
    }
    if (c == '?') {
      const size_t end = html.find('>', i);
      i = end == std::string::npos ? n : end + 1;
      continue;
    }
    const bool endTag = c == '/';
    if (endTag) ++i;
    // A "<" not followed by a letter is plain text, as in "a < b"; the scan goes on after it.
    if (i >= n || !IsAsciiAlpha(html[i])) continue;
    size_t nameEnd = i;
    while (nameEnd < n && !IsTagBlank(html[nameEnd]) && html[nameEnd] != '/' && html[nameEnd] != '>')
      ++nameEnd;
    const std::string name = Lower(html.substr(i, nameEnd - i));
    i = nameEnd;
    size_t attributes = 0;
    while (i < n && html[i] != '>') {
      if (IsTagBlank(html[i]) || html[i] == '/') {
        ++i;
        continue;
      }
      // A name: its first character may be "=".
      ++attributes;
      ++i;
      while (i < n && !IsTagBlank(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=') ++i;
      size_t j = i;
      while (j < n && IsTagBlank(html[j])) ++j;
      // A name with no "=" after it is an attribute with no value, and the next name is read from
      // where this one ended.
      if (j >= n || html[j] != '=') continue;
      i = j + 1;
      while (i < n && IsTagBlank(html[i])) ++i;
      if (i < n && (html[i] == '"' || html[i] == '\'')) {
        // A quoted value runs to the same quote character; an unclosed quote takes the rest of the
        // page.
        const size_t close = html.find(html[i], i + 1);
        i = close == std::string::npos ? n : close + 1;
      } else {
        while (i < n && !IsTagBlank(html[i]) && html[i] != '>') ++i;
      }
    }
    if (i < n) ++i;  // the ">"
    count.attributes += attributes;
    // End tags add to the page's attribute total and to the per-element maximum, but make no node.
    if (endTag) {
      count.mostAttributes = std::max(count.mostAttributes, attributes);
      continue;
    }
    ++count.nodes;
    // A repeated html or body start tag adds its attributes to the first such element, so a
    // running total is kept; two body tags of 3 and 4 attributes count as one element of 7.
    if (name == "html") attributes = htmlTag += attributes;
    if (name == "body") attributes = bodyTag += attributes;
    count.mostAttributes = std::max(count.mostAttributes, attributes);
    // Once set, these flags stay set for the rest of the page.
    if (name == "svg" || name == "math" || name == "frameset") allMarkup = true;
    if (name == "select") inSelect = true;
    if (allMarkup) continue;
    if (name == "script" || (!inSelect && IsOneOf(name, {"style", "xmp", "iframe", "noembed", "noframes",
                                                         "textarea", "title"}))) {
      // The scan jumps to the matching end tag, which the next round of the loop then reads as a
      // tag.
      i = EndOfRawText(html, i, name);
    } else if (name == "plaintext" && !inSelect) {
      // Plaintext takes the rest of the page as text.
      break;
    }
  }
  return count;
}

struct HtmlPage::Tree {
  // nodes[0] is the document; parents come before children. A deque: it grows
  // without moving what it holds, which for a large page is most of its memory.
  std::deque<Node> nodes;
  bool hasDoctype = false;
  std::string doctype;

  // Turns an int node index into the deque's size_t position.
  const Node& at(int index) const { return nodes[static_cast<size_t>(index)]; }

  // Joins the text of every node below root in document order, comments left out; children are
  // pushed in reverse so that they come off the stack in order.
  std::string TextOf(int root) const {
    std::string text;
    std::vector<int> stack{root};
    while (!stack.empty()) {
      const Node& n = at(stack.back());
      stack.pop_back();
      if (n.kind == Node::Kind::Text) text += n.text;
      for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) stack.push_back(*it);
    }
    return text;
  }
};

// A form element as read, and the nodes that show its state.
struct HtmlPage::Bound {
  // The index of the element's node in Tree::nodes.
  int node = -1;
  // These run parallel to initial.options: optionNodes[o] is the node of option o.
  std::vector<int> optionNodes;  // selects
  // The state as read from the page, which Html compares with the current state to find what
  // changed.
  ElementState initial;
};

namespace {

// Copies gumbo's tree into flat nodes, iteratively so that deep pages cannot
// exhaust the stack.
void CopyTree(const GumboOutput& output, std::deque<Node>& nodes) {
  // Node 0 is the document. Each stack entry pairs a gumbo node with its parent's index, and nodes
  // are pushed in reverse so that they are taken in document order, which gives preorder indices.
  nodes.assign(1, Node{});
  std::vector<std::pair<const GumboNode*, int>> stack;
  const GumboVector& top = output.document->v.document.children;
  for (unsigned i = top.length; i-- > 0;) stack.emplace_back(static_cast<const GumboNode*>(top.data[i]), 0);
  while (!stack.empty()) {
    const auto [g, parent] = stack.back();
    stack.pop_back();
    Node n;
    n.parent = parent;
    // Template contents are inert, and a browser that runs scripts reads
    // noscript contents as text (gumbo parses them as without scripts).
    const Node& up = nodes[static_cast<size_t>(parent)];
    // Inertness passes down from template and noscript to all of their descendants.
    n.inert = up.inert ||
              (up.kind == Node::Kind::Element && up.html && (up.name == "template" || up.name == "noscript"));
    const GumboVector* children = nullptr;
    switch (g->type) {
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const GumboElement& e = g->v.element;
        n.kind = Node::Kind::Element;
        n.html = e.tag_namespace == GUMBO_NAMESPACE_HTML;
        n.name = ElementName(e);
        for (unsigned i = 0; i < e.attributes.length; ++i) {
          const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
          n.attributes.emplace_back(AttributeName(*a), a->value);
        }
        children = &e.children;
        break;
      }
      case GUMBO_NODE_COMMENT:
        n.kind = Node::Kind::Comment;
        n.text = g->v.text.text;
        break;
      case GUMBO_NODE_DOCUMENT:
        // A document node below the top is skipped along with its children.
        continue;
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA:
      case GUMBO_NODE_WHITESPACE:
        n.kind = Node::Kind::Text;
        n.text = g->v.text.text;
        break;
    }
    // A node gets its index when it is taken from the stack, so each parent's index is below its
    // children's.
    const int index = static_cast<int>(nodes.size());
    nodes[static_cast<size_t>(parent)].children.push_back(index);
    nodes.push_back(std::move(n));
    if (children != nullptr) {
      for (unsigned i = children->length; i-- > 0;) {
        stack.emplace_back(static_cast<const GumboNode*>(children->data[i]), index);
      }
    }
  }
}

}  // namespace

HtmlPage::HtmlPage(const std::string& html, const std::string& address) : tree_(std::make_unique<Tree>()) {
  GumboOptions options = kGumboDefaultOptions;
  // The tree is copied into Tree before gumbo's output is destroyed.
  options.max_errors = 0;  // parse errors are not kept
  GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  CopyTree(*output, tree_->nodes);
  const GumboDocument& doc = output->document->v.document;
  tree_->hasDoctype = doc.has_doctype;
  tree_->doctype = doc.name ? doc.name : "";
  gumbo_destroy_output(&options, output);

  std::deque<Node>& nodes = tree_->nodes;
  // Forms and ids, in document order (the first element of an id wins).
  std::unordered_map<int, int> formOfNode;
  std::unordered_map<std::string, int> firstWithId;
  std::string title;
  bool haveTitle = false;
  for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
    const Node& n = nodes[static_cast<size_t>(i)];
    if (n.kind != Node::Kind::Element || n.inert) continue;
    // The first element with an id wins the id, whatever its namespace.
    if (const std::string* id = Attribute(n.attributes, "id")) firstWithId.emplace(*id, i);
    if (!n.html) continue;
    if (n.name == "form") {
      // Forms are numbered in document order; this number is the form's group in bound_ and in the
      // MemoryPage.
      const int form = static_cast<int>(formOfNode.size());
      formOfNode.emplace(i, form);
    } else if (n.name == "title" && !haveTitle) {
      haveTitle = true;
      title = Collapse(tree_->TextOf(i));
    }
  }
  // Nodes are stored in document order, so the preorder walk below is a
  // plain loop and each node's form ancestor follows from its parent's.
  std::vector<int> formAround(nodes.size(), -1);
  // One group per form, then the group of the elements outside every form.
  const int formCount = static_cast<int>(formOfNode.size());
  bound_.resize(formOfNode.size() + 1);
  for (int i = 1; i < static_cast<int>(nodes.size()); ++i) {
    const Node& n = nodes[static_cast<size_t>(i)];
    const auto self = formOfNode.find(i);
    // A form element takes its own number, so everything below it inherits that number through its
    // parent.
    formAround[static_cast<size_t>(i)] =
        self != formOfNode.end() ? self->second : formAround[static_cast<size_t>(n.parent)];
    if (n.kind != Node::Kind::Element || n.inert || !IsListed(n)) continue;

    int owner = formAround[static_cast<size_t>(n.parent)];
    // A form attribute overrides the ancestor even when it names no form; form="x" on a page where
    // x is a div, or no element at all, leaves the element in the formless group.
    if (const std::string* formId = Attribute(n.attributes, "form")) {
      const auto named = firstWithId.find(*formId);
      const auto form = named == firstWithId.end() ? formOfNode.end() : formOfNode.find(named->second);
      owner = form == formOfNode.end() ? -1 : form->second;
    }
    if (owner < 0) owner = formCount;

    Bound b;
    b.node = i;
    ElementState& s = b.initial;
    const std::string* name = Attribute(n.attributes, "name");
    s.name = name ? *name : "";
    if (n.name == "input") {
      s.kind = ElementState::Kind::Input;
      s.type = InputType(Attribute(n.attributes, "type"));
      const std::string* value = Attribute(n.attributes, "value");
      if (s.type == "checkbox" || s.type == "radio") {
        // A checkbox or radio with no value attribute reads "on".
        s.value = value ? *value : "on";
      } else if (s.type != "file") {
        s.value = SanitizeInputValue(s.type, value ? *value : "");
      }
      s.checked = Attribute(n.attributes, "checked") != nullptr;
      s.submitButton = s.type == "submit" || s.type == "image";
      ReadInputHints(n.attributes, s);
    } else if (n.name == "select") {
      s.kind = ElementState::Kind::Select;
      const bool multiple = Attribute(n.attributes, "multiple") != nullptr;
      s.type = multiple ? "select-multiple" : "select-one";
      // These are option positions in s.options, -1 while none is found.
      int lastSelected = -1, firstEnabled = -1;
      // Only options that are direct children, or children of a direct optgroup child, are read.
      for (int child : n.children) {
        const Node& c = nodes[static_cast<size_t>(child)];
        std::vector<std::pair<int, bool>> found;  // option node, disabled
        if (c.kind == Node::Kind::Element && c.html && c.name == "option") {
          found.emplace_back(child, false);
        } else if (c.kind == Node::Kind::Element && c.html && c.name == "optgroup") {
          const bool groupOff = Attribute(c.attributes, "disabled") != nullptr;
          for (int o : c.children) {
            const Node& on = nodes[static_cast<size_t>(o)];
            if (on.kind == Node::Kind::Element && on.html && on.name == "option")
              found.emplace_back(o, groupOff);
          }
        }
        for (const auto& [o, groupOff] : found) {
          const Node& on = nodes[static_cast<size_t>(o)];
          const std::string* value = Attribute(on.attributes, "value");
          // Example: <option> Blue  sky </option> with no value attribute gives the value "Blue
          // sky".
          ElementState::Option option{value ? *value : Collapse(tree_->TextOf(o)),
                                      Attribute(on.attributes, "selected") != nullptr};
          const int index = static_cast<int>(s.options.size());
          if (option.selected) lastSelected = index;
          // An option is usable only when neither it nor its optgroup is disabled.
          if (firstEnabled < 0 && !groupOff && Attribute(on.attributes, "disabled") == nullptr)
            firstEnabled = index;
          s.options.push_back(std::move(option));
          b.optionNodes.push_back(o);
        }
      }
      if (!multiple) {
        // One option at most: the last marked one, else the first usable one
        // when the box shows a single line.
        const std::string* size = Attribute(n.attributes, "size");
        // Examples: two marked options keep only the last; with none marked and no size, the first
        // usable one is chosen; size="4" chooses none. std::atoi reads "3px" as 3.
        const int chosen =
            lastSelected >= 0 ? lastSelected : (size && std::atoi(size->c_str()) > 1 ? -1 : firstEnabled);
        for (int k = 0; k < static_cast<int>(s.options.size()); ++k)
          s.options[static_cast<size_t>(k)].selected = k == chosen;
      }
    } else {
      s.kind = ElementState::Kind::Other;
      s.type = n.name;
      if (n.name == "button") {
        // A button without a known type submits.
        const std::string* type = Attribute(n.attributes, "type");
        const std::string lower = type ? Lower(*type) : "";
        // A missing or unknown type, or "submit", makes the button submit.
        s.submitButton = lower != "button" && lower != "reset";
      }
    }
    bound_[static_cast<size_t>(owner)].push_back(std::move(b));
  }

  // A radio group (one form, or the formless group, and one name) has one
  // checked button at most: the last one marked, as the parser leaves it.
  for (auto& form : bound_) {
    std::unordered_map<std::string, size_t> checkedRadio;
    for (size_t k = 0; k < form.size(); ++k) {
      ElementState& s = form[k].initial;
      // Radios with no name are not grouped, so each may stay checked.
      if (s.kind != ElementState::Kind::Input || s.type != "radio" || !s.checked || s.name.empty()) continue;
      const auto [it, added] = checkedRadio.emplace(s.name, k);
      if (!added) {
        // The earlier checked radio of that name is cleared and the newer one is remembered.
        form[it->second].initial.checked = false;
        it->second = k;
      }
    }
  }

  // Elements are added in the order of bound_, so Html can look up group and index k in the
  // MemoryPage for bound_ entry k.
  page_ = std::make_unique<MemoryPage>(address, title);
  for (int f = 0; f < formCount; ++f) {
    page_->AddForm();
    for (const auto& b : bound_[static_cast<size_t>(f)]) page_->AddElement(f, b.initial);
  }
  for (const auto& b : bound_.back()) page_->AddElement(kFormless, b.initial);
}

HtmlPage::~HtmlPage() = default;

// Changed attributes go into a copy taken on the first change of each node, so the tree itself
// never changes and Html may be called again.
std::string HtmlPage::Html() const {
  // The attributes that show the elements' state now, for changed elements.
  std::unordered_map<int, Attributes> changed;
  const auto attributesOf = [&](int node) -> Attributes& {
    auto it = changed.find(node);
    if (it == changed.end()) it = changed.emplace(node, tree_->at(node).attributes).first;
    return it->second;
  };
  for (size_t f = 0; f < bound_.size(); ++f) {
    // The last group of bound_ is the formless group.
    const int group = f + 1 == bound_.size() ? kFormless : static_cast<int>(f);
    for (size_t k = 0; k < bound_[f].size(); ++k) {
      const Bound& b = bound_[f][k];
      const ElementState& now = page_->Element(group, static_cast<int>(k));
      if (now.kind == ElementState::Kind::Input) {
        // File inputs never get a value attribute.
        if (now.value != b.initial.value && now.type != "file")
          SetAttribute(attributesOf(b.node), "value", now.value);
        if (now.checked != b.initial.checked) {
          if (now.checked)
            SetAttribute(attributesOf(b.node), "checked", "");
          else
            RemoveAttribute(attributesOf(b.node), "checked");
        }
      } else if (now.kind == ElementState::Kind::Select) {
        bool same = true;
        for (size_t o = 0; o < now.options.size(); ++o)
          same = same && now.options[o].selected == b.initial.options[o].selected;
        if (same) continue;
        // Once any option differs, every option is written, so the output holds exactly the
        // current selection.
        for (size_t o = 0; o < now.options.size(); ++o) {
          if (now.options[o].selected)
            SetAttribute(attributesOf(b.optionNodes[o]), "selected", "");
          else
            RemoveAttribute(attributesOf(b.optionNodes[o]), "selected");
        }
      }
    }
  }

  std::string out;
  // Only the doctype's name is written back.
  if (tree_->hasDoctype) out += "<!DOCTYPE " + tree_->doctype + ">";
  // Each entry: a node, and whether its start (false) or end (true) is due.
  std::vector<std::pair<int, bool>> stack;
  const auto& top = tree_->at(0).children;
  for (auto it = top.rbegin(); it != top.rend(); ++it) stack.emplace_back(*it, false);
  while (!stack.empty()) {
    const auto [index, end] = stack.back();
    stack.pop_back();
    const Node& n = tree_->at(index);
    if (end) {
      out += "</" + n.name + ">";
      continue;
    }
    switch (n.kind) {
      case Node::Kind::Text:
        // Text under a raw text element is written as read; a parent of 0, the document, is not
        // checked.
        if (n.parent > 0 && IsRawText(tree_->at(n.parent)))
          out += n.text;
        else
          Escape(out, n.text, false);
        break;
      case Node::Kind::Comment:
        out += "<!--" + n.text + "-->";
        break;
      case Node::Kind::Element: {
        const auto own = changed.find(index);
        const Attributes& attributes = own == changed.end() ? n.attributes : own->second;
        out += "<" + n.name;
        for (const auto& [name, value] : attributes) {
          out += " " + name + "=\"";
          Escape(out, value, true);
          out += "\"";
        }
        out += ">";
        // Void elements get neither an end tag nor children.
        if (IsVoid(n)) break;
        // The end entry is pushed before the children, so it comes off the stack after all of
        // them.
        stack.emplace_back(index, true);
        for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) stack.emplace_back(*it, false);
        break;
      }
      case Node::Kind::Document:
        break;
    }
  }
  return out;
}

bool ReadHtmlFile(const std::string& path, std::string& html, size_t limit) {
  // Read in blocks up to the limit: the file may be a pipe or a device that
  // never ends.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  html.clear();
  bool ok = true;
  char block[65536];
  // Reading stops at the limit, so a longer file gives only its first limit bytes and still
  // returns true.
  while (html.size() < limit) {
    const ssize_t n = read(fd, block, std::min(sizeof block, limit - html.size()));
    // A read broken by a signal is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // End of file is success; a read error gives false, and html then holds what was read before
      // it.
      ok = n == 0;
      break;
    }
    html.append(block, static_cast<size_t>(n));
  }
  close(fd);
  return ok;
}

bool WriteHtmlFile(const std::string& path, const std::string& html) {
  return platform::WriteOwnerOnlyFile(path, html);
}

std::string RefusalOfPage(const std::string& html) {
  // The size is checked first, so CountMarkup never scans an oversized text. An empty result means
  // the page is accepted; otherwise the text is a reason that fits after "is not read: ".
  if (html.size() > kMaxHtmlPageBytes) return "it is larger than 16 MiB";
  const MarkupCount count = CountMarkup(html);
  if (count.nodes > kMaxElementsPerPage) {
    return "it has more than " + std::to_string(kMaxElementsPerPage) + " elements";
  }
  if (count.mostAttributes > kMaxAttributesPerElement) {
    return "an element of it has more than " + std::to_string(kMaxAttributesPerElement) + " attributes";
  }
  if (count.attributes > kMaxAttributesPerPage) {
    return "it has more than " + std::to_string(kMaxAttributesPerPage) + " attributes";
  }
  return {};
}

std::unique_ptr<HtmlPage> LoadHtmlPage(const std::string& path, const std::string& address) {
  std::string html;
  // Reading one byte past the maximum lets RefusalOfPage tell a page of exactly kMaxHtmlPageBytes
  // from a longer one.
  if (!ReadHtmlFile(path, html, kMaxHtmlPageBytes + 1)) {
    ShowMessage("Cannot read the page " + path + ".");
    return nullptr;
  }
  if (const std::string why = RefusalOfPage(html); !why.empty()) {
    ShowMessage("The page " + path + " is not read: " + why + ".");
    return nullptr;
  }
  return std::make_unique<HtmlPage>(html, address);
}

}  // namespace keyward::webforms
