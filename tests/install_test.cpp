// Finding the assets from the executable, and an installed copy: cmake --install into a fresh
// prefix, moved elsewhere, starts and finds its assets; its desktop entry and AppStream
// metadata pass the validators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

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
    EXPECT_EQ(Resources::FindAssetFolder({dir + "/none", dir + "/empty", dir + "/second",
                                          dir + "/third"}),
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
    for (const char* file :
         {"bin/quadrelle", "share/quadrelle/fonts/Quicksand-Regular.ttf",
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
        ADD_FAILURE() << "desktop-file-validate or appstreamcli missing: run tools/install-deps.sh test";
    }
    fs::remove_all(dir);
}

}  // namespace
