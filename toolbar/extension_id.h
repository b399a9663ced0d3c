#pragma once
// The browser extension's id. Chromium derives it from the public key in
// extension/manifest.json ("key"): the first 32 hex digits of the SHA-256 of
// the key's DER bytes, each digit 0-f written as a letter a-p. The native
// host accepts only this origin, and writes it into allowed_origins when it
// registers; tests/e2e/extension_id_test.py checks that both agree.
namespace keyward {

inline constexpr char kExtensionId[] = "alggoalijdoogdigbnlpkaoilnpohanm";

}  // namespace keyward
