// Bakes each TrueType file given into its distance-field atlas beside it in the output folder
// ("<name>.atlas"), which the game reads instead of baking at its first start.
//
//   quadrelle_bake_fonts OUT_DIR FONT.ttf...

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/ui/Font.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR FONT.ttf...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path font = argv[i];
        const std::string target = engine::Font::ShippedBakePath((out / font.filename()).string());
        if (!engine::Font::WriteBake(font.string(), target)) return 1;
    }
    return 0;
}
