// The player's own folders on Linux: the XDG rules, from the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/files.h"

namespace {

// Sets environment variables for one scope and puts the old values back.
class Environment {
 public:
  void Set(const char* name, const char* value) {
    if (!m_saved.count(name)) {
      const char* old = std::getenv(name);
      m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : m_saved) Set(name.c_str(), value ? value->c_str() : nullptr);
  }

 private:
  std::map<std::string, std::optional<std::string>> m_saved;
};

TEST(LinuxPlayerFolders, FollowTheXdgRules) {
  struct Case {
    const char* home;
    const char* dataHome;
    const char* configHome;
    std::string data, config;
  };
  const Case cases[] = {
      {"/home/ada", nullptr, nullptr, "/home/ada/.local/share/chimebox/", "/home/ada/.config/chimebox/"},
      {"/home/ada", "/srv/d", "/srv/c", "/srv/d/chimebox/", "/srv/c/chimebox/"},
      // A relative or empty variable counts as unset.
      {"/home/ada", "d", "", "/home/ada/.local/share/chimebox/", "/home/ada/.config/chimebox/"},
      {nullptr, nullptr, nullptr, "", ""},
      {"relative", nullptr, "/srv/c", "", "/srv/c/chimebox/"},
  };
  for (const Case& c : cases) {
    Environment env;
    env.Set("HOME", c.home);
    env.Set("XDG_DATA_HOME", c.dataHome);
    env.Set("XDG_CONFIG_HOME", c.configHome);
    EXPECT_EQ(plat::SystemPlayerDataFolder(), c.data) << (c.home ? c.home : "(no home)");
    EXPECT_EQ(plat::SystemPlayerConfigFolder(), c.config) << (c.home ? c.home : "(no home)");
  }
}

}  // namespace
