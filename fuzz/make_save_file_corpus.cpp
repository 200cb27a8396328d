// Writes the seed files of the save-file fuzzer into the folder given as the only argument:
// valid files of the layouts the reader accepts and a few damaged ones, so that fuzzing starts
// from every branch of the reader rather than from nothing. Run it once after a format change:
//   g++ -std=c++20 -I. fuzz/make_save_file_corpus.cpp data/SaveFileCodec.cpp -o /tmp/mk
//   /tmp/mk fuzz/corpus
#include <cstdio>
#include <fstream>
#include <string>

#include "data/SaveFileCodec.h"
#include "tests/SaveFileTestStreams.h"

using namespace savefile_test;

namespace {

bool WriteSeed(const std::string& folder, const std::string& name, const Bytes& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];

    FileLayout fullName;
    fullName.libraries = {
        {2, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"}};

    auto extras = SampleMembers();
    extras.insert(extras.begin(), Primitive("flag", P_BOOLEAN, {1}));
    extras.push_back(InlineString("name", 5, "player"));
    extras.push_back({"alias", KIND_STRING, {}, Stream().U8(0x09).I32(5).Take()});
    extras.push_back(
        {"boxed", KIND_OBJECT, {}, Stream().U8(0x08).U8(P_INT64).Raw(Bytes(8, 1)).Take()});
    extras.push_back(Primitive("money", P_DECIMAL, Stream().Str("12.50").Take()));
    extras.push_back(Primitive("letter", P_CHAR, {0xE2, 0x82, 0xAC}));
    extras.push_back(
        Null("list", KIND_SYSTEM_CLASS, Stream().Str("System.Collections.ArrayList").Take()));
    extras.push_back(Null("other", KIND_CLASS, Stream().Str("Other").I32(2).Take()));
    extras.push_back(Null("values", KIND_PRIMITIVE_ARRAY, {P_INT32}));

    Bytes truncated = WritePlayerData(SAMPLE);
    truncated.resize(100);
    Bytes wrongType = WritePlayerData(SAMPLE);
    wrongType[142] = P_INT32;

    const bool ok = WriteSeed(folder, "default.dat", WritePlayerData(PlayerData{})) &&
                    WriteSeed(folder, "sample.dat", WritePlayerData(SAMPLE)) &&
                    WriteSeed(folder, "full_library_name.dat", Build(fullName)) &&
                    WriteSeed(folder, "two_members.dat",
                              Build({Score("topScore", 1000.0f), Score("currentScore", 640.0f)})) &&
                    WriteSeed(folder, "extra_members.dat", Build(extras)) &&
                    WriteSeed(folder, "damaged_truncated.dat", truncated) &&
                    WriteSeed(folder, "damaged_score_type.dat", wrongType);
    if (!ok) {
        std::fprintf(stderr, "cannot write the seeds into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
