// libFuzzer entry for the save-file reader. Any input must be read or refused without a memory
// fault or undefined behaviour, a refusal must say why, and a record once accepted must come back
// bit for bit after writing and reading it again. A broken promise aborts, which the fuzzer
// reports as a finding.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "data/SaveFileCodec.h"

namespace {

bool SameBits(const PlayerData& a, const PlayerData& b) {
    auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
    return bits(a.topScore) == bits(b.topScore) && bits(a.currentScore) == bits(b.currentScore) &&
           bits(a.topScoreSurvival) == bits(b.topScoreSurvival) &&
           bits(a.topScoreTimeChallenge) == bits(b.topScoreTimeChallenge) &&
           bits(a.topScoreBrickPick) == bits(b.topScoreBrickPick);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto read = ReadPlayerData(std::span<const std::uint8_t>(data, size), &error);
    if (!read) {
        if (error.empty()) std::abort();
        return 0;
    }

    const auto written = WritePlayerData(*read);
    if (written.size() != PLAYER_DATA_STREAM_SIZE) std::abort();
    const auto again = ReadPlayerData(written);
    if (!again || !SameBits(*again, *read)) std::abort();
    if (WritePlayerData(*again) != written) std::abort();
    return 0;
}
