// Cost of one stored value: key derivation, CFB and Base64, against the floor
// of the cipher alone with its key schedule already made.
#include <benchmark/benchmark.h>
#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

#include "core/crypto/encryption.h"
#include "keyward/builtin_keys.h"

namespace {

const std::string kValue(32, 'p');

void SetKeyAndEncrypt(benchmark::State& state) {
  for (auto _ : state) {
    CEncryption enc;
    enc.SetKey("user key");
    benchmark::DoNotOptimize(enc.Encrypt(kValue));
  }
}
BENCHMARK(SetKeyAndEncrypt);

void Encrypt(benchmark::State& state) {
  CEncryption enc;
  enc.SetKey("user key");
  for (auto _ : state) benchmark::DoNotOptimize(enc.Encrypt(kValue));
}
BENCHMARK(Encrypt);

void Decrypt(benchmark::State& state) {
  CEncryption enc;
  enc.SetKey("user key");
  const std::string stored = enc.Encrypt(kValue);
  for (auto _ : state) benchmark::DoNotOptimize(enc.Decrypt(stored));
}
BENCHMARK(Decrypt);

void FloorCipherOnly(benchmark::State& state) {
  const CryptoPP::byte key[32] = {1};
  CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption cipher(key, sizeof key, keyward::builtin::kCipherIv);
  std::string out(kValue.size(), '\0');
  for (auto _ : state) {
    cipher.Resynchronize(keyward::builtin::kCipherIv);
    cipher.ProcessData(reinterpret_cast<CryptoPP::byte*>(out.data()),
                       reinterpret_cast<const CryptoPP::byte*>(kValue.data()), kValue.size());
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(FloorCipherOnly);

void EncryptLargeValue(benchmark::State& state) {
  CEncryption enc;
  enc.SetKey("user key");
  const std::string value(static_cast<size_t>(state.range(0)), 'v');
  for (auto _ : state) benchmark::DoNotOptimize(enc.Encrypt(value));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EncryptLargeValue)->Arg(1 << 20);

}  // namespace
