// Finding the assets from the executable, and an installed copy: cmake --install into a fresh
// prefix, moved elsewhere, starts and finds its assets; its desktop entry and AppStream
// metadata pass the validators.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestWorld.h"
#include "engine/assets/Resources.h"

namespace fs = std::filesystem;

namespace {

using testing_support::ReadText;

int ExitCode(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveTool(const char* name) {
    return ExitCode(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

TEST(AssetFolder, LooksBesideTheExecutableThenInTheInstalledFolders) {
    using engine::Resources;
    EXPECT_EQ(Resources::AssetFolderCandidates("", "/opt/q/bin", "/usr/share/quadrelle"),
              (std::vector<std::string>{"/opt/q/bin/assets", "/opt/q/share/quadrelle",
                                        "/usr/share/quadrelle"}));
    // --assets is the only place looked at; the installed folder is not listed twice.
    EXPECT_EQ(Resources::AssetFolderCandidates("/mine", "/opt/q/bin", "/usr/share/quadrelle"),
              std::vector<std::string>{"/mine"});
    EXPECT_EQ(Resources::AssetFolderCandidates("", "/usr/bin", "/usr/share/quadrelle").size(), 2u);
    EXPECT_EQ(Resources::AssetFolderCandidates("", "", "/usr/share/quadrelle"),
              std::vector<std::string>{"/usr/share/quadrelle"});

    // The first folder that holds fonts/ wins; an empty or fontless folder does not count.
    const std::string dir = testing_support::MakeTempDir("assets");
    fs::create_directories(dir + "/empty");
    fs::create_directories(dir + "/second/fonts");
    fs::create_directories(dir + "/third/fonts");
    EXPECT_EQ(Resources::FindAssetFolder(
                  {dir + "/none", dir + "/empty", dir + "/second", dir + "/third"}),
              dir + "/second");
    EXPECT_FALSE(Resources::FindAssetFolder({dir + "/none", dir + "/empty"}));
    fs::remove_all(dir);
}

TEST(Install, AMovedInstallStartsAndItsDesktopFilesValidate) {
    const std::string dir = testing_support::MakeTempDir("install");
    ASSERT_EQ(ExitCode("cmake --install '" QUADRELLE_BUILD_DIR "' --prefix '" + dir +
                       "/my prefix' >/dev/null"),
              0);
    // The entry starts the installed binary by its path, PATH or not; a space needs quotes.
    const std::string entry =
        ReadText(dir + "/my prefix/share/applications/org.quadrelle.Quadrelle.desktop");
    EXPECT_NE(entry.find("\nExec=\"" + dir + "/my prefix/bin/quadrelle\"\n"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nIcon=org.quadrelle.Quadrelle\n"), std::string::npos) << entry;

    // Nothing of the build or source tree is needed once installed: move the prefix.
    fs::rename(dir + "/my prefix", dir + "/moved");
    const std::string root = dir + "/moved";
    for (const char* file : {"bin/quadrelle", "share/quadrelle/fonts/Quicksand-Regular.ttf",
                             "share/quadrelle/fonts/Quicksand-Regular.atlas",
                             "share/quadrelle/fonts/Quicksand-Bold.atlas",
                             "share/applications/org.quadrelle.Quadrelle.desktop",
                             "share/metainfo/org.quadrelle.Quadrelle.metainfo.xml",
                             "share/icons/hicolor/48x48/apps/org.quadrelle.Quadrelle.png",
                             "share/icons/hicolor/128x128/apps/org.quadrelle.Quadrelle.png",
                             "share/icons/hicolor/256x256/apps/org.quadrelle.Quadrelle.png"})
        EXPECT_TRUE(fs::is_regular_file(root + "/" + file)) << file;

    const std::string run = "cd / && SDL_AUDIODRIVER=dummy '" + root + "/bin/quadrelle' --headless";
    EXPECT_EQ(ExitCode(run + " --frames 30 --screenshot '" + dir + "/shot.png' --data-dir '" + dir +
                       "/data' 2>'" + dir + "/log.txt'"),
              0)
        << ReadText(dir + "/log.txt");
    EXPECT_TRUE(fs::is_regular_file(dir + "/shot.png"));
    // The fonts came baked with the install: a first start bakes none into the data folder.
    EXPECT_FALSE(fs::exists(dir + "/data/font-Quicksand-Regular.cache"));

    // A folder named by --assets that holds none: one line saying where, and exit code 2.
    EXPECT_EQ(ExitCode(run + " --frames 3 --assets '" + dir + "/nowhere' 2>'" + dir + "/err.txt'"),
              2);
    const std::string err = ReadText(dir + "/err.txt");
    EXPECT_NE(err.find(dir + "/nowhere"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    if (HaveTool("desktop-file-validate") && HaveTool("appstreamcli")) {
        EXPECT_EQ(ExitCode("desktop-file-validate '" + root +
                           "/share/applications/org.quadrelle.Quadrelle.desktop'"),
                  0);
        EXPECT_EQ(ExitCode("appstreamcli validate --no-net --strict '" + root +
                           "/share/metainfo/org.quadrelle.Quadrelle.metainfo.xml' >/dev/null"),
                  0);
    } else {
        ADD_FAILURE()
            << "desktop-file-validate or appstreamcli missing: run tools/install-deps.sh test";
    }
    fs::remove_all(dir);
}

// The packages' own parts, installed from the build tree as cpack installs them: the .deb's
// binary in games/ whose entry names /usr/games, fonts linked to Debian's by paths relative to
// /usr, documents, and a man page listing every option --help lists; the archive's entry names
// the binary only, with no folder of this machine in it.
TEST(Install, PackagesTakeTheirOwnShare) {
    const std::string dir = testing_support::MakeTempDir("package");
    for (const char* component : {"deb", "archive"})
        ASSERT_EQ(ExitCode("cmake --install '" QUADRELLE_BUILD_DIR "' --component " +
                           std::string(component) + " --prefix '" + dir + "/" + component +
                           "' >/dev/null"),
                  0)
            << component;
    const std::string deb = dir + "/deb", archive = dir + "/archive";
    const std::string entry = "/share/applications/org.quadrelle.Quadrelle.desktop";
    EXPECT_NE(ReadText(deb + entry).find("\nExec=/usr/games/quadrelle\n"), std::string::npos)
        << ReadText(deb + entry);
    EXPECT_NE(ReadText(archive + entry).find("\nExec=quadrelle\n"), std::string::npos)
        << ReadText(archive + entry);
    for (const std::string& file : {deb + entry, archive + entry}) {
        EXPECT_EQ(ReadText(file).find(QUADRELLE_BUILD_DIR), std::string::npos) << file;
        EXPECT_EQ(ReadText(file).find(dir), std::string::npos) << file;
        if (HaveTool("desktop-file-validate")) {
            EXPECT_EQ(ExitCode("desktop-file-validate '" + file + "'"), 0) << file;
        }
    }
    EXPECT_TRUE(fs::is_regular_file(deb + "/games/quadrelle"));
    EXPECT_FALSE(fs::exists(deb + "/bin"));
    for (const char* file :
         {"share/doc/quadrelle/copyright", "share/doc/quadrelle/changelog.Debian.gz",
          "share/man/man6/quadrelle.6.gz"})
        EXPECT_TRUE(fs::is_regular_file(deb + "/" + file)) << file;
    for (const char* style : {"Regular", "Bold"}) {
        const std::string font = deb + "/share/quadrelle/fonts/Quicksand-" + style;
        const std::string system =
            std::string("fonts/truetype/quicksand/Quicksand-") + style + ".ttf";
        EXPECT_EQ(fs::read_symlink(font + ".ttf").string(), "../../" + system);
        // Its atlas is baked from the file the link leads to, where this machine has it.
        EXPECT_EQ(fs::is_regular_file(font + ".atlas"), fs::exists("/usr/share/" + system)) << font;
    }

    // Every option --help lists is an entry of the man page, set in bold with its dashes.
    const std::string help = dir + "/help.txt", page = dir + "/page.txt";
    ASSERT_EQ(ExitCode("'" QUADRELLE_BINARY "' --help >'" + help + "'"), 0);
    ASSERT_EQ(ExitCode("gzip -dc '" + deb + "/share/man/man6/quadrelle.6.gz' >'" + page + "'"), 0);
    std::istringstream lines(ReadText(help));
    const std::string roff = ReadText(page);
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  --", 0) != 0) continue;
        // In roff every hyphen is written \-.
        std::string name;
        for (const char c : line.substr(2, line.find(' ', 2) - 2))
            name += c == '-' ? std::string("\\-") : std::string(1, c);
        ++options;
        EXPECT_NE(roff.find(".TP\n\\fB" + name + "\\fR"), std::string::npos) << line;
    }
    EXPECT_GT(options, 10);
    EXPECT_NE(roff.find(".SH \"EXIT STATUS\"\n"), std::string::npos) << roff;
    if (HaveTool("man")) {
        // groff's own complaints, as lintian reads them.
        EXPECT_EQ(ExitCode("LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l '" +
                           page + "' 2>'" + dir + "/man.txt' >/dev/null"),
                  0);
        EXPECT_EQ(ReadText(dir + "/man.txt"), "");
    }
    fs::remove_all(dir);
}

}  // namespace
