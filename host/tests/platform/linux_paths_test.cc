#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/linux/xdg_paths.h"

namespace sorvane {
namespace {

// Sets or clears a variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct PathCase {
  const char* name;
  std::optional<std::string> xdg;
  std::optional<std::string> home;
  std::optional<std::string> want;  // none: an error
};

TEST(LinuxPaths, DataFolderFollowsXdgThenHome) {
  const PathCase cases[] = {
      {"xdg wins", "/x/data", "/home/u", "/x/data/app.sorvane.cafe"},
      {"trailing slash", "/x/data/", "/home/u", "/x/data/app.sorvane.cafe"},
      {"home fallback", std::nullopt, "/home/u", "/home/u/.local/share/app.sorvane.cafe"},
      {"relative xdg ignored", "rel/data", "/home/u", "/home/u/.local/share/app.sorvane.cafe"},
      {"empty xdg ignored", "", "/home/u", "/home/u/.local/share/app.sorvane.cafe"},
      {"neither", std::nullopt, std::nullopt, std::nullopt},
      {"relative home", std::nullopt, "home", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    auto dir = xdg_data_dir("app.sorvane.cafe");
    ASSERT_EQ(dir.ok(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(*dir, *c.want);
    } else {
      EXPECT_EQ(dir.error(), "unknown path: neither XDG_DATA_HOME nor HOME is set");
    }
  }
}

TEST(LinuxPaths, AutostartFolderFollowsXdgConfigThenHome) {
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/x/config");
    EXPECT_EQ(*xdg_autostart_dir(), "/x/config/autostart");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(*xdg_autostart_dir(), "/home/u/.config/autostart");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    EXPECT_FALSE(xdg_autostart_dir().ok());
  }
}

}  // namespace
}  // namespace sorvane
