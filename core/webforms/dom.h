#pragma once
// The document model calls that web form capture and fill make, as abstract
// classes. Two kinds of browser implement them: the in-memory page
// (memory_page.h, filled from an HTML file by html_page.h) and the toolbar's
// bridge to a real browser.
//
// Rules every implementation keeps, so that a bridge can read the page once,
// answer every getter from that reading, and hand the setters and submits
// back afterwards as an ordered list of changes:
//   - a call returns false when it fails; its out arguments are then left as
//     they were;
//   - objects handed out belong to the browser object and live as long as it;
//     callers never delete them;
//   - a setter changes what it names and what the document model itself
//     derives from it (checking a radio button clears the others of its
//     group); no page script is assumed to run between two calls;
//   - texts are UTF-8.
#include <string>

namespace keyward::dom {

class IHTMLDocument2;
class IHTMLElementCollection;
class IHTMLFormElement;
class IHTMLInputElement;
class IHTMLSelectElement;

// Anything the document model hands out. The As... calls ask an object for
// another of its interfaces; null means it does not have that one.
class IDomObject {
 public:
  virtual ~IDomObject() = default;
  virtual IHTMLDocument2* AsHTMLDocument() { return nullptr; }
  virtual IHTMLFormElement* AsFormElement() { return nullptr; }
  virtual IHTMLInputElement* AsInputElement() { return nullptr; }
  virtual IHTMLSelectElement* AsSelectElement() { return nullptr; }
};

// The browser window showing one page.
class IWebBrowser2 {
 public:
  virtual ~IWebBrowser2() = default;
  // The page's document (any kind of document; null when there is none).
  virtual bool get_Document(IDomObject*& document) = 0;
  // The page's address and its name (the title).
  virtual bool get_LocationURL(std::string& address) = 0;
  virtual bool get_LocationName(std::string& name) = 0;
};

class IHTMLDocument2 : public IDomObject {
 public:
  IHTMLDocument2* AsHTMLDocument() override { return this; }
  // The forms of the top document in document order; frames are not included.
  virtual bool get_forms(IHTMLElementCollection*& forms) = 0;
  // The listed elements of the top document that belong to no form, in
  // document order, as one group that answers a form's calls (null when
  // there are none). There is no form to submit: the group's submit()
  // presses the page's own submit button nearest after the last password
  // field filled (else after the last field filled), as a user would, and
  // does nothing when there is no such button. It never sends a request of
  // its own.
  virtual bool get_formlessElements(IHTMLFormElement*& group) = 0;
};

class IHTMLElementCollection {
 public:
  virtual ~IHTMLElementCollection() = default;
  virtual bool get_length(int& length) = 0;
  // The item at a 0-based index; null past the end.
  virtual bool item(int index, IDomObject*& element) = 0;
};

class IHTMLFormElement : public IDomObject {
 public:
  IHTMLFormElement* AsFormElement() override { return this; }
  // The form's listed elements in document order.
  virtual bool get_length(int& length) = 0;
  virtual bool item(int index, IDomObject*& element) = 0;
  virtual bool submit() = 0;
};

class IHTMLInputElement : public IDomObject {
 public:
  IHTMLInputElement* AsInputElement() override { return this; }
  // Lower case; a missing or unknown type reads "text".
  virtual bool get_type(std::string& type) = 0;
  virtual bool get_name(std::string& name) = 0;
  virtual bool get_value(std::string& value) = 0;
  virtual bool put_value(const std::string& value) = 0;
  virtual bool get_checked(bool& checked) = 0;
  virtual bool put_checked(bool checked) = 0;
  // The form the element belongs to (null when none).
  virtual bool get_form(IHTMLFormElement*& form) = 0;
  // Whether the user can see the element. A page read from a file cannot
  // tell, and takes every element for visible.
  virtual bool get_visible(bool& visible) {
    visible = true;
    return true;
  }
  // What the page says the input is for: its autocomplete and inputmode
  // attributes, lower case ("" when absent), and its maxlength (-1 when
  // absent). They tell a one-time code input from the others.
  virtual bool get_autocomplete(std::string& hint) {
    hint.clear();
    return true;
  }
  virtual bool get_inputMode(std::string& mode) {
    mode.clear();
    return true;
  }
  virtual bool get_maxLength(int& length) {
    length = -1;
    return true;
  }
};

class IHTMLSelectElement : public IDomObject {
 public:
  IHTMLSelectElement* AsSelectElement() override { return this; }
  // "select-one" or "select-multiple".
  virtual bool get_type(std::string& type) = 0;
  virtual bool get_name(std::string& name) = 0;
  // The value of the selected option ("" when none is).
  virtual bool get_value(std::string& value) = 0;
  // Selects the first option of that value (none when no option has it).
  virtual bool put_value(const std::string& value) = 0;
  // As for inputs.
  virtual bool get_visible(bool& visible) {
    visible = true;
    return true;
  }
};

}  // namespace keyward::dom
