#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/runtime.h"

namespace engine {

// The running application: quitting, opening web addresses, platform facts.
class Application : public RuntimeService {
 public:
  ~Application() override;

  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // Opens an http:// or https:// address. With allowExternalOpen (set by a windowed
  // app) it starts xdg-open with the address as its one argument, never through a
  // shell; otherwise it logs "Open URL: <url>" and records the address. Anything else
  // (other schemes, spaces, control or non-URL characters, no host) is refused with
  // an error line and false.
  bool OpenURL(std::string_view url);
  const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }
  // The check OpenURL applies.
  static bool IsOpenableUrl(std::string_view url);

  bool allowExternalOpen = false;
  bool isMobile = false;
  bool isEditor = false;
  std::string platform = "Linux";
  int targetFrameRate = -1;
  bool runInBackground = true;

  // Reaps finished opener processes.
  void OnEndFrame() override;

 private:
  bool Spawn(const std::string& url);
  bool quitRequested_ = false;
  std::vector<std::string> openedUrls_;
  std::vector<int> children_;
};

}  // namespace engine
