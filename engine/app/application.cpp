#include "engine/app/application.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/log.h"

extern char** environ;

namespace engine {

namespace {

constexpr size_t kMaxUrlLength = 2048;

// The prefix must be given in lower case, since only s is lowered before comparing.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Characters a URL may hold as they stand; everything else must be percent-encoded.
bool IsUrlChar(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=%";
  return allowed.find(c) != std::string_view::npos;
}

// The refused address as a log line can show it: no raw control characters.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 200)) {
    auto u = static_cast<unsigned char>(c);
    // Bytes from 0x7f up are escaped too, so the result is plain ASCII.
    if (u < 0x20 || u >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  if (text.size() > 200) out += "...";
  return out;
}

}  // namespace

// One last non-blocking pass: a child that is still running is not waited for.
Application::~Application() { OnEndFrame(); }

bool Application::IsOpenableUrl(std::string_view url) {
  if (url.empty() || url.size() > kMaxUrlLength) return false;
  size_t schemeLength;
  if (StartsWithNoCase(url, "http://"))
    schemeLength = 7;
  else if (StartsWithNoCase(url, "https://"))
    schemeLength = 8;
  else
    return false;
  for (size_t i = 0; i < url.size(); ++i) {
    if (!IsUrlChar(url[i])) return false;
    // The length test comes first, so a '%' near the end never reads past it: "%2F" passes, a
    // closing "%2" does not.
    if (url[i] == '%' && (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2]))) return false;
  }
  // The authority runs to the first '/', '?' or '#'; its host (after any user info) is required.
  std::string_view rest = url.substr(schemeLength);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // The last '@' ends the user info: "a@b:80" leaves "b:80".
  size_t at = authority.rfind('@');
  std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  if (!host.empty() && host.front() == '[') {  // IPv6 literal
    size_t close = host.find(']');
    // Needs something between the brackets, so "[]" (close is 1) is refused; what stands there is
    // not parsed further.
    return close != std::string_view::npos && close > 1;
  }
  // Cuts the port at the first colon, so ":80" leaves an empty host and is refused.
  return !host.substr(0, host.find(':')).empty();
}

bool Application::OpenURL(std::string_view url) {
  if (!IsOpenableUrl(url)) {
    Log::Error("Open URL refused, not an http or https address: \"" + Printable(url) + "\"");
    return false;
  }
  std::string address(url);
  if (allowExternalOpen && !Spawn(address)) {
    Log::Error("Open URL failed: xdg-open could not be started for " + address);
    return false;
  }
  Log::Info("Open URL: " + address);
  openedUrls_.push_back(std::move(address));
  return true;
}

#ifdef __EMSCRIPTEN__
// In the browser the page opens it, in a tab of its own; the address reaches the
// script as a string argument, never as script text.
bool Application::Spawn(const std::string& url) {
  return EM_ASM_INT({
    if (typeof window === 'undefined' || !window.open) return 0;
    window.open(UTF8ToString($0), '_blank', 'noopener');
    return 1;
  }, url.c_str()) != 0;
}

void Application::OnEndFrame() {}
#else
bool Application::Spawn(const std::string& url) {
  // The address is one argument of the opener; no shell ever sees it.
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  children_.push_back(static_cast<int>(pid));
  return true;
}

void Application::OnEndFrame() {
  if (children_.empty()) return;
  std::erase_if(children_, [](int pid) {
    int status = 0;
    pid_t r = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
    return r != 0;  // finished, or not ours any more
  });
}

#endif

}  // namespace engine
