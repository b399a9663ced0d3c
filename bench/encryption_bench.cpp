// Cost of one stored value (a 32-byte text) through CEncryption, against a
// floor made of the same Crypto++ calls on the same bytes without filter
// chains: a CFB object keyed once, ProcessData on a buffer, and one Base64
// encoder or decoder fed with Put and MessageEnd and read with Get. The floor
// objects are made before the clock runs, as CEncryption makes its cipher
// once per key text. After the run each figure is printed beside its floor
// with the ratio.
#include <benchmark/benchmark.h>
#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/crypto/encryption.h"
#include "core/crypto/sealing.h"
#include "keyward/builtin_keys.h"

#include <sodium.h>
#include <sys/resource.h>

using keyward::CEncryption;

namespace {

const std::string kKeyText = "user key";
const std::string kValue(32, 'p');

CEncryption Keyed() {
  CEncryption enc;
  enc.SetKey(kKeyText);
  return enc;
}

CryptoPP::SecByteBlock DerivedKey() {
  CryptoPP::SecByteBlock key(CryptoPP::SHA256::DIGESTSIZE);
  CryptoPP::SHA256().CalculateDigest(key.data(), reinterpret_cast<const CryptoPP::byte*>(kKeyText.data()),
                                     kKeyText.size());
  return key;
}

// The floor's two directions, each keyed once.
struct Floor {
  Floor()
      : key(DerivedKey()),
        encrypt(key.data(), key.size(), keyward::builtin::kCipherIv),
        decrypt(key.data(), key.size(), keyward::builtin::kCipherIv),
        encoder(nullptr, true, 72) {}

  std::string Encrypt(const std::string& plain) {
    buffer.resize(plain.size());
    encrypt.Resynchronize(keyward::builtin::kCipherIv);
    encrypt.ProcessData(buffer.data(), reinterpret_cast<const CryptoPP::byte*>(plain.data()), plain.size());
    encoder.Put(buffer.data(), buffer.size());
    encoder.MessageEnd();
    std::string out(static_cast<size_t>(encoder.MaxRetrievable()), '\0');
    encoder.Get(reinterpret_cast<CryptoPP::byte*>(out.data()), out.size());
    return out;
  }

  std::string Decrypt(const std::string& stored) {
    decoder.Put(reinterpret_cast<const CryptoPP::byte*>(stored.data()), stored.size());
    decoder.MessageEnd();
    std::string out(static_cast<size_t>(decoder.MaxRetrievable()), '\0');
    auto* bytes = reinterpret_cast<CryptoPP::byte*>(out.data());
    decoder.Get(bytes, out.size());
    decrypt.Resynchronize(keyward::builtin::kCipherIv);
    decrypt.ProcessData(bytes, bytes, out.size());
    const auto zero = out.find('\0');
    if (zero != std::string::npos) out.resize(zero);
    return out;
  }

  CryptoPP::SecByteBlock key;
  CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption encrypt;
  CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption decrypt;
  CryptoPP::Base64Encoder encoder;
  CryptoPP::Base64Decoder decoder;
  std::vector<CryptoPP::byte> buffer;
};

void SetKeyAndEncrypt(benchmark::State& state) {
  for (auto _ : state) {
    CEncryption enc;
    enc.SetKey(kKeyText);
    benchmark::DoNotOptimize(enc.Encrypt(kValue));
  }
}
BENCHMARK(SetKeyAndEncrypt);

void Encrypt(benchmark::State& state) {
  const CEncryption enc = Keyed();
  for (auto _ : state) benchmark::DoNotOptimize(enc.Encrypt(kValue));
}
BENCHMARK(Encrypt);

void EncryptFloor(benchmark::State& state) {
  Floor floor;
  for (auto _ : state) benchmark::DoNotOptimize(floor.Encrypt(kValue));
}
BENCHMARK(EncryptFloor);

void Decrypt(benchmark::State& state) {
  const CEncryption enc = Keyed();
  const std::string stored = enc.Encrypt(kValue);
  for (auto _ : state) benchmark::DoNotOptimize(enc.Decrypt(stored));
}
BENCHMARK(Decrypt);

void DecryptFloor(benchmark::State& state) {
  Floor floor;
  const std::string stored = floor.Encrypt(kValue);
  for (auto _ : state) benchmark::DoNotOptimize(floor.Decrypt(stored));
}
BENCHMARK(DecryptFloor);

// The bare cipher with its key schedule made, for scale.
void CipherOnly(benchmark::State& state) {
  Floor floor;
  std::string out(kValue.size(), '\0');
  for (auto _ : state) {
    floor.encrypt.Resynchronize(keyward::builtin::kCipherIv);
    floor.encrypt.ProcessData(reinterpret_cast<CryptoPP::byte*>(out.data()),
                              reinterpret_cast<const CryptoPP::byte*>(kValue.data()), kValue.size());
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(CipherOnly);

void EncryptLargeValue(benchmark::State& state) {
  const CEncryption enc = Keyed();
  const std::string value(static_cast<size_t>(state.range(0)), 'v');
  for (auto _ : state) benchmark::DoNotOptimize(enc.Encrypt(value));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EncryptLargeValue)->Arg(1 << 20);

void DecryptLargeValue(benchmark::State& state) {
  const CEncryption enc = Keyed();
  const std::string stored = enc.Encrypt(std::string(static_cast<size_t>(state.range(0)), 'v'));
  for (auto _ : state) benchmark::DoNotOptimize(enc.Decrypt(stored));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DecryptLargeValue)->Arg(1 << 20);

// Version 3: a sealed value under a database key, against the bare AEAD
// call on the same bytes with a random nonce (the floor leaves out the text
// form).
const std::string kDatabaseKeyText = keyward::NewDatabaseKeyText();

void SealedEncrypt(benchmark::State& state) {
  CEncryption enc;
  enc.SetKey(kDatabaseKeyText);
  for (auto _ : state) benchmark::DoNotOptimize(enc.Encrypt(kValue));
}
BENCHMARK(SealedEncrypt);

void SealedDecrypt(benchmark::State& state) {
  CEncryption enc;
  enc.SetKey(kDatabaseKeyText);
  const std::string stored = enc.Encrypt(kValue);
  for (auto _ : state) benchmark::DoNotOptimize(enc.Decrypt(stored));
}
BENCHMARK(SealedDecrypt);

struct AeadFloor {
  AeadFloor() : key(keyward::DatabaseKeyFromText(kDatabaseKeyText)) {
    sealed.resize(kValue.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    randombytes_buf(nonce, sizeof nonce);
  }
  void Seal() {
    randombytes_buf(nonce, sizeof nonce);
    crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data(), nullptr,
                                               reinterpret_cast<const unsigned char*>(kValue.data()),
                                               kValue.size(), nullptr, 0, nullptr, nonce, key.data());
  }
  bool Open(std::string& out) {
    out.resize(kValue.size());
    return crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(out.data()), nullptr,
                                                      nullptr, sealed.data(), sealed.size(), nullptr, 0,
                                                      nonce, key.data()) == 0;
  }
  keyward::SecureBytes key;
  unsigned char nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
  std::vector<unsigned char> sealed;
};

void SealedEncryptFloor(benchmark::State& state) {
  AeadFloor floor;
  for (auto _ : state) {
    floor.Seal();
    benchmark::DoNotOptimize(floor.sealed.data());
  }
}
BENCHMARK(SealedEncryptFloor);

void SealedDecryptFloor(benchmark::State& state) {
  AeadFloor floor;
  floor.Seal();
  std::string out;
  for (auto _ : state) benchmark::DoNotOptimize(floor.Open(out));
}
BENCHMARK(SealedDecryptFloor);

// One password check of version 3 with the parameters of new wraps (once:
// it is meant to be slow), with the peak memory it took.
void PrintPasswordCheck() {
  const keyward::PasswordHashParams params = keyward::DefaultPasswordHashParams();
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  keyward::SecureBytes key = keyward::DerivePasswordKey("correct horse battery staple", params);
  clock_gettime(CLOCK_MONOTONIC, &end);
  getrusage(RUSAGE_SELF, &after);
  std::printf(
      "password check (Argon2id, t=%llu, m=%zu MiB): %.3f s, peak memory %ld MiB\n", params.opsLimit,
      params.memLimitBytes >> 20,
      static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9,
      after.ru_maxrss / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The floor must do the same work: same text out, same text back.
  {
    Floor floor;
    const std::string stored = Keyed().Encrypt(kValue);
    if (floor.Encrypt(kValue) != stored || floor.Decrypt(stored) != kValue) {
      std::fprintf(stderr, "the floor does not match CEncryption\n");
      return EXIT_FAILURE;
    }
  }
  // CPU time, not real time: the machine may be busy with other work.
  kwbench::TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* name : {"Encrypt", "Decrypt", "SealedEncrypt", "SealedDecrypt"}) {
    const auto measured = reporter.cpuTimes.find(name),
               floor = reporter.cpuTimes.find(std::string(name) + "Floor");
    if (measured == reporter.cpuTimes.end() || floor == reporter.cpuTimes.end()) continue;
    std::printf("%-14s %8.3f us   floor %8.3f us   %.2fx (target within 3x)\n", name, measured->second / 1000,
                floor->second / 1000, measured->second / floor->second);
  }
  PrintPasswordCheck();
  benchmark::Shutdown();
  return 0;
}
