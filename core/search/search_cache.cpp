#include "core/search/search_cache.h"

#include <QString>
#include <algorithm>

#include "core/crypto/encryption.h"
#include "platform/secure_memory.h"
#include "platform/text.h"

namespace keyward {

std::string FoldForSearch(std::string_view text) {
  // Most values are ASCII: folded byte by byte without a QString.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string folded(text);
    for (char& c : folded) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
  }
  QString wide = platform::DecodeText(text).normalized(QString::NormalizationForm_C).toCaseFolded();
  std::string folded = platform::EncodeText(wide);
  // The QString's copy is a value too.
  wide.fill(QChar(0));
  return folded;
}

SearchCache::~SearchCache() { Forget(); }

void SearchCache::Bind(const std::string& databasePath, const std::string& userKey) {
  std::string keyCheck = KeyFingerprint(userKey);
  if (databasePath == path_ && keyCheck == keyCheck_) return;
  Forget();
  path_ = databasePath;
  keyCheck_ = std::move(keyCheck);
}

void SearchCache::BeginPass() {
  ++pass_;
  usedInPass_ = 0;
  position_ = 0;
}

const SearchText& SearchCache::Lookup(std::string_view cipher, bool userKey, const CEncryption& key) {
  Map& map = userKey ? user_ : data_;
  Map::value_type* found = nullptr;
  if (position_ < order_.size() && order_[position_].userKey == userKey &&
      order_[position_].entry->first == cipher) {
    found = order_[position_].entry;
  } else {
    auto it = map.find(cipher);
    if (it == map.end()) {
      Entry entry;
      entry.value.text = key.Decrypt(std::string(cipher));
      entry.value.folded = FoldForSearch(entry.value.text);
      it = map.emplace(std::string(cipher), std::move(entry)).first;
    }
    found = &*it;
  }
  if (position_ < order_.size())
    order_[position_] = {found, userKey};
  else
    order_.push_back({found, userKey});
  ++position_;
  Entry& entry = found->second;
  if (entry.pass != pass_) {
    entry.pass = pass_;
    ++usedInPass_;
  }
  return entry.value;
}

void SearchCache::EndPass() {
  // Every position left points at an entry of this pass, which stays.
  order_.resize(std::min(order_.size(), position_));
  if (size() == usedInPass_) return;
  DropUnused(data_);
  DropUnused(user_);
}

void SearchCache::DropUnused(Map& map) {
  for (auto it = map.begin(); it != map.end();) {
    if (it->second.pass == pass_) {
      ++it;
      continue;
    }
    platform::WipeString(it->second.value.text);
    platform::WipeString(it->second.value.folded);
    it = map.erase(it);
  }
}

void SearchCache::Wipe(Map& map) {
  for (auto& [cipher, entry] : map) {
    platform::WipeString(entry.value.text);
    platform::WipeString(entry.value.folded);
  }
  map.clear();
}

void SearchCache::Forget() {
  Wipe(data_);
  Wipe(user_);
  order_.clear();
  position_ = 0;
  path_.clear();
  keyCheck_.clear();
}

LibrarySearchCache& TheLibrarySearchCache() {
  static LibrarySearchCache cache;
  return cache;
}

}  // namespace keyward
