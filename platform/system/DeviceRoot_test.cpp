/*
 * Checks how handheld paths map into the root, which environment variable decides the root, and
 * how the folder is created. The mapping test works on text alone, so its root need not exist. The
 * environment test changes variables of the whole process and puts them back at its end, while the
 * last test works on real folders.
 */
#include "platform/system/DeviceRoot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "testing/TempDir.h"

namespace corvane {
namespace {

TEST(DeviceRoot, MapsHandheldPaths) {
  DeviceRoot root("/dev-root");
  struct Case {
    const char* handheld;
    const char* mapped;
  } cases[] = {
      {"\\Program Files\\Nomra\\cepbook.txt", "/dev-root/Program Files/Nomra/cepbook.txt"},
      {"bookmark.ini", "/dev-root/bookmark.ini"},
      {"/Program Files/Nomra/Thruput.dat", "/dev-root/Program Files/Nomra/Thruput.dat"},
      {"\\Windows\\\\Case.TXT", "/dev-root/Windows/Case.TXT"},
      {"\\..\\..\\etc\\passwd", "/dev-root/etc/passwd"},  // never leaves the root
      {"", "/dev-root"},
  };
  for (const Case& c : cases) EXPECT_EQ(root.Map(c.handheld).string(), c.mapped) << c.handheld;
  EXPECT_EQ(root.HivePath().string(), "/dev-root/registry.hive");
}

TEST(DeviceRoot, EnvironmentChoosesTheRoot) {
  const char* savedRoot = std::getenv("CORVANE_ROOT");
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  // The values are copied because setenv and unsetenv may invalidate the pointers that getenv
  // returned.
  std::string keepRoot = savedRoot ? savedRoot : "", keepXdg = savedXdg ? savedXdg : "";

  setenv("CORVANE_ROOT", "/explicit/root", 1);
  EXPECT_EQ(DeviceRoot::FromEnvironment().Root().string(), "/explicit/root");
  // CORVANE_ROOT has to go first, as it takes precedence over XDG_DATA_HOME.
  unsetenv("CORVANE_ROOT");
  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  EXPECT_EQ(DeviceRoot::FromEnvironment().Root().string(), "/xdg/data/corvane/device");

  if (savedRoot) setenv("CORVANE_ROOT", keepRoot.c_str(), 1); else unsetenv("CORVANE_ROOT");
  if (savedXdg) setenv("XDG_DATA_HOME", keepXdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

TEST(DeviceRoot, EnsureExistsCreatesPrivateFolder) {
  testing::TempDir dir;
  DeviceRoot root(dir / "a" / "device");
  ASSERT_TRUE(root.EnsureExists());
  struct stat st {};
  ASSERT_EQ(stat(root.Root().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The second call finds the folder and returns early.
  EXPECT_TRUE(root.EnsureExists());

  // With a plain file at the root's path mkdir fails with EEXIST, and the folder check after it
  // must turn that into false.
  dir.Write("file", "x");
  EXPECT_FALSE(DeviceRoot(dir / "file").EnsureExists());
}

}  // namespace
}  // namespace corvane
