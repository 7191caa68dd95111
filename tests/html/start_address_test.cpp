// Addresses a user gives for capture: what is accepted, as which canonical form, and what is
// refused, with which words.
#include "html/start_address.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

struct TAddressCase {
  std::string typed;
  std::string canonical;  // empty: refused
  std::string words;      // found in the refusal, or in the warning of an accepted address
};

TEST(CheckAddressTest, AcceptedAsTheirCanonicalFormOrRefusedWithTheirReason) {
  const std::string path_of_242(242, 'a');
  const TAddressCase cases[] = {
      // Accepted, in the form a web has always kept them.
      {" www.a.com ", "http://www.a.com/", ""},
      {"HTTP://Host.Example.COM/Dir/Page.HTM", "http://Host.Example.COM/Dir/Page.HTM", ""},
      {"https://h.com:443", "https://h.com/", ""},
      {"https://h.com:0443", "https://h.com/", ""},
      {"http://h.com:8080", "http://h.com:8080/", ""},
      {"http://h.com?q=1", "http://h.com/?q=1", ""},
      {"http://h.com:65535/", "http://h.com:65535/", ""},
      {"http://a.com/" + path_of_242, "http://a.com/" + path_of_242, ""},
      // IPv6 hosts keep their brackets; the port follows them.
      {"http://[::1]:9/", "http://[::1]:9/", ""},
      {"[2001:db8::7]/a", "http://[2001:db8::7]/a", ""},
      {"http://[::ffff:192.0.2.1]:8080", "http://[::ffff:192.0.2.1]:8080/", ""},
      // A local server: taken, with a word about its host.
      {"localhost:8080/", "http://localhost:8080/", "the host \"localhost\" has no dot"},

      // Refused.
      {"  ", "", "the web needs an address"},
      {"http:///x", "", "the address http:///x names no host"},
      {"http://:80/", "", "names no host"},
      {"http:x.htm", "", "names no host"},
      {"javascript:alert(1)", "",
       "the scheme \"javascript:\" is not supported: Korvane captures http and https addresses"},
      {"file:///etc/passwd", "", "the scheme \"file:\" is not supported"},
      {"mailto:me@a.com", "", "the scheme \"mailto:\" is not supported"},
      {"data:text/html,<b>x</b>", "", "the scheme \"data:\" is not supported"},
      {"http://[::1", "", "the host [::1 opens a bracket it never closes"},
      {"http://[::1]x/", "", "after the host [::1] comes \"x\""},
      {"http://[1:2:3]/", "", "the host [1:2:3] is no IPv6 address"},
      {"http://[1::2::3]/", "", "is no IPv6 address"},
      {"http://h.com:99999/", "", "the port \"99999\" is not a number from 1 to 65535"},
      {"http://h.com:65536/", "", "the port \"65536\" is not a number from 1 to 65535"},
      {"http://h.com:0/", "", "the port \"0\" is not a number"},
      {"http://h.com:-1/", "", "the port \"-1\" is not a number"},
      {"http://h.com:abc/", "", "the port \"abc\" is not a number"},
      {"http://h.com:/", "", "names no port after the ':' of its host"},
      {"http://[::1]:/", "", "names no port"},
      {"http://u:p@host.com/", "", "the address holds a user name before its host"},
      {"http://a b.com/", "", "the host \"a b.com\" holds ' ', which no host name holds"},
      {"http://a.com/" + path_of_242 + "a", "",
       "the address is 256 bytes long: a web keeps "
       "addresses of at most 255 bytes"},
      // Kept, the path the web adds after the host would make it one byte too long.
      {"http://" + std::string(248, 'h'), "", "is 256 bytes long"},
      {"http://a.com/" + std::string(10000, 'a'), "", "is 10013 bytes long"},
  };
  for (const TAddressCase& c : cases) {
    const TAddressCheck check = CheckAddress(c.typed);
    const std::string shown = c.typed.substr(0, 60);
    EXPECT_EQ(check.Canonical, c.canonical) << shown;
    EXPECT_EQ(check.Accepted(), !c.canonical.empty()) << shown << ": " << check.Refusal;
    const std::string& said = check.Accepted() ? check.Warning : check.Refusal;
    if (c.words.empty()) {
      EXPECT_EQ(said, "") << shown;
    } else {
      EXPECT_NE(said.find(c.words), std::string::npos) << shown << ": " << said;
    }
  }
  // The refusal of an address with credentials does not repeat the password.
  EXPECT_EQ(CheckAddress("http://me:s3cret@host.com/").Refusal.find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace korvane
