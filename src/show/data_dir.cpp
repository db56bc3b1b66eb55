// data_dir.cpp -- which folder the show reads its files from: the working directory, or the installed data.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data.h"
#include "show.h"

// Fixed when the program is built (see CMakeLists.txt): where `cmake --install` puts data/.
const char *const installed_data_dir = ISLAND_INSTALLED_DATA_DIR;

// A folder holding either terrain file is taken for a data folder, even a
// broken one: its own faults are then reported, not hidden by the installed data.
const char *data_dir_to_enter(const char *installed)
{
  if (access("map.dat", F_OK) == 0 || access("height.dat", F_OK) == 0)
    return nullptr;
  return installed;
}

void enter_data_dir(const char *installed)
{
  const char *dir = data_dir_to_enter(installed);
  if (dir != nullptr && chdir(dir) != 0)
    bad_input(dir, "the working directory holds no map.dat, and this folder cannot be entered: %s",
              strerror(errno));
}
