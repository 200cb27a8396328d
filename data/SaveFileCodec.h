// The save file's byte format: one PlayerData record as a .NET Remoting binary message (MS-NRBF)
// with a single class object. Pure functions over bytes; opening, writing and replacing the file
// is the store's business.
//
// The writer always produces the same layout: header, library "Assembly-CSharp" (bare name), the
// class record "PlayerData" with its Single members (kPlayerDataMembers) in that order, message
// end.
//
// The reader accepts what other writers of this record produce: the library name with further
// parts after a comma (", Version=..., Culture=..., PublicKeyToken=..."), members in any order,
// the three later best scores missing (they read as 0), and further members of other names whose
// values are primitives of any type, strings, references to strings read before, or null. Those
// are read by their declared type and ignored. Everything else rejects the whole stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/PlayerData.h"

// Bytes written for one record: every member and the bare library name. The fixed part is the
// header (17), the library record (21), the class record's own fields (24) and the message end
// (1); each member adds its name with a one-byte length, two kind bytes and a 4-byte value.
inline constexpr std::size_t PLAYER_DATA_STREAM_SIZE = [] {
    std::size_t size = 17 + 21 + 24 + 1;
    for (const PlayerDataMember& member : kPlayerDataMembers) size += 1 + member.name.size() + 6;
    return size;
}();

// Encodes the record; floats are stored bit for bit (negative zero and NaN payloads included).
std::vector<std::uint8_t> WritePlayerData(const PlayerData& playerData);

// Decodes a whole save file. Returns the record read, or nothing when the stream is rejected;
// then, if `error` is given, it receives one line naming the fault and its byte offset. Never
// reads outside `bytes` and never allocates more than the input can back. Bytes after the
// message end are not looked at, as any reader of such a message would stop there.
std::optional<PlayerData> ReadPlayerData(std::span<const std::uint8_t> bytes,
                                         std::string* error = nullptr);

// A game's score is a 32-bit integer, so a best score that is not a number, infinite, negative
// or above 2^31 cannot be one: a NaN would never be beaten and an infinite one would reach the
// leaderboard as the largest integer. Sets each such best score to 0 and returns them as
// "name value" items joined by ", " (empty when all are usable). The last game's score is left
// alone: every game end replaces it.
std::string ResetUnusableBestScores(PlayerData& playerData);
