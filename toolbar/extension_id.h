#pragma once
// The browser extension's ids. Chromium derives its id from the public key in
// extension/manifest.json ("key"): the first 32 hex digits of the SHA-256 of
// the key's DER bytes, each digit 0-f written as a letter a-p. Firefox takes
// the id the same manifest fixes in browser_specific_settings.gecko.id. The
// native host accepts only these two, and writes each into its browser's
// host manifest when it registers; tests/e2e/extension_id_test.py checks
// that the manifest and this header agree.
namespace keyward {

inline constexpr char kExtensionId[] = "alggoalijdoogdigbnlpkaoilnpohanm";
inline constexpr char kGeckoExtensionId[] = "formtab@keyward.org";

}  // namespace keyward
