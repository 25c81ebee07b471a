// Joining a service's base address and a path.

#include "core/service_addresses.h"

#include <gtest/gtest.h>

#include <string>

namespace skyquill {
namespace {

// Bases with and without a trailing slash must give the same address, and a base path such as
// "/pb" must stay in front of the joined path instead of being replaced by it.
TEST(ServiceUrl, JoinsWithOneSlashKeepingTheBasePathAndEveryEscape) {
  const struct {
    const char* base;
    const char* path;
    const char* url;
  } cases[] = {
      {"https://pb.example.org", "/api/collections/SkyquillUsage/records",
       "https://pb.example.org/api/collections/SkyquillUsage/records"},
      {"https://pb.example.org/", "/api/collections/SkyquillUsage/records",
       "https://pb.example.org/api/collections/SkyquillUsage/records"},
      {"https://pb.example.org/pb", "/api/collections/SkyquillUsage/records",
       "https://pb.example.org/pb/api/collections/SkyquillUsage/records"},
      {"https://pb.example.org/pb/", "/api/collections/SkyquillUsage/records",
       "https://pb.example.org/pb/api/collections/SkyquillUsage/records"},
      {"https://www.simbrief.com", "/api/xml.fetcher.php", "https://www.simbrief.com/api/xml.fetcher.php"},
      {"http://127.0.0.1:8080/", "/api/xml.fetcher.php", "http://127.0.0.1:8080/api/xml.fetcher.php"},
      // An encoded "/", "?" or "#" stays part of its segment.
      {"https://pb.example.org", "/api/collections/a%20b%2Fc/records",
       "https://pb.example.org/api/collections/a%20b%2Fc/records"},
      {"https://pb.example.org", "/api/collections/Z%C3%BCrich%3F%23x/records",
       "https://pb.example.org/api/collections/Z%C3%BCrich%3F%23x/records"},
      {"https://pb.example.org/a%2Fb%20c/", "/records", "https://pb.example.org/a%2Fb%20c/records"},
  };
  for (const auto& c : cases) {
    // Names the failing pair, since all rows run in one test.
    SCOPED_TRACE(std::string(c.base) + " + " + c.path);
    const QUrl url = serviceUrl(QString::fromUtf8(c.base), QString::fromUtf8(c.path));
    // The encoded form is compared because QUrl's default display form decodes some escapes, such
    // as "%20" to a space, which would hide a change.
    EXPECT_EQ(url.toEncoded().toStdString(), c.url);
    // If "%3F" were decoded before parsing, the rest of that segment would become a query; "%23"
    // would likewise start a fragment.
    EXPECT_FALSE(url.hasQuery());
    EXPECT_FALSE(url.hasFragment());
  }
}

}  // namespace
}  // namespace skyquill
