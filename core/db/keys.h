#pragma once
// The two keys of a data function: the user key for values flagged
// is_encrypted = 1, the built-in data key for 0. Under a database key
// (sealed values) every value of an object is under the user key, whatever
// its field's flag, but for the fields the browser part reads before anyone
// logs on (an object's name, its template and a web form's address): only
// those and the parameters keep to their flag.
#include <string>

#include "core/crypto/encryption.h"

namespace keyward {

class ValueKeys {
 public:
  explicit ValueKeys(const std::string& userKey) : data_(DataKeyEncryption()) { user_.SetKey(userKey); }

  // Parameters (param, user_param): by their flag.
  const CEncryption& For(int isEncrypted) const { return isEncrypted ? user_ : data_; }
  // Values of objects (object_data).
  const CEncryption& Value(int fieldId, int isEncrypted) const {
    return isEncrypted || (user_.Seals() && !ReadBeforeLogOn(fieldId)) ? user_ : data_;
  }
  // Texts of the event log written by a logged-on user, and folder names:
  // under a database key when the file has one, else the data key.
  const CEncryption& Text() const { return user_.Seals() ? user_ : data_; }

  // Name, template marker, web form address: listed for a page before log-on.
  static bool ReadBeforeLogOn(int fieldId) { return fieldId == 1 || fieldId == 2 || fieldId == 100; }
  const CEncryption& user() const { return user_; }
  const CEncryption& data() const { return data_; }

 private:
  CEncryption user_;
  CEncryption data_;
};

}  // namespace keyward
