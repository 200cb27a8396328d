#include "data/SaveFileCodec.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "engine/core/BitCast.h"

namespace {

// Record kinds (the message's record type byte) written or understood here.
constexpr std::uint8_t SERIALIZED_STREAM_HEADER = 0;
constexpr std::uint8_t CLASS_WITH_MEMBERS_AND_TYPES = 5;
constexpr std::uint8_t BINARY_OBJECT_STRING = 6;
constexpr std::uint8_t MEMBER_PRIMITIVE_TYPED = 8;
constexpr std::uint8_t MEMBER_REFERENCE = 9;
constexpr std::uint8_t OBJECT_NULL = 10;
constexpr std::uint8_t MESSAGE_END = 11;
constexpr std::uint8_t BINARY_LIBRARY = 12;

// Declared kind of a class member; it says how the member's value is written.
constexpr std::uint8_t BINARY_TYPE_PRIMITIVE = 0;
constexpr std::uint8_t BINARY_TYPE_STRING = 1;
constexpr std::uint8_t BINARY_TYPE_OBJECT = 2;
constexpr std::uint8_t BINARY_TYPE_SYSTEM_CLASS = 3;
constexpr std::uint8_t BINARY_TYPE_CLASS = 4;
constexpr std::uint8_t BINARY_TYPE_PRIMITIVE_ARRAY = 7;
constexpr std::uint8_t BINARY_TYPE_LAST = 7;

// Primitive types. 4 is unused by the format; Null (17) and String (18) never describe a member.
constexpr std::uint8_t PRIMITIVE_BOOLEAN = 1;
constexpr std::uint8_t PRIMITIVE_BYTE = 2;
constexpr std::uint8_t PRIMITIVE_CHAR = 3;
constexpr std::uint8_t PRIMITIVE_DECIMAL = 5;
constexpr std::uint8_t PRIMITIVE_DOUBLE = 6;
constexpr std::uint8_t PRIMITIVE_INT16 = 7;
constexpr std::uint8_t PRIMITIVE_INT32 = 8;
constexpr std::uint8_t PRIMITIVE_INT64 = 9;
constexpr std::uint8_t PRIMITIVE_SBYTE = 10;
constexpr std::uint8_t PRIMITIVE_SINGLE = 11;
constexpr std::uint8_t PRIMITIVE_TIMESPAN = 12;
constexpr std::uint8_t PRIMITIVE_DATETIME = 13;
constexpr std::uint8_t PRIMITIVE_UINT16 = 14;
constexpr std::uint8_t PRIMITIVE_UINT32 = 15;
constexpr std::uint8_t PRIMITIVE_UINT64 = 16;

constexpr std::int32_t ROOT_OBJECT_ID = 1;
constexpr std::int32_t NO_HEADERS_ID = -1;
constexpr std::int32_t MAJOR_VERSION = 1;
constexpr std::int32_t MINOR_VERSION = 0;
constexpr std::int32_t LIBRARY_ID = 2;
constexpr std::string_view LIBRARY_NAME = "Assembly-CSharp";
constexpr std::string_view CLASS_NAME = "PlayerData";

// Every member takes at least a one-byte name length, its kind byte and a one-byte value (the
// smallest primitive or a null record), so a count above a third of the bytes left is a lie.
constexpr std::size_t MIN_MEMBER_BYTES = 3;

// The record's members in the order they are written.
constexpr const auto& SCORE_MEMBERS = kPlayerDataMembers;
constexpr std::size_t SCORE_MEMBER_COUNT = std::size(SCORE_MEMBERS);
constexpr std::size_t NOT_A_SCORE = SCORE_MEMBER_COUNT;

std::size_t ScoreMemberIndex(std::string_view name) {
    for (std::size_t i = 0; i < SCORE_MEMBER_COUNT; ++i) {
        if (SCORE_MEMBERS[i].name == name) return i;
    }
    return NOT_A_SCORE;
}

// The bare library name, or the bare name followed by ", Version=..." and further parts, which
// are not compared.
bool IsRecordLibrary(std::string_view name) {
    if (!name.starts_with(LIBRARY_NAME)) return false;
    return name.size() == LIBRARY_NAME.size() || name[LIBRARY_NAME.size()] == ',';
}

bool IsMemberPrimitive(std::uint8_t type) {
    return type >= PRIMITIVE_BOOLEAN && type <= PRIMITIVE_UINT64 && type != 4;
}

class ByteWriter {
public:
    void Byte(std::uint8_t value) { bytes_.push_back(value); }

    void Int32(std::int32_t value) {
        const auto raw = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) Byte(static_cast<std::uint8_t>(raw >> shift));
    }

    void Single(float value) { Int32(std::bit_cast<std::int32_t>(value)); }

    // Byte length in 7-bit groups, lowest first, the high bit set on every group but the last.
    void String(std::string_view text) {
        auto length = static_cast<std::uint32_t>(text.size());
        while (length >= 0x80) {
            Byte(static_cast<std::uint8_t>(length | 0x80));
            length >>= 7;
        }
        Byte(static_cast<std::uint8_t>(length));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }

    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

struct MemberType {
    std::uint8_t binaryType = 0;
    std::uint8_t primitiveType = 0;  // Only for primitives and primitive arrays.
    std::size_t at = 0;              // Offset of the kind byte, for the error line.
};

// Walks one message front to back. Every read checks the bytes left first; the first fault
// stops the walk and is kept as a one-line reason.
class PlayerDataDecoder {
public:
    explicit PlayerDataDecoder(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::optional<PlayerData> Decode() {
        if (!ReadHeader()) return std::nullopt;

        // Libraries are declared before the objects that name them; the first record that is no
        // library must be the root object.
        std::uint8_t recordType = 0;
        for (;;) {
            if (!ReadByte(recordType, "a record type")) return std::nullopt;
            if (recordType != BINARY_LIBRARY) break;
            if (!ReadLibrary()) return std::nullopt;
        }
        if (recordType != CLASS_WITH_MEMBERS_AND_TYPES) {
            Fail(offset_ - 1, "root is a record of kind " + std::to_string(recordType) +
                                  ", not a class with members and types");
            return std::nullopt;
        }

        PlayerData playerData;
        if (!ReadRoot(playerData)) return std::nullopt;

        if (!ReadByte(recordType, "the message end")) return std::nullopt;
        if (recordType != MESSAGE_END) {
            Fail(offset_ - 1, "root object is followed by a record of kind " +
                                  std::to_string(recordType) + " instead of the message end");
            return std::nullopt;
        }
        return playerData;
    }

    const std::string& Error() const { return error_; }

private:
    bool Fail(std::size_t at, const std::string& what) {
        error_ = "byte " + std::to_string(at) + ": " + what;
        return false;
    }

    bool Truncated(std::string_view what) {
        return Fail(offset_, "stream ends inside " + std::string(what));
    }

    std::size_t Remaining() const { return bytes_.size() - offset_; }

    bool Skip(std::size_t count, std::string_view what) {
        if (Remaining() < count) return Truncated(what);
        offset_ += count;
        return true;
    }

    bool ReadByte(std::uint8_t& value, std::string_view what) {
        if (Remaining() < 1) return Truncated(what);
        value = bytes_[offset_++];
        return true;
    }

    bool ReadInt32(std::int32_t& value, std::string_view what) {
        if (Remaining() < 4) return Truncated(what);
        std::uint32_t raw = 0;
        for (int i = 0; i < 4; ++i) raw |= std::uint32_t{bytes_[offset_ + i]} << (8 * i);
        offset_ += 4;
        value = static_cast<std::int32_t>(raw);
        return true;
    }

    bool ReadSingle(float& value, std::string_view what) {
        std::int32_t raw = 0;
        if (!ReadInt32(raw, what)) return false;
        value = std::bit_cast<float>(raw);
        return true;
    }

    // A length-prefixed string, viewed in place. The length takes at most five 7-bit groups and
    // stays within 31 bits, so the fifth group may hold only three bits.
    bool ReadString(std::string_view& text, std::string_view what) {
        const std::size_t start = offset_;
        std::uint32_t length = 0;
        for (int group = 0;; ++group) {
            std::uint8_t byte = 0;
            if (!ReadByte(byte, what)) return false;
            if (group == 4) {
                if (byte > 0x07)
                    return Fail(start, "length of " + std::string(what) + " exceeds 31 bits");
                length |= std::uint32_t{byte} << 28;
                break;
            }
            length |= std::uint32_t{byte & 0x7Fu} << (7 * group);
            if ((byte & 0x80) == 0) break;
        }
        if (length > Remaining()) {
            return Fail(start, "length " + std::to_string(length) + " of " + std::string(what) +
                                   " runs past the end");
        }
        text = std::string_view(reinterpret_cast<const char*>(bytes_.data() + offset_), length);
        offset_ += length;
        return true;
    }

    bool ReadHeader() {
        std::uint8_t recordType = 0;
        if (!ReadByte(recordType, "the header")) return false;
        if (recordType != SERIALIZED_STREAM_HEADER) {
            return Fail(0, "starts with a record of kind " + std::to_string(recordType) +
                               ", not the stream header");
        }
        std::int32_t headerId = 0;
        std::int32_t majorVersion = 0;
        std::int32_t minorVersion = 0;
        if (!ReadInt32(rootId_, "the header") || !ReadInt32(headerId, "the header") ||
            !ReadInt32(majorVersion, "the header") || !ReadInt32(minorVersion, "the header")) {
            return false;
        }
        // The header id only matters to remoting calls; a stored object ignores it.
        if (majorVersion != MAJOR_VERSION || minorVersion != MINOR_VERSION) {
            return Fail(9, "format version " + std::to_string(majorVersion) + "." +
                               std::to_string(minorVersion) + " is not 1.0");
        }
        return true;
    }

    bool ReadLibrary() {
        const std::size_t start = offset_;
        std::int32_t libraryId = 0;
        std::string_view name;
        if (!ReadInt32(libraryId, "a library id") || !ReadString(name, "a library name")) {
            return false;
        }
        if (!libraries_.emplace(libraryId, IsRecordLibrary(name)).second) {
            return Fail(start, "library id " + std::to_string(libraryId) + " declared twice");
        }
        return true;
    }

    bool ReadRoot(PlayerData& playerData) {
        std::int32_t objectId = 0;
        if (!ReadInt32(objectId, "the root object id")) return false;
        if (objectId != rootId_) {
            return Fail(offset_ - 4, "object " + std::to_string(objectId) +
                                         " is not the root object " + std::to_string(rootId_));
        }

        std::string_view className;
        const std::size_t classNameAt = offset_;
        if (!ReadString(className, "the class name")) return false;
        if (className != CLASS_NAME) return Fail(classNameAt, "root is not of class PlayerData");

        std::int32_t memberCount = 0;
        if (!ReadInt32(memberCount, "the member count")) return false;
        if (memberCount < 0 ||
            static_cast<std::size_t>(memberCount) > Remaining() / MIN_MEMBER_BYTES) {
            return Fail(offset_ - 4, "member count " + std::to_string(memberCount) +
                                         " cannot fit in the " + std::to_string(Remaining()) +
                                         " bytes left");
        }
        const auto count = static_cast<std::size_t>(memberCount);

        std::vector<std::string_view> names(count);
        for (auto& name : names) {
            if (!ReadString(name, "a member name")) return false;
        }

        std::vector<MemberType> types(count);
        for (auto& type : types) {
            type.at = offset_;
            if (!ReadByte(type.binaryType, "the member kinds")) return false;
            if (type.binaryType > BINARY_TYPE_LAST) {
                return Fail(offset_ - 1, "unknown member kind " + std::to_string(type.binaryType));
            }
        }
        for (auto& type : types) {
            if (!ReadTypeDetail(type)) return false;
        }

        std::int32_t libraryId = 0;
        if (!ReadInt32(libraryId, "the class's library id")) return false;
        const auto library = libraries_.find(libraryId);
        if (library == libraries_.end()) {
            return Fail(offset_ - 4, "class names undeclared library " + std::to_string(libraryId));
        }
        if (!library->second) return Fail(offset_ - 4, "class PlayerData of another library");

        // Scores are looked up by name once the types are known, so a score of the wrong type
        // is refused before any value is read.
        std::vector<std::size_t> scoreOf(count, NOT_A_SCORE);
        bool seen[SCORE_MEMBER_COUNT] = {};
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t score = ScoreMemberIndex(names[i]);
            if (score == NOT_A_SCORE) continue;
            if (types[i].binaryType != BINARY_TYPE_PRIMITIVE ||
                types[i].primitiveType != PRIMITIVE_SINGLE) {
                return Fail(types[i].at, "member " + std::string(names[i]) + " is not a Single");
            }
            if (seen[score]) {
                return Fail(types[i].at, "member " + std::string(names[i]) + " appears twice");
            }
            seen[score] = true;
            scoreOf[i] = score;
        }

        for (std::size_t i = 0; i < count; ++i) {
            if (scoreOf[i] == NOT_A_SCORE) {
                if (!SkipValue(types[i], names[i])) return false;
                continue;
            }
            if (!ReadSingle(playerData.*SCORE_MEMBERS[scoreOf[i]].field, "a score")) return false;
        }
        return true;
    }

    // The extra information that follows the member kinds, for the kinds that carry one.
    bool ReadTypeDetail(MemberType& type) {
        switch (type.binaryType) {
            case BINARY_TYPE_PRIMITIVE:
            case BINARY_TYPE_PRIMITIVE_ARRAY:
                if (!ReadByte(type.primitiveType, "a member's primitive type")) return false;
                if (!IsMemberPrimitive(type.primitiveType)) {
                    return Fail(offset_ - 1,
                                "invalid primitive type " + std::to_string(type.primitiveType));
                }
                return true;
            case BINARY_TYPE_SYSTEM_CLASS: {
                std::string_view className;
                return ReadString(className, "a member's class name");
            }
            case BINARY_TYPE_CLASS: {
                std::string_view className;
                std::int32_t libraryId = 0;
                return ReadString(className, "a member's class name") &&
                       ReadInt32(libraryId, "a member's library id");
            }
            default:
                return true;
        }
    }

    // Reads past the value of a member that is not a score. Primitives are inline; strings may
    // be inline, null or a reference to a string read before; every other kind is accepted only
    // as null, since an object or array would follow the root as records of its own.
    bool SkipValue(const MemberType& type, std::string_view name) {
        if (type.binaryType == BINARY_TYPE_PRIMITIVE) return SkipPrimitive(type.primitiveType);

        const std::size_t start = offset_;
        std::uint8_t recordType = 0;
        if (!ReadByte(recordType, "a member value")) return false;
        if (recordType == OBJECT_NULL) return true;
        const bool mayBeString =
            type.binaryType == BINARY_TYPE_STRING || type.binaryType == BINARY_TYPE_OBJECT;
        if (mayBeString && recordType == BINARY_OBJECT_STRING) return ReadStringObject();
        if (mayBeString && recordType == MEMBER_REFERENCE) return ReadStringReference();
        if (type.binaryType == BINARY_TYPE_OBJECT && recordType == MEMBER_PRIMITIVE_TYPED) {
            std::uint8_t primitiveType = 0;
            if (!ReadByte(primitiveType, "a boxed value's type")) return false;
            if (!IsMemberPrimitive(primitiveType)) {
                return Fail(offset_ - 1, "invalid primitive type " + std::to_string(primitiveType));
            }
            return SkipPrimitive(primitiveType);
        }
        return Fail(start, "member " + std::string(name) + " holds a record of kind " +
                               std::to_string(recordType) + ", which this file cannot carry");
    }

    bool ReadStringObject() {
        const std::size_t start = offset_;
        std::int32_t objectId = 0;
        std::string_view text;
        if (!ReadInt32(objectId, "a string's object id") || !ReadString(text, "a string value")) {
            return false;
        }
        if (objectId == rootId_ || !stringIds_.insert(objectId).second) {
            return Fail(start, "object id " + std::to_string(objectId) + " used twice");
        }
        return true;
    }

    bool ReadStringReference() {
        const std::size_t start = offset_;
        std::int32_t objectId = 0;
        if (!ReadInt32(objectId, "a reference")) return false;
        if (!stringIds_.contains(objectId)) {
            return Fail(start, "reference to object " + std::to_string(objectId) +
                                   ", which is no string read before");
        }
        return true;
    }

    bool SkipPrimitive(std::uint8_t primitiveType) {
        switch (primitiveType) {
            case PRIMITIVE_BOOLEAN:
            case PRIMITIVE_BYTE:
            case PRIMITIVE_SBYTE:
                return Skip(1, "a primitive value");
            case PRIMITIVE_INT16:
            case PRIMITIVE_UINT16:
                return Skip(2, "a primitive value");
            case PRIMITIVE_INT32:
            case PRIMITIVE_UINT32:
            case PRIMITIVE_SINGLE:
                return Skip(4, "a primitive value");
            case PRIMITIVE_INT64:
            case PRIMITIVE_UINT64:
            case PRIMITIVE_DOUBLE:
            case PRIMITIVE_TIMESPAN:
            case PRIMITIVE_DATETIME:
                return Skip(8, "a primitive value");
            case PRIMITIVE_CHAR:
                return SkipChar();
            case PRIMITIVE_DECIMAL: {
                // A decimal travels as its text.
                std::string_view text;
                return ReadString(text, "a decimal value");
            }
            default:
                return Fail(offset_, "invalid primitive type " + std::to_string(primitiveType));
        }
    }

    // One UTF-16 code unit written as UTF-8: one to three bytes, the length told by the first.
    bool SkipChar() {
        const std::size_t start = offset_;
        std::uint8_t lead = 0;
        if (!ReadByte(lead, "a char value")) return false;
        std::size_t following = 0;
        if (lead < 0x80) {
            following = 0;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            following = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2;
        } else {
            return Fail(start, "invalid char value");
        }
        for (std::size_t i = 0; i < following; ++i) {
            std::uint8_t next = 0;
            if (!ReadByte(next, "a char value")) return false;
            if ((next & 0xC0) != 0x80) return Fail(start, "invalid char value");
        }
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
    std::string error_;
    // Object id the header names as the root.
    std::int32_t rootId_ = 0;
    // Declared libraries: id -> whether it is the record's library.
    std::map<std::int32_t, bool> libraries_;
    // Object ids of the strings read so far, for references back to them.
    std::set<std::int32_t> stringIds_;
};

}  // namespace

std::vector<std::uint8_t> WritePlayerData(const PlayerData& playerData) {
    ByteWriter out;

    out.Byte(SERIALIZED_STREAM_HEADER);
    out.Int32(ROOT_OBJECT_ID);
    out.Int32(NO_HEADERS_ID);
    out.Int32(MAJOR_VERSION);
    out.Int32(MINOR_VERSION);

    out.Byte(BINARY_LIBRARY);
    out.Int32(LIBRARY_ID);
    out.String(LIBRARY_NAME);

    out.Byte(CLASS_WITH_MEMBERS_AND_TYPES);
    out.Int32(ROOT_OBJECT_ID);
    out.String(CLASS_NAME);
    out.Int32(static_cast<std::int32_t>(SCORE_MEMBER_COUNT));
    for (const auto& member : SCORE_MEMBERS) out.String(member.name);
    for (std::size_t i = 0; i < SCORE_MEMBER_COUNT; ++i) out.Byte(BINARY_TYPE_PRIMITIVE);
    for (std::size_t i = 0; i < SCORE_MEMBER_COUNT; ++i) out.Byte(PRIMITIVE_SINGLE);
    out.Int32(LIBRARY_ID);
    for (const auto& member : SCORE_MEMBERS) out.Single(playerData.*member.field);

    out.Byte(MESSAGE_END);
    return out.Take();
}

std::optional<PlayerData> ReadPlayerData(std::span<const std::uint8_t> bytes, std::string* error) {
    PlayerDataDecoder decoder(bytes);
    std::optional<PlayerData> playerData = decoder.Decode();
    if (!playerData && error != nullptr) *error = decoder.Error();
    return playerData;
}

std::string ResetUnusableBestScores(PlayerData& playerData) {
    // float(INT32_MAX) rounds up to 2^31, the largest value an integer score stores as.
    constexpr float kLargestScore = 2147483648.0f;
    std::string reset;
    for (const auto& member : SCORE_MEMBERS) {
        if (member.field == &PlayerData::currentScore) continue;
        float& best = playerData.*member.field;
        // Written so that NaN, for which every comparison is false, fails the test too.
        if (std::isfinite(best) && best >= 0.0f && best <= kLargestScore) continue;
        char value[32] = "nan";  // whatever its sign and payload
        if (!std::isnan(best)) std::snprintf(value, sizeof value, "%g", static_cast<double>(best));
        if (!reset.empty()) reset += ", ";
        reset += std::string(member.name) + " " + value;
        best = 0.0f;
    }
    return reset;
}
