#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/app/application.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include "runtime_fixture.h"

namespace {

using engine::Application;
using engine::LogLevel;

class ApplicationTest : public testing_support::RuntimeTest {
 protected:
  // The base class is constructed first, so runtime exists when this reference is bound.
  Application& app = runtime.Service<Application>();
};

struct UrlCase {
  const char* label;
  // A std::string rather than a C string, because one case carries a zero byte in the middle.
  std::string url;
  bool accepted;
};
// The case's label, not its bytes: the test's name stays the same from build to build.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.label; }

// Each case gets a fresh fixture, so the list of opened addresses starts empty and a size of 1
// means this call added it.
class OpenUrl : public ApplicationTest, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(OpenUrl, HeadlessLogsAndRecordsOnlyWebAddresses) {
  const UrlCase& c = GetParam();
  EXPECT_EQ(app.OpenURL(c.url), c.accepted);
  if (c.accepted) {
    ASSERT_EQ(app.OpenedUrls().size(), 1u);
    EXPECT_EQ(app.OpenedUrls()[0], c.url);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Open URL: " + c.url));
  } else {
    EXPECT_TRUE(app.OpenedUrls().empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].text.find('\n'), std::string::npos) << "a refused address cannot forge log lines";
  }
}

// A semicolon alone is accepted, so ShellCommand must be refused for its other characters. The Nul
// case passes its length, 18 characters of address plus the zero byte and the x, since without it
// the string would end at the zero and become a valid address. TooLong comes to 3019 characters.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenUrl,
    ::testing::Values(UrlCase{"Http", "http://example.com", true},
                      UrlCase{"HttpsWithPathQueryFragment", "https://example.com/store/item?id=4&x=y#top", true},
                      UrlCase{"SchemeCase", "HTTPS://Example.com/", true},
                      UrlCase{"UserPort", "https://user@example.com:8080/", true},
                      UrlCase{"Ipv6", "http://[::1]:8000/", true},
                      UrlCase{"PercentEncoded", "https://example.com/a%20b", true},
                      UrlCase{"SemicolonIsAPlainCharacter", "http://x;y", true},
                      UrlCase{"File", "file:///etc/passwd", false},
                      UrlCase{"Javascript", "javascript:alert(1)", false},
                      UrlCase{"ShellCommand", "http://x; rm -rf ~", false},
                      UrlCase{"Empty", "", false},
                      UrlCase{"NoHost", "http://", false},
                      UrlCase{"PortOnly", "https://:80/", false},
                      UrlCase{"Ftp", "ftp://example.com", false},
                      UrlCase{"Mailto", "mailto:someone@example.com", false},
                      UrlCase{"OneSlash", "http:/example.com", false},
                      UrlCase{"LeadingSpace", " http://example.com", false},
                      UrlCase{"Newline", "http://example.com\nOpen URL: http://evil", false},
                      UrlCase{"Tab", "http://example.com\tx", false},
                      UrlCase{"Nul", std::string("http://example.com\0x", 20), false},
                      UrlCase{"Quote", "http://example.com/\"x", false},
                      UrlCase{"Backtick", "http://example.com/`id`", false},
                      UrlCase{"Pipe", "http://example.com/|id", false},
                      UrlCase{"BadPercent", "http://example.com/%zz", false},
                      UrlCase{"NonAscii", "http://ex\xC3\xA4mple.com", false},
                      UrlCase{"TooLong", "http://example.com/" + std::string(3000, 'a'), false}),
    [](const auto& info) { return std::string(info.param.label); });

// Puts a fake xdg-open first on PATH that writes its arguments to a file.
class FakeOpener {
 public:
  FakeOpener() {
    const char* path = std::getenv("PATH");
    // Copied before setenv runs, which may invalidate the storage getenv points to.
    oldPath_ = path ? path : "";
    out_ = dir_.File("args.txt");
    std::ofstream script(dir_.File("xdg-open"));
    // The script prints the argument count, then each argument on its own line. It writes to a
    // .tmp name and renames it, so the final name appears only once the contents are complete;
    // Arguments relies on that because it waits for existence alone.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << out_ << ".tmp'\nmv '" << out_ << ".tmp' '" << out_
           << "'\n";
    script.close();
    std::filesystem::permissions(dir_.File("xdg-open"), std::filesystem::perms::owner_all);
    // The old PATH stays behind the fake's directory because the script still has to find mv.
    setenv("PATH", (dir_.Path().string() + ":" + oldPath_).c_str(), 1);
  }
  ~FakeOpener() { setenv("PATH", oldPath_.c_str(), 1); }
  // The arguments the opener got; waits for the child to write them.
  std::string Arguments() const {
    // Waits at most about 10 s. If the file never comes, the stream reads nothing and the caller
    // compares against an empty string instead of hanging.
    for (int i = 0; i < 1000 && !std::filesystem::exists(out_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  testing_support::TempDir dir_;
  std::string oldPath_;
  std::string out_;
};

#ifdef __EMSCRIPTEN__
// In the page the address goes to the page's own window.open as one string, never
// into script text; here a stand-in window records what it was given.
TEST_F(ApplicationTest, InThePageTheAddressGoesToWindowOpenAsItIs) {
  emscripten_run_script("globalThis.window = {open: function(u, t, f) { globalThis.opened = [u, t, f].join('|'); }};");
  app.allowExternalOpen = true;
  // Pasted into a quoted script string, the quote and bracket would end the call and the middle
  // part would set pwned.
  const std::string url = "http://x/a');globalThis.pwned=1;('";
  ASSERT_TRUE(app.OpenURL(url));
  char* got = reinterpret_cast<char*>(EM_ASM_INT({ return allocateUTF8(globalThis.opened); }));
  EXPECT_EQ(std::string(got), url + "|_blank|noopener");
  // allocateUTF8 takes its buffer from the module's heap, so it is released here.
  free(got);
  EXPECT_EQ(EM_ASM_INT({ return globalThis.pwned === undefined ? 1 : 0; }), 1) << "the address ran as script";
  emscripten_run_script("delete globalThis.window;");
}
#else
TEST_F(ApplicationTest, WithADisplayTheAddressIsOneArgumentOfTheOpener) {
  FakeOpener opener;
  app.allowExternalOpen = true;
  // Would run a command if it ever reached a shell unquoted.
  const std::string url = "http://x/a;touch$IFS'pwned'&$(touch$IFS'pwned2')";
  ASSERT_TRUE(app.OpenURL(url));
  // The leading 1 is the argument count: a shell splitting the address would change it.
  EXPECT_EQ(opener.Arguments(), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned2"));
  Frames(1);
}
#endif

TEST_F(ApplicationTest, QuitIsARequest) {
  EXPECT_FALSE(app.QuitRequested());
  app.Quit();
  EXPECT_TRUE(app.QuitRequested());
  EXPECT_FALSE(app.isMobile);
}

}  // namespace
