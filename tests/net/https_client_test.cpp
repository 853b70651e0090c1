// The game's HTTP client over https, against nginx with the shipped site file in front of
// the reference server. tests/net/https_proxy_test.sh makes the certificates and the trust
// store, starts both, and names them in the environment; run alone, the cases skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/net/http_client.h"

namespace {

using plat::HttpResult;
using plat::SystemHttpGet;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string Query(const std::string& page, const std::string& name, int score) {
  return "/chimebox/" + page + "?first_name=" + name + "&last_name=Lee&addr=1 Main St&country=UK&score=" +
         std::to_string(score);
}

TEST(HttpsClient, ATrustedCertificateForTheRightNameCarriesTheScoreAndItsPlace) {
  const std::string good = Env("CHIMEBOX_TEST_HTTPS_GOOD");
  const std::string byAddress = Env("CHIMEBOX_TEST_HTTPS_GOOD_BY_ADDRESS");
  if (good.empty()) GTEST_SKIP() << "runs inside tests/net/https_proxy_test.sh";
  ASSERT_EQ(SystemHttpGet(good + Query("top1.php", "Good", 500), nullptr, 0), HttpResult::Ok);
  std::string place;
  ASSERT_EQ(SystemHttpGet(good + Query("top2.php", "Good", 500), &place, 100), HttpResult::Ok);
  EXPECT_EQ(place, "1");
  // The same certificate names the loopback address too.
  ASSERT_EQ(SystemHttpGet(byAddress + Query("top1.php", "Good", 400), nullptr, 0), HttpResult::Ok);
  ASSERT_EQ(SystemHttpGet(byAddress + Query("top2.php", "Good", 400), &place, 100), HttpResult::Ok);
  EXPECT_EQ(place, "2");
}

TEST(HttpsClient, ACertificateThatFailsIsNoAnswerAndNothingIsSent) {
  if (Env("CHIMEBOX_TEST_HTTPS_GOOD").empty()) GTEST_SKIP() << "runs inside tests/net/https_proxy_test.sh";
  for (const char* variable : {"CHIMEBOX_TEST_HTTPS_WRONG_NAME", "CHIMEBOX_TEST_HTTPS_EXPIRED",
                               "CHIMEBOX_TEST_HTTPS_SELF_SIGNED"}) {
    SCOPED_TRACE(variable);
    const std::string base = Env(variable);
    ASSERT_FALSE(base.empty());
    const std::string name = std::string("Bad") + variable;
    EXPECT_EQ(SystemHttpGet(base + Query("top1.php", name, 900), nullptr, 0), HttpResult::NoAnswer);
    std::string place = "untouched";
    EXPECT_EQ(SystemHttpGet(base + Query("top2.php", name, 900), &place, 100), HttpResult::NoAnswer);
    EXPECT_EQ(place, "");
  }
  // The right name, but the machine's own store has never heard of the test authority.
  const std::string store = Env("SSL_CERT_FILE");
  ASSERT_FALSE(store.empty());
  unsetenv("SSL_CERT_FILE");
  const HttpResult withoutTheAuthority =
      SystemHttpGet(Env("CHIMEBOX_TEST_HTTPS_GOOD") + Query("top1.php", "BadUnknownAuthority", 900), nullptr, 0);
  setenv("SSL_CERT_FILE", store.c_str(), 1);
  EXPECT_EQ(withoutTheAuthority, HttpResult::NoAnswer);
}

}  // namespace
