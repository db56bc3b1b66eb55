// data_dir_test.cpp -- the show reads a data folder it is started in, and the installed data from anywhere else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "options.h"
#include "show.h"

using testing::ExitedWithCode;

// A fresh temporary folder, worked in until destroyed.
struct WorkDir {
  std::string path;
  std::string previous;
  WorkDir()
  {
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable array
    // rather than a pointer to a literal.
    char pattern[] = "/tmp/island-dir-XXXXXX";
    path = mkdtemp(pattern);
    char here[4096];
    // Taken before the chdir below, because the destructor needs the old folder to go back to.
    // Nested WorkDirs therefore unwind one by one: the inner one returns to the outer one's
    // folder.
    previous = getcwd(here, sizeof here);
    if (chdir(path.c_str()) != 0)
      ADD_FAILURE() << "cannot enter " << path;
  }
  ~WorkDir()
  {
    // The process leaves the folder first and deletes it afterwards, so it does not go on working
    // in a folder that no longer exists.
    if (chdir(previous.c_str()) != 0)
      ADD_FAILURE() << "cannot return to " << previous;
    std::string command = "rm -rf '" + path + "'";
    if (system(command.c_str()) != 0)
      ADD_FAILURE() << "cannot remove " << path;
  }
  void touch(const std::string &name, const char *mode = "w") const
  {
    FILE *file = fopen((path + "/" + name).c_str(), mode);
    // ASSERT_NE returns from this function only, which is why touch returns void and the calling
    // test runs on after a failure.
    ASSERT_NE(file, nullptr) << name;
    fclose(file);
  }
};

static std::string cwd()
{
  char here[4096];
  return getcwd(here, sizeof here);
}

TEST(DataDir, StaysWhereTerrainIsAndLeavesOtherFolders)
{
  struct Case {
    const char *name;
    std::vector<std::string> files;
    // True when data_dir_to_enter must answer with a null pointer, meaning no change of folder.
    // Either map.dat or height.dat is enough for that; tileset.bmp alone is not.
    bool stays;
  } cases[] = {
    {"the clone's data folder", {"map.dat", "height.dat", "tileset.bmp"}, true},
    {"a folder missing its heights", {"map.dat"}, true},
    {"a folder missing its map", {"height.dat"}, true},
    {"an empty folder", {}, false},
    {"a home folder of other files", {"notes.txt", "map.dat.bak", "tileset.bmp"}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Made afresh for each row, so the files of one case cannot decide the next.
    WorkDir dir;
    for (const std::string &file : c.files)
      dir.touch(file);
    const char *target = data_dir_to_enter("/opt/island-data");
    if (c.stays)
      EXPECT_EQ(target, nullptr);
    else
      EXPECT_STREQ(target, "/opt/island-data");
  }
}

TEST(DataDir, EntersTheInstalledFolderOnlyWhenTheWorkingOneHoldsNoTerrain)
{
  WorkDir installed;
  installed.touch("map.dat");
  {
    WorkDir elsewhere;
    enter_data_dir(installed.path.c_str());
    EXPECT_EQ(cwd(), installed.path);
    // enter_data_dir has moved the process, so the test steps back before elsewhere is destroyed.
    ASSERT_EQ(chdir(elsewhere.path.c_str()), 0);
  }
  {
    WorkDir own;
    own.touch("height.dat");
    enter_data_dir(installed.path.c_str());
    EXPECT_EQ(cwd(), own.path);
  }
}

TEST(DataDir, AMissingInstalledFolderEndsWithOneLineAndStatusTwo)
{
  WorkDir empty;
  // EXPECT_EXIT runs the call in a child process, so the exit ends only that child, and matches
  // the pattern against its standard error. The anchors ^ and $ leave no room for a second line.
  EXPECT_EXIT(enter_data_dir("/nonexistent/island"), ExitedWithCode(2),
              "^island: /nonexistent/island: the working directory holds no map\\.dat, and this folder "
              "cannot be entered: No such file or directory\n$");
}

TEST(DataDir, TheInstalledFolderIsAbsolute)
{
  // A relative one would depend on where the program happens to be started.
  ASSERT_NE(installed_data_dir, nullptr);
  EXPECT_EQ(installed_data_dir[0], '/');
  EXPECT_NE(std::string(installed_data_dir).find("island"), std::string::npos);
}

TEST(DataDir, HelpNamesTheInstalledFolder)
{
  // The full stop is part of the search, so a longer path that merely begins with the installed
  // one does not match.
  EXPECT_NE(std::string(usage_text).find(std::string(installed_data_dir) + "."), std::string::npos)
      << usage_text;
}
