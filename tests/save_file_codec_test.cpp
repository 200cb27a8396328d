// The save-file codec: the exact bytes written, bit-exact round trips, the layouts other writers
// produce, and damaged streams that must leave the caller with nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "data/Base64.h"
#include "data/PlayerData.h"
#include "data/SaveFileCodec.h"
#include "tests/SaveFileTestStreams.h"

namespace {

using namespace savefile_test;

// The default record: five zero scores.
const Bytes DEFAULT_FILE = {
    0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x0C, 0x02, 0x00, 0x00, 0x00, 0x0F, 0x41, 0x73, 0x73, 0x65, 0x6D, 0x62, 0x6C, 0x79, 0x2D,
    0x43, 0x53, 0x68, 0x61, 0x72, 0x70, 0x05, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x50, 0x6C, 0x61, 0x79,
    0x65, 0x72, 0x44, 0x61, 0x74, 0x61, 0x05, 0x00, 0x00, 0x00, 0x08, 0x74, 0x6F, 0x70, 0x53, 0x63,
    0x6F, 0x72, 0x65, 0x0C, 0x63, 0x75, 0x72, 0x72, 0x65, 0x6E, 0x74, 0x53, 0x63, 0x6F, 0x72, 0x65,
    0x10, 0x74, 0x6F, 0x70, 0x53, 0x63, 0x6F, 0x72, 0x65, 0x53, 0x75, 0x72, 0x76, 0x69, 0x76, 0x61,
    0x6C, 0x15, 0x74, 0x6F, 0x70, 0x53, 0x63, 0x6F, 0x72, 0x65, 0x54, 0x69, 0x6D, 0x65, 0x43, 0x68,
    0x61, 0x6C, 0x6C, 0x65, 0x6E, 0x67, 0x65, 0x11, 0x74, 0x6F, 0x70, 0x53, 0x63, 0x6F, 0x72, 0x65,
    0x42, 0x72, 0x69, 0x63, 0x6B, 0x50, 0x69, 0x63, 0x6B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B, 0x0B,
    0x0B, 0x0B, 0x0B, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B,
};

// Kept as a literal so that the encoder is compared with fixed text and not with its own output.
// 172 bytes are 57 groups of three with one byte over, so the text has 58 groups of four
// characters, 232 in total, and ends in two padding signs.
const char* const DEFAULT_FILE_BASE64 =
    "AAEAAAD/////AQAAAAAAAAAMAgAAAA9Bc3NlbWJseS1DU2hhcnAFAQAAAApQbGF5ZXJEYXRhBQAAAAh0b3BTY29yZQxj"
    "dXJyZW50U2NvcmUQdG9wU2NvcmVTdXJ2aXZhbBV0b3BTY29yZVRpbWVDaGFsbGVuZ2URdG9wU2NvcmVCcmlja1BpY2sA"
    "AAAAAAsLCwsLAgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAACw==";

// Overwrites in place, so the length and the offsets of later fields stay as they were. The bytes
// come in by value, which leaves the caller's file intact for the next case. The replacement must
// fit: offset plus its size may not exceed the size of bytes.
Bytes Patched(Bytes bytes, std::size_t offset, const Bytes& replacement) {
    std::copy(replacement.begin(), replacement.end(), bytes.begin() + static_cast<long>(offset));
    return bytes;
}

// Unlike Patched, this can change the length: whatever follows the removed bytes shifts. Putting
// five bytes in place of the one at offset 22 makes the file four bytes longer and moves the
// library name from 23 to 27.
Bytes Spliced(Bytes bytes, std::size_t offset, std::size_t removed, const Bytes& inserted) {
    const auto at = bytes.begin() + static_cast<long>(offset);
    bytes.erase(at, at + static_cast<long>(removed));
    // The position is worked out again because erase has invalidated the iterator used above.
    bytes.insert(bytes.begin() + static_cast<long>(offset), inserted.begin(), inserted.end());
    return bytes;
}

// A rejection has two halves, no record and a non-empty reason, and both are checked. The checks
// are EXPECT and not ASSERT, so one wrongly accepted stream does not hide the others in a caller's
// loop; the label tells which one it was.
void ExpectRejected(const Bytes& bytes, const std::string& label) {
    std::string error;
    const auto read = ReadPlayerData(bytes, &error);
    EXPECT_FALSE(read.has_value()) << label;
    EXPECT_FALSE(error.empty()) << label;
}

// ---------------------------------------------------------------------------------------------

TEST(SaveFileCodec, DefaultRecordIsTheExact172ByteStreamAndItsBase64) {
    const Bytes written = WritePlayerData(PlayerData{});
    EXPECT_EQ(written, DEFAULT_FILE);
    // Ties the constant, which later tests rely on for the length, to the length of the literal
    // bytes.
    EXPECT_EQ(written.size(), PLAYER_DATA_STREAM_SIZE);
    EXPECT_EQ(Base64Encode(written), DEFAULT_FILE_BASE64);

    // The test builder must agree with the reference bytes, or the layouts below prove nothing.
    FileLayout zeros;
    // A default FileLayout carries the SAMPLE scores, as the layout tests below expect on reading,
    // so each value is replaced by four zero bytes before the comparison.
    for (auto& member : zeros.members) member.value = Stream().F32(0.0f).Take();
    EXPECT_EQ(Build(zeros), DEFAULT_FILE);
}

TEST(SaveFileCodec, RoundTripKeepsEveryBit) {
    // Scores come from 32-bit integers; above 2^24 a float cannot hold every one of them. The
    // conversion rounds to nearest-even once, and the file keeps exactly what it produced.
    EXPECT_EQ(static_cast<float>(16777217), 16777216.0f);
    // Between 2^24 and 2^25 floats are 2 apart, so both odd integers here are exact ties. 16777217
    // goes down to 16777216 and 16777219 goes up to 16777220, each time to the neighbour with the
    // even significand.
    EXPECT_EQ(static_cast<float>(16777219), 16777220.0f);
    // Just below 2^31 floats are 128 apart, so 2^31 - 1 rounds up to 2^31 itself. That is why the
    // best-score check further down has to accept 2^31.
    EXPECT_EQ(static_cast<float>(INT_MAX), 2147483648.0f);

    // A quiet NaN with extra bits set in its significand. A codec that passed scores through
    // arithmetic or text could return a different NaN, and the bit comparison below would show it.
    const float nanWithPayload = std::bit_cast<float>(0x7FC12345u);
    const std::vector<PlayerData> records = {
        SAMPLE,
        {-0.0f, 0.0f, -0.0f, 0.0f, -0.0f},
        {static_cast<float>(16777217), static_cast<float>(16777219), static_cast<float>(INT_MAX),
         static_cast<float>(INT_MIN), static_cast<float>(-16777217)},
        {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
         nanWithPayload},
        {0.1f, -1.5f, 1e-30f, 123456.789f, 8388607.5f},
    };
    // The checks that guard later steps are ASSERTs: a short stream would make the fixed indexes
    // run past its end, and an empty result must not be dereferenced.
    for (const auto& record : records) {
        const Bytes written = WritePlayerData(record);
        ASSERT_EQ(written.size(), PLAYER_DATA_STREAM_SIZE);
        // Little-endian at the documented offsets.
        EXPECT_EQ(written[151], Bits(record.topScore) & 0xFF);
        // topScore fills offsets 151 to 154 with its low byte first, so the last of them holds the
        // top eight bits. topScoreBrickPick ends at 170, directly before the message end at 171.
        EXPECT_EQ(written[154], Bits(record.topScore) >> 24);
        EXPECT_EQ(written[170], Bits(record.topScoreBrickPick) >> 24);

        std::string error;
        const auto read = ReadPlayerData(written, &error);
        ASSERT_TRUE(read.has_value()) << error;
        // Bits are compared because float equality would fail for the NaN and would let -0.0 pass
        // for 0.0.
        EXPECT_EQ(ScoreBits(*read), ScoreBits(record));
        // Writing the record that was read must give the same stream again, structure included, so
        // loading and saving without a change leaves a file as it was.
        EXPECT_EQ(WritePlayerData(*read), written);
    }
}

// The scores must be found by member name and the class's library by its id, whatever the order or
// the surroundings. Members that are absent read as 0, and unknown ones are passed over.
TEST(SaveFileCodec, ReadsTheLayoutsOtherWritersProduce) {
    // Keeps id 2, the one the class record refers to by default, so that just the name varies.
    auto withLibrary = [](const std::string& name) {
        FileLayout layout;
        layout.libraries = {{2, name}};
        return Build(layout);
    };
    // Each number picks a sample member for the next place: {2, 0, 4, 1, 3} puts topScoreSurvival
    // first and topScoreTimeChallenge last. Name, type and value move together, so the expected
    // record stays SAMPLE.
    auto reordered = [](std::vector<std::size_t> order) {
        const auto sample = SampleMembers();
        std::vector<Member> members;
        for (std::size_t i : order) members.push_back(sample[i]);
        return Build(members);
    };
    // The class still refers to library 2, so a reader that simply took the first declared library
    // would wrongly reject this file.
    FileLayout otherLibraryFirst;
    otherLibraryFirst.libraries = {{3, "mscorlib, Version=4.0.0.0"}, {2, "Assembly-CSharp"}};
    FileLayout otherRootId;
    otherRootId.rootId = 7;
    // Reading stops at the message end, so whatever follows it must neither cause an error nor
    // alter the scores.
    Bytes trailing = Build(FileLayout{});
    trailing.insert(trailing.end(), {0xDE, 0xAD, 0x00});

    const PlayerData twoMembers = {SAMPLE.topScore, SAMPLE.currentScore, 0.0f, 0.0f, 0.0f};
    struct Case {
        const char* label;
        Bytes bytes;
        PlayerData expected;
    };
    // The library name counts up to its first comma: both the full name with version details and a
    // bare trailing comma are accepted, while the rejection test below shows that a longer name
    // with the same beginning is not.
    const std::vector<Case> cases = {
        {"only the two original members",
         Build({Score("topScore", SAMPLE.topScore), Score("currentScore", SAMPLE.currentScore)}),
         twoMembers},
        {"two original members, reversed",
         Build({Score("currentScore", SAMPLE.currentScore), Score("topScore", SAMPLE.topScore)}),
         twoMembers},
        {"no members at all", Build(std::vector<Member>{}), PlayerData{}},
        {"extra bool before the scores",
         [] {
             auto members = SampleMembers();
             members.insert(members.begin(), Primitive("isVip", P_BOOLEAN, {1}));
             return Build(members);
         }(),
         SAMPLE},
        {"full library name",
         withLibrary("Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"),
         SAMPLE},
        {"library name with a comma only", withLibrary("Assembly-CSharp,"), SAMPLE},
        {"members reversed", reordered({4, 3, 2, 1, 0}), SAMPLE},
        {"members shuffled", reordered({2, 0, 4, 1, 3}), SAMPLE},
        {"another library declared first", Build(otherLibraryFirst), SAMPLE},
        {"root object id other than 1", Build(otherRootId), SAMPLE},
        {"bytes after the message end", trailing, SAMPLE},
    };
    // ASSERT stops the test at the first file that fails to read, because the next line
    // dereferences the result.
    for (const auto& c : cases) {
        std::string error;
        const auto read = ReadPlayerData(c.bytes, &error);
        ASSERT_TRUE(read.has_value()) << c.label << ": " << error;
        EXPECT_EQ(ScoreBits(*read), ScoreBits(c.expected)) << c.label;
    }
}

// An extra member has no use to the reader, but its exact width matters: skipping one byte too few
// or too many would misread what comes after it. Comparing the five scores, and needing a clean
// end, reveals such a slip.
TEST(SaveFileCodec, SkipsExtraMembersOfEveryKindByTheirDeclaredType) {
    // Lengths are stored in groups of seven bits, low group first, with the high bit set when
    // another follows. 127 is the most one byte can hold; 300 is 2 * 128 + 44, stored as 0xAC
    // 0x02.
    const std::string longText(300, 'x');  // Needs a two-byte length.
    struct Case {
        const char* label;
        std::vector<Member> extra;
    };
    // A member is its name, its kind, any further type information and its value. The cases cover
    // fixed widths, a Char whose width follows from its UTF-8 lead byte, and a Decimal stored as
    // text with a length. For the null class cases the type information still holds a name that
    // must be read past, although the value is null.
    const std::vector<Case> cases = {
        {"Boolean", {Primitive("b", P_BOOLEAN, {0x01})}},
        {"Byte", {Primitive("b", P_BYTE, {0xFF})}},
        {"SByte", {Primitive("b", P_SBYTE, {0x80})}},
        {"Char, one byte", {Primitive("c", P_CHAR, {'A'})}},
        {"Char, two bytes", {Primitive("c", P_CHAR, {0xC3, 0xA9})}},
        {"Char, three bytes", {Primitive("c", P_CHAR, {0xE2, 0x82, 0xAC})}},
        {"Decimal",
         {Primitive("d", P_DECIMAL, Stream().Str("-79228162514264337593543950335").Take())}},
        {"Double", {Primitive("d", P_DOUBLE, Bytes(8, 0x40))}},
        {"Int16", {Primitive("i", P_INT16, {0x01, 0x80})}},
        {"UInt16", {Primitive("i", P_UINT16, {0xFF, 0xFF})}},
        {"Int32", {Primitive("i", P_INT32, {1, 2, 3, 4})}},
        {"UInt32", {Primitive("i", P_UINT32, {1, 2, 3, 4})}},
        {"Single of another name", {Primitive("topScoreX", P_SINGLE, {0, 0, 0x80, 0x3F})}},
        {"Int64", {Primitive("i", P_INT64, Bytes(8, 0x11))}},
        {"UInt64", {Primitive("i", P_UINT64, Bytes(8, 0x22))}},
        {"TimeSpan", {Primitive("t", P_TIMESPAN, Bytes(8, 0x33))}},
        {"DateTime", {Primitive("t", P_DATETIME, Bytes(8, 0x44))}},
        {"string", {InlineString("name", 5, "Quadrelle player")}},
        {"empty string", {InlineString("name", 5, "")}},
        {"string with a two-byte length", {InlineString("name", 5, longText)}},
        {"null string", {Null("name", KIND_STRING)}},
        {"string, then a reference to it",
         {InlineString("a", 5, "same"), {"b", KIND_STRING, {}, Stream().U8(0x09).I32(5).Take()}}},
        {"object holding a boxed Int32",
         {{"o", KIND_OBJECT, {}, Stream().U8(0x08).U8(P_INT32).I32(42).Take()}}},
        {"object holding a boxed Char", {{"o", KIND_OBJECT, {}, {0x08, P_CHAR, 'z'}}}},
        {"object holding a string", {InlineString("o", 6, "boxed", KIND_OBJECT)}},
        {"null object", {Null("o", KIND_OBJECT)}},
        {"null system class",
         {Null("list", KIND_SYSTEM_CLASS, Stream().Str("System.Collections.ArrayList").Take())}},
        {"null class", {Null("other", KIND_CLASS, Stream().Str("Other").I32(2).Take())}},
        {"null object array", {Null("a", KIND_OBJECT_ARRAY)}},
        {"null string array", {Null("a", KIND_STRING_ARRAY)}},
        {"null primitive array", {Null("a", KIND_PRIMITIVE_ARRAY, {P_INT32})}},
    };
    for (const auto& c : cases) {
        // Before, between and after the scores.
        for (std::size_t at : {std::size_t{0}, std::size_t{2}, std::size_t{5}}) {
            // Built afresh for each position, since the insertion changes it. At 0 a wrong width
            // displaces all five scores; at 5 no score follows, so the slip has to show at the
            // message end.
            auto members = SampleMembers();
            members.insert(members.begin() + static_cast<long>(at), c.extra.begin(), c.extra.end());
            std::string error;
            const auto read = ReadPlayerData(Build(members), &error);
            ASSERT_TRUE(read.has_value()) << c.label << " at " << at << ": " << error;
            EXPECT_EQ(ScoreBits(*read), ScoreBits(SAMPLE)) << c.label << " at " << at;
        }
    }
}

// Cuts each file to every length from nothing to one byte short. The last cut loses just the
// message end: the scores are complete by then, yet the file must still be refused.
TEST(SaveFileCodec, RejectsEveryTruncation) {
    // The extras let cuts fall inside values that plain scores do not have: a Boolean, the text of
    // a string, the text of a Decimal and a three-byte Char.
    auto withExtras = SampleMembers();
    withExtras.insert(withExtras.begin() + 1, Primitive("flag", P_BOOLEAN, {1}));
    withExtras.push_back(InlineString("name", 5, "abc"));
    withExtras.push_back(Primitive("d", P_DECIMAL, Stream().Str("1.5").Take()));
    withExtras.push_back(Primitive("c", P_CHAR, {0xE2, 0x82, 0xAC}));
    FileLayout fullName;
    fullName.libraries = {
        {2, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"}};

    const std::vector<std::pair<const char*, Bytes>> files = {
        {"default", WritePlayerData(SAMPLE)},
        {"two members", Build({Score("topScore", 1.0f), Score("currentScore", 2.0f)})},
        {"full library name", Build(fullName)},
        {"extra members", Build(withExtras)},
    };
    for (const auto& [label, file] : files) {
        // The whole file must be readable first; otherwise the rejected cuts would prove nothing.
        ASSERT_TRUE(ReadPlayerData(file).has_value()) << label;
        for (std::size_t length = 0; length < file.size(); ++length) {
            ExpectRejected(Bytes(file.begin(), file.begin() + static_cast<long>(length)),
                           std::string(label) + " cut to " + std::to_string(length));
        }
    }
}

// Each byte of a valid file inverted in turn. A fault in the structure must reject the file; a
// fault in a score's bits cannot be told from a real score and changes only that score; a fault
// in a score's name turns the member into an unknown one, skipped, so that score reads as 0.
TEST(SaveFileCodec, InvertedByteInEachFieldIsRejectedOrConfined) {
    enum Outcome { REJECTED, UNCHANGED, SCORE_LOST, SCORE_CHANGED };
    // One run of bytes with a common meaning and a common fate when damaged. The score is an index
    // in the order of ScoreBits, from 0 for topScore to 4 for topScoreBrickPick; it is ignored for
    // the other two outcomes.
    struct Field {
        std::size_t offset;
        std::size_t size;
        const char* name;
        Outcome outcome;
        std::size_t score;  // For SCORE_LOST and SCORE_CHANGED.
    };
    // The rows follow the stream without gaps: the library name at 23 with 15 bytes ends where the
    // class record starts, at 38. A damaged name length is fatal because it displaces the rest.
    // The 8 before topScore becomes 0xF7, whose high bit draws in the following 't' (0x74), giving
    // 119 + 116 * 128 = 14967 bytes, far beyond the file.
    const std::vector<Field> fields = {
        {0, 1, "header record type", REJECTED, 0},
        {1, 4, "root id (no longer the class's id)", REJECTED, 0},
        {5, 4, "header id (not used by a stored object)", UNCHANGED, 0},
        {9, 4, "major version", REJECTED, 0},
        {13, 4, "minor version", REJECTED, 0},
        {17, 1, "library record type", REJECTED, 0},
        {18, 4, "library id (the class names an undeclared one)", REJECTED, 0},
        {22, 1, "library name length", REJECTED, 0},
        {23, 15, "library name", REJECTED, 0},
        {38, 1, "class record type", REJECTED, 0},
        {39, 4, "object id", REJECTED, 0},
        {43, 1, "class name length", REJECTED, 0},
        {44, 10, "class name", REJECTED, 0},
        {54, 4, "member count", REJECTED, 0},
        {58, 1, "length of topScore's name", REJECTED, 0},
        {59, 8, "name topScore", SCORE_LOST, 0},
        {67, 1, "length of currentScore's name", REJECTED, 0},
        {68, 12, "name currentScore", SCORE_LOST, 1},
        {80, 1, "length of topScoreSurvival's name", REJECTED, 0},
        {81, 16, "name topScoreSurvival", SCORE_LOST, 2},
        {97, 1, "length of topScoreTimeChallenge's name", REJECTED, 0},
        {98, 21, "name topScoreTimeChallenge", SCORE_LOST, 3},
        {119, 1, "length of topScoreBrickPick's name", REJECTED, 0},
        {120, 17, "name topScoreBrickPick", SCORE_LOST, 4},
        {137, 5, "member kinds (a score no longer primitive)", REJECTED, 0},
        {142, 5, "primitive types (a score no longer Single)", REJECTED, 0},
        {147, 4, "class's library id", REJECTED, 0},
        {151, 4, "topScore", SCORE_CHANGED, 0},
        {155, 4, "currentScore", SCORE_CHANGED, 1},
        {159, 4, "topScoreSurvival", SCORE_CHANGED, 2},
        {163, 4, "topScoreTimeChallenge", SCORE_CHANGED, 3},
        {167, 4, "topScoreBrickPick", SCORE_CHANGED, 4},
        {171, 1, "message end", REJECTED, 0},
    };
    const Bytes file = WritePlayerData(SAMPLE);
    const std::vector<std::uint32_t> sampleBits = ScoreBits(SAMPLE);

    std::size_t covered = 0;
    for (const auto& field : fields) {
        // Each row must start where the one before it ended, which rules out overlaps as well as
        // gaps. Together with the total checked after the loop, this proves that no byte of the
        // file was left untested.
        ASSERT_EQ(field.offset, covered) << "table has a gap before " << field.name;
        covered += field.size;
        for (std::size_t i = 0; i < field.size; ++i) {
            // A new copy for each byte keeps the damage to a single fault at a time.
            Bytes damaged = file;
            // Inverting all eight bits changes the byte whatever its value was, so no round can
            // pass by leaving the file as it was.
            damaged[field.offset + i] ^= 0xFF;
            const std::string label = std::string(field.name) + " byte " + std::to_string(i);

            if (field.outcome == REJECTED) {
                ExpectRejected(damaged, label);
                continue;
            }
            std::string error;
            const auto read = ReadPlayerData(damaged, &error);
            ASSERT_TRUE(read.has_value()) << label << ": " << error;
            std::vector<std::uint32_t> expected = sampleBits;
            if (field.outcome == SCORE_LOST) expected[field.score] = 0;
            // Byte i of a little-endian score holds bits 8 * i to 8 * i + 7. Damage to byte 2
            // therefore flips the mask 0x00FF0000, and the other four scores must keep their bits.
            if (field.outcome == SCORE_CHANGED) expected[field.score] ^= 0xFFu << (8 * i);
            EXPECT_EQ(ScoreBits(*read), expected) << label;
        }
    }
    EXPECT_EQ(covered, file.size());
}

// Declared sizes must be checked against the bytes that are left before they are used, or a few
// damaged bytes could cause a huge allocation or a read past the end.
TEST(SaveFileCodec, RejectsLengthsAndCountsBeyondTheData) {
    // The patches rely on this file's fixed offsets: the library name's length at 22, the class
    // name's at 43, the member count at 54 and the last member name's length at 119. The table in
    // the previous test lists them.
    const Bytes file = WritePlayerData(SAMPLE);
    // Placed after the five scores, the member is followed by little more than the message end, so
    // its overlong value has nothing to run into.
    auto lastMember = [](Member member) {
        auto members = SampleMembers();
        members.push_back(std::move(member));
        return Build(members);
    };
    // 0xB0 0x01 is 48 + 128 = 176, more than the 172-byte file. The splice ending in 0x08 encodes
    // 2^31 + 15: dropping the top bit would leave 15, the true length, and wrongly accept it. The
    // six-group splice also amounts to 15 but takes too many bytes. The counts 2^31 and -1 have
    // the sign bit set, and 2^31 - 1 is the largest positive one. A count off by one makes the
    // reader take member names for kinds, or the reverse.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"library name longer than the file", Patched(file, 22, {0xB0, 0x01})},
        {"library name of 2^31 - 1 bytes", Spliced(file, 22, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0x07})},
        {"length beyond 31 bits", Spliced(file, 22, 1, {0x8F, 0x80, 0x80, 0x80, 0x08})},
        {"length in six groups", Spliced(file, 22, 1, {0x8F, 0x80, 0x80, 0x80, 0x80, 0x00})},
        {"class name longer than the file", Patched(file, 43, {0xB0, 0x01})},
        {"last member name longer than the file", Patched(file, 119, {0x7F})},
        {"member count 2^31", Patched(file, 54, {0x00, 0x00, 0x00, 0x80})},
        {"member count 2^31 - 1", Patched(file, 54, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"member count -1", Patched(file, 54, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"member count one more than present", Patched(file, 54, {0x06})},
        {"member count one less than present", Patched(file, 54, {0x04})},
        {"string value longer than the file",
         lastMember(
             {"s", KIND_STRING, {}, Stream().U8(0x06).I32(5).U8(0x40).Raw({'a', 'b'}).Take()})},
        {"decimal longer than the file", lastMember(Primitive("d", P_DECIMAL, {0x10, '1'}))},
    };
    for (const auto& [label, bytes] : cases) ExpectRejected(bytes, label);
}

// These streams mostly keep a valid structure but hold something other than the expected record,
// or a member of a form the reader does not support. Skipping unknown members must not turn into
// accepting anything.
TEST(SaveFileCodec, RejectsOtherRootsAndMemberTypes) {
    const Bytes file = WritePlayerData(SAMPLE);
    auto withLibrary = [](const std::string& name) {
        FileLayout layout;
        layout.libraries = {{2, name}};
        return Build(layout);
    };
    // The class name must match exactly: case counts, and a namespace in front makes it another
    // class.
    auto withClassName = [](const std::string& name) {
        FileLayout layout;
        layout.className = name;
        return Build(layout);
    };
    // Replaces one score and keeps the other four. A score under its own name with another type
    // must be refused, not skipped as unknown and read as 0.
    auto replacing = [](std::size_t index, Member member) {
        auto members = SampleMembers();
        members[index] = std::move(member);
        return Build(members);
    };
    // The additions come after the scores, so the reader has met five good values before the
    // fault. It must still return no record instead of a partly filled one.
    auto adding = [](std::vector<Member> extra) {
        auto members = SampleMembers();
        members.insert(members.end(), extra.begin(), extra.end());
        return Build(members);
    };
    // One of the two declarations has the right name, but with a shared id the class's library is
    // ambiguous, so the file is refused whichever comes first.
    FileLayout duplicateLibrary;
    duplicateLibrary.libraries = {{2, "Assembly-CSharp"}, {2, "mscorlib"}};
    // The right library is declared, yet the class refers to the other one. Looking for the right
    // name anywhere among the declarations would wrongly accept this.
    FileLayout classOfOtherLibrary;
    classOfOtherLibrary.libraries = {{2, "Assembly-CSharp"}, {3, "mscorlib"}};
    classOfOtherLibrary.classLibrary = 3;

    // Several rows are near misses of accepted ones. 0xC3 starts a two-byte Char, but 0x41 is no
    // continuation byte. A four-byte UTF-8 sequence stands for a character that needs two UTF-16
    // units, so it cannot be one Char. A reference must name a string read earlier, so an
    // undeclared id, the root's id and an id further ahead all fail, and an id already taken
    // cannot be given to a new string.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"another class", withClassName("PlayerDatum")},
        {"class name in another case", withClassName("playerdata")},
        {"class name with a namespace", withClassName("Game.PlayerData")},
        {"another library", withLibrary("Assembly-CSharp-firstpass")},
        {"library name only starting the same", withLibrary("Assembly-CSharpX, Version=1.0.0.0")},
        {"system library", withLibrary("mscorlib")},
        {"class of another declared library", Build(classOfOtherLibrary)},
        {"library id declared twice", Build(duplicateLibrary)},
        {"root id differs from the class's id", Patched(file, 39, {0x02})},
        {"format version 2.0", Patched(file, 9, {0x02})},
        {"untyped class record", Patched(file, 38, {0x03})},
        {"system class record", Patched(file, 38, {0x04})},
        {"library after the root", Patched(file, 171, {0x0C})},
        {"topScore as Int32", replacing(0, Primitive("topScore", P_INT32, {1, 0, 0, 0}))},
        {"topScore as Double", replacing(0, Primitive("topScore", P_DOUBLE, Bytes(8, 0)))},
        {"currentScore as string", replacing(1, InlineString("currentScore", 5, "77"))},
        {"topScoreBrickPick as boxed Single",
         replacing(
             4,
             {"topScoreBrickPick", KIND_OBJECT, {}, Stream().U8(0x08).U8(P_SINGLE).F32(1).Take()})},
        {"topScore twice", adding({Score("topScore", 1.0f)})},
        {"unknown member kind 8", adding({{"x", 8, {}, {0x0A}}})},
        {"primitive type 4 (unused)", adding({Primitive("x", 4, {0})})},
        {"primitive type Null", adding({Primitive("x", 17, {0})})},
        {"primitive type String", adding({Primitive("x", 18, {0x00})})},
        {"invalid char lead byte", adding({Primitive("c", P_CHAR, {0xFF})})},
        {"char continuation missing", adding({Primitive("c", P_CHAR, {0xC3, 0x41})})},
        {"char of four bytes", adding({Primitive("c", P_CHAR, {0xF0, 0x9F, 0x98, 0x80})})},
        {"reference to an unknown string",
         adding({{"s", KIND_STRING, {}, Stream().U8(0x09).I32(9).Take()}})},
        {"reference to the root",
         adding({{"s", KIND_OBJECT, {}, Stream().U8(0x09).I32(1).Take()}})},
        {"class member referring ahead",
         adding({{"o", KIND_CLASS, Stream().Str("Other").I32(2).Take(),
                  Stream().U8(0x09).I32(3).Take()}})},
        {"string object with the root's id", adding({InlineString("s", 1, "x")})},
        {"two strings with one id", adding({InlineString("s", 5, "x"), InlineString("t", 5, "y")})},
        {"string member holding a boxed value",
         adding({{"s", KIND_STRING, {}, Stream().U8(0x08).U8(P_INT32).I32(1).Take()}})},
        {"object member holding a nested class",
         adding(
             {{"o", KIND_OBJECT, {}, Stream().U8(0x05).I32(3).Str("Other").I32(0).I32(2).Take()}})},
        {"null list of several members", adding({{"o", KIND_OBJECT, {}, {0x0D, 0x01}}})},
    };
    for (const auto& [label, bytes] : cases) ExpectRejected(bytes, label);
}

// A best score no game can make (a game's score is a 32-bit integer) reads as 0 and is named;
// a usable one, the other members and the last game's score are left as they are.
TEST(SaveFileCodec, BestScoresNoGameCanMakeAreResetAndNamed) {
    const float inf = std::numeric_limits<float>::infinity();
    // The shown text is what follows the member's name in the returned message. It is empty for
    // usable values, which add nothing to that message.
    struct Case {
        float value;
        bool usable;
        const char* shown;
    };
    // The accepted range runs from zero to 2^31 inclusive. The next float above is 2147483904,
    // since steps there are 256; with six significant digits it prints just as 2^31 would. On the
    // other side even the smallest negative value is refused, while -0.0 is not below zero and
    // keeps its sign bit. A NaN is shown without its sign.
    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), false, "nan"},
        {std::bit_cast<float>(0xFFC12345u), false, "nan"},
        {inf, false, "inf"},
        {-inf, false, "-inf"},
        {-1.0f, false, "-1"},
        {-std::numeric_limits<float>::denorm_min(), false, "-1.4013e-45"},
        {std::nextafter(2147483648.0f, inf), false, "2.14748e+09"},
        {std::numeric_limits<float>::max(), false, "3.40282e+38"},
        {-0.0f, true, ""},
        {0.0f, true, ""},
        {1792.0f, true, ""},
        {static_cast<float>(INT_MAX), true, ""},
    };
    // Pointers to members let one loop body test the four best scores. currentScore is left out
    // because it is not subject to the reset. The names below must stay in the same order, as both
    // arrays share an index.
    float PlayerData::*const bests[] = {&PlayerData::topScore, &PlayerData::topScoreSurvival,
                                        &PlayerData::topScoreTimeChallenge,
                                        &PlayerData::topScoreBrickPick};
    const char* const names[] = {"topScore", "topScoreSurvival", "topScoreTimeChallenge",
                                 "topScoreBrickPick"};
    for (const Case& c : cases) {
        for (std::size_t m = 0; m < std::size(bests); ++m) {
            SCOPED_TRACE(std::string(names[m]) + " " + std::to_string(c.value));
            // The last game's score is set to -inf, a value that would be reset in a best score,
            // so the test fails if the check is ever applied to currentScore too. The other
            // numbers differ from each other, which exposes a reset of the wrong member.
            PlayerData record{11, -inf, 33, 44, 55};
            record.*bests[m] = c.value;
            // Copied before the call because ResetUnusableBestScores changes the record in place.
            PlayerData expected = record;
            if (!c.usable) expected.*bests[m] = 0.0f;
            const std::string reset = ResetUnusableBestScores(record);
            EXPECT_EQ(ScoreBits(record), ScoreBits(expected));
            EXPECT_EQ(reset, c.usable ? "" : std::string(names[m]) + " " + c.shown);
        }
    }
    // Several faults at once are listed in member order, separated by a comma and a space. The
    // usable 5 and 7 stay and are not named.
    PlayerData several{-2, 5, inf, 7, std::numeric_limits<float>::quiet_NaN()};
    EXPECT_EQ(ResetUnusableBestScores(several),
              "topScore -2, topScoreSurvival inf, topScoreBrickPick nan");
    EXPECT_EQ(ScoreBits(several), ScoreBits(PlayerData{0, 5, 0, 7, 0}));
}

TEST(Base64, EncodesTheStandardAlphabetWithPadding) {
    auto encode = [](const std::string& text) {
        return Base64Encode(Bytes(text.begin(), text.end()));
    };
    // RFC 4648 section 10.
    EXPECT_EQ(encode(""), "");
    // One byte gives two letters and two padding signs. 'f' is 01100110: its first six bits are
    // 25, 'Z', and the remaining 10 filled up with zeros is 32, 'g'.
    EXPECT_EQ(encode("f"), "Zg==");
    // Two bytes are 16 bits, which take three letters and leave one padding sign.
    EXPECT_EQ(encode("fo"), "Zm8=");
    // Three bytes fill four letters exactly, so no padding is added.
    EXPECT_EQ(encode("foo"), "Zm9v");
    EXPECT_EQ(encode("foob"), "Zm9vYg==");
    EXPECT_EQ(encode("fooba"), "Zm9vYmE=");
    EXPECT_EQ(encode("foobar"), "Zm9vYmFy");
    // The two last letters of the standard alphabet, not the URL-safe ones.
    EXPECT_EQ(Base64Encode(Bytes{0xFB, 0xFF, 0xBF}), "+/+/");
    // Zero bytes are data and encode as the letter A; they must not be mistaken for padding.
    EXPECT_EQ(Base64Encode(Bytes{0x00, 0x00, 0x00}), "AAAA");
}

}  // namespace
