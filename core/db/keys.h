#pragma once
// The two keys of a data function: the user key for values flagged
// is_encrypted = 1, the built-in data key for 0. Under a database key
// (sealed values) every value of an object is under the user key, whatever
// its field's flag: only parameters keep to their flag.
#include <string>

#include "core/crypto/encryption.h"

namespace keyward {

class ValueKeys {
 public:
  explicit ValueKeys(const std::string& userKey) : data_(DataKeyEncryption()) { user_.SetKey(userKey); }

  // Parameters (param, user_param): by their flag.
  const CEncryption& For(int isEncrypted) const { return isEncrypted ? user_ : data_; }
  // Values of objects (object_data) and folder names.
  const CEncryption& Value(int isEncrypted) const { return isEncrypted || user_.Seals() ? user_ : data_; }
  const CEncryption& user() const { return user_; }
  const CEncryption& data() const { return data_; }

 private:
  CEncryption user_;
  CEncryption data_;
};

}  // namespace keyward
