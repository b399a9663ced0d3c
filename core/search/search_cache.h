#pragma once
// Decrypted values kept between searches, so that a search while the user
// types costs a scan of the file and no decryption. Values are encrypted
// deterministically: the same ciphertext always holds the same text, so a
// value is found again by its ciphertext, and a value changed in the file
// (a new ciphertext) is simply a new entry. Secrets are never put here.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace keyward {

class CEncryption;

// A value as the search compares it: the text and its case-folded form.
struct SearchText {
  std::string text;
  std::string folded;
};

// The form both the search text and the values are compared in: case-folded
// (Unicode simple case folding) and composed, as UTF-8.
std::string FoldForSearch(std::string_view text);

class SearchCache {
 public:
  SearchCache() = default;
  ~SearchCache();
  SearchCache(const SearchCache&) = delete;
  SearchCache& operator=(const SearchCache&) = delete;

  // Binds the cache to a file and a user key: when either differs from the
  // last call, every text kept is wiped first. The key itself is not kept,
  // only its check string.
  void Bind(const std::string& databasePath, const std::string& userKey);

  // Starts a pass over the file's values; Lookup marks what the pass uses.
  void BeginPass();
  // The value of a ciphertext under one of the two keys (userKey true for
  // the user key), decrypted and kept on first use. A pass that reads the
  // file in the same order as the last one finds its values fastest: the
  // n-th lookup of a pass is tried first against the last pass's n-th.
  const SearchText& Lookup(std::string_view cipher, bool userKey, const CEncryption& key);
  // Wipes and drops what the pass did not use: values no longer in the file.
  void EndPass();

  // Wipes every text kept and forgets the file and key.
  void Forget();

  std::size_t size() const { return data_.size() + user_.size(); }

 private:
  struct Entry {
    SearchText value;
    std::uint64_t pass = 0;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::unordered_map<std::string, Entry, Hash, std::equal_to<>>;

  static void Wipe(Map& map);
  void DropUnused(Map& map);

  std::string path_;
  std::string keyCheck_;
  Map data_;  // values under the built-in data key
  Map user_;  // values under the user key
  std::uint64_t pass_ = 0;
  std::size_t usedInPass_ = 0;
  // The entries of the last pass in the order it looked them up; a map's
  // entries stay where they are until erased.
  struct Seen {
    Map::value_type* entry;
    bool userKey;
  };
  std::vector<Seen> order_;
  std::size_t position_ = 0;
};

// The library's one cache, for the search export and KwForgetSearchCache;
// used with its lock held.
struct LibrarySearchCache {
  std::mutex lock;
  SearchCache cache;
};
LibrarySearchCache& TheLibrarySearchCache();

}  // namespace keyward
