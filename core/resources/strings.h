#pragma once
// The string table: captions and messages by resource id, with their exact
// texts. Each subsystem keeps its rows in strings/<subsystem>.inc.
#include <string>

namespace keyward {

// The text of a string resource; "" for an id the table lacks.
std::string LoadString(int id);

// The string with its first "%s" replaced by value.
std::string LoadStringWith(int id, const std::string& value);

}  // namespace keyward
