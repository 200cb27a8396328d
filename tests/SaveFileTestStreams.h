// Builders for save-file streams laid out the way other writers of the record may lay them out:
// any members in any order, other library names, extra libraries. Shared by the codec's unit
// tests and the program that writes the fuzzing seeds, so both describe files the same way.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/PlayerData.h"

namespace savefile_test {

using Bytes = std::vector<std::uint8_t>;

// Distinct non-zero scores, so that a lost or altered member shows.
inline constexpr PlayerData SAMPLE = {1250.0f, 77.0f, 1500.0f, 2000.0f, 31.0f};

inline std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

inline std::vector<std::uint32_t> ScoreBits(const PlayerData& data) {
    return {Bits(data.topScore), Bits(data.currentScore), Bits(data.topScoreSurvival),
            Bits(data.topScoreTimeChallenge), Bits(data.topScoreBrickPick)};
}

// Little builder for messages laid out the way other writers may lay them out.
class Stream {
public:
    Stream& U8(std::uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    Stream& I32(std::int32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes_.push_back(
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
        }
        return *this;
    }
    Stream& F32(float value) { return I32(std::bit_cast<std::int32_t>(value)); }
    Stream& Str(const std::string& text) {
        auto length = static_cast<std::uint32_t>(text.size());
        for (; length >= 0x80; length >>= 7) U8(static_cast<std::uint8_t>(length | 0x80));
        U8(static_cast<std::uint8_t>(length));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    Stream& Raw(const Bytes& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Bytes Take() { return bytes_; }

private:
    Bytes bytes_;
};

// Member kinds and primitive types as the format numbers them.
enum : std::uint8_t {
    KIND_PRIMITIVE,
    KIND_STRING,
    KIND_OBJECT,
    KIND_SYSTEM_CLASS,
    KIND_CLASS,
    KIND_OBJECT_ARRAY,
    KIND_STRING_ARRAY,
    KIND_PRIMITIVE_ARRAY
};
enum : std::uint8_t {
    P_BOOLEAN = 1,
    P_BYTE,
    P_CHAR,
    P_DECIMAL = 5,
    P_DOUBLE,
    P_INT16,
    P_INT32,
    P_INT64,
    P_SBYTE,
    P_SINGLE,
    P_TIMESPAN,
    P_DATETIME,
    P_UINT16,
    P_UINT32,
    P_UINT64
};

struct Member {
    std::string name;
    std::uint8_t kind = KIND_PRIMITIVE;
    Bytes detail;  // What follows the kinds for this member (primitive type, class name, ...).
    Bytes value;
};

inline Member Primitive(const std::string& name, std::uint8_t type, const Bytes& value) {
    return {name, KIND_PRIMITIVE, {type}, value};
}
inline Member Score(const std::string& name, float value) {
    return Primitive(name, P_SINGLE, Stream().F32(value).Take());
}
inline Member InlineString(const std::string& name, std::int32_t objectId, const std::string& text,
                           std::uint8_t kind = KIND_STRING) {
    return {name, kind, {}, Stream().U8(0x06).I32(objectId).Str(text).Take()};
}
inline Member Null(const std::string& name, std::uint8_t kind, const Bytes& detail = {}) {
    return {name, kind, detail, {0x0A}};
}

inline std::vector<Member> SampleMembers() {
    return {Score("topScore", SAMPLE.topScore), Score("currentScore", SAMPLE.currentScore),
            Score("topScoreSurvival", SAMPLE.topScoreSurvival),
            Score("topScoreTimeChallenge", SAMPLE.topScoreTimeChallenge),
            Score("topScoreBrickPick", SAMPLE.topScoreBrickPick)};
}

struct Library {
    std::int32_t id;
    std::string name;
};

struct FileLayout {
    std::vector<Member> members = SampleMembers();
    std::vector<Library> libraries = {{2, "Assembly-CSharp"}};
    std::int32_t classLibrary = 2;
    std::string className = "PlayerData";
    std::int32_t rootId = 1;
};

inline Bytes Build(const FileLayout& layout) {
    Stream s;
    s.U8(0x00).I32(layout.rootId).I32(-1).I32(1).I32(0);
    for (const auto& library : layout.libraries) s.U8(0x0C).I32(library.id).Str(library.name);
    s.U8(0x05)
        .I32(layout.rootId)
        .Str(layout.className)
        .I32(static_cast<std::int32_t>(layout.members.size()));
    for (const auto& m : layout.members) s.Str(m.name);
    for (const auto& m : layout.members) s.U8(m.kind);
    for (const auto& m : layout.members) s.Raw(m.detail);
    s.I32(layout.classLibrary);
    for (const auto& m : layout.members) s.Raw(m.value);
    s.U8(0x0B);
    return s.Take();
}

inline Bytes Build(std::vector<Member> members) {
    FileLayout layout;
    layout.members = std::move(members);
    return Build(layout);
}

}  // namespace savefile_test
