// The SSE2 pass over an entry as this build's architecture runs it (its whole blocks in a
// loop written in assembly for that architecture; in the 32-bit build the pass that the
// deliverable takes), against the pass in the general registers, which the native tests hold
// to the keystream and MD5 step by step.
#include "install/entry_pass.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "install/payload.h"

namespace {

// Bytes that look random and are the same in every run.
std::vector<uint8_t> Bytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    out[i] = uint8_t(seed >> 24);
  }
  return out;
}

// Every length up to six blocks, so that the loop runs for 0 to 4 blocks with each remainder
// after them, and some long ones; seeds whose state goes negative; each start modulo 16; the
// bytes on either side untouched.
void CompareThePasses() {
  const std::vector<uint8_t> data = Bytes((1u << 20) + 64, 7);
  std::vector<uint32_t> counts;
  for (uint32_t c = 0; c <= 6 * 64 + 1; ++c) counts.push_back(c);
  for (uint32_t c : {4095u, 4096u, 4097u, 65536u + 33u, 1u << 20}) counts.push_back(c);
  struct Key {
    uint32_t seed;
    uint8_t table[16];
  };
  const Key keys[] = {
      {PAYLOAD_SEED, {}},
      {0x80000001u, {200, 1, 77, 3, 150, 5, 6, 99, 8, 9, 10, 255, 12, 13, 14, 128}},
      {0xffffffffu, {255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const Key& key : keys) {
    for (uint32_t count : counts) {
      const size_t at = count % 16;
      // The entry with 16 bytes past it, so that a write beyond it would be seen.
      std::vector<uint8_t> general(data.begin(), data.begin() + at + count + 16);
      std::vector<uint8_t> sse2 = general;
      uint8_t generalScrambled[16], generalPlain[16], sse2Scrambled[16], sse2Plain[16];
      DigestDescrambleDigest(general.data() + at, count, key.seed, key.table, generalScrambled,
                             generalPlain);
      DigestDescrambleDigestSse2(sse2.data() + at, count, key.seed, key.table, sse2Scrambled,
                                 sse2Plain);
      ASSERT_TRUE(general == sse2) << "bytes, seed " << key.seed << " count " << count;
      ASSERT_EQ(memcmp(generalScrambled, sse2Scrambled, 16), 0)
          << "digest as found, seed " << key.seed << " count " << count;
      ASSERT_EQ(memcmp(generalPlain, sse2Plain, 16), 0)
          << "digest of the plain bytes, seed " << key.seed << " count " << count;
      ASSERT_TRUE(std::equal(sse2.begin(), sse2.begin() + at, data.begin()) &&
                  std::equal(sse2.end() - 16, sse2.end(), data.begin() + at + count))
          << "bytes outside the entry changed, count " << count;
    }
  }
}

DWORD WINAPI CompareOnThisThread(void*) {
  CompareThePasses();
  return 0;
}

}  // namespace

TEST(EntryPassDeliverable, Sse2PassGivesWhatTheGeneralPassGives) {
  if (!IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE)) GTEST_SKIP() << "no SSE2";
  CompareThePasses();
}

// As the install's worker thread runs it: a thread that the system started, whose stack the
// 32-bit system aligns to 4 bytes only.
TEST(EntryPassDeliverable, Sse2PassOnAThreadOfItsOwn) {
  if (!IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE)) GTEST_SKIP() << "no SSE2";
  HANDLE thread = CreateThread(nullptr, 0, CompareOnThisThread, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
  CloseHandle(thread);
}
