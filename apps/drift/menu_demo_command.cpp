/*
 * Registers a command whose handler builds a runtime around a store, points its resources at the
 * content root, registers the demo scenes and returns the demo's own result as the exit code.
 */
#include "menu_demo_command.h"

#include <iostream>
#include <memory>

#include "content/play/menu_demo.h"
#include "content/play/race_runner.h"
#include "content/resource_root.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"

namespace {

// On a scratch store unless one is named: a demo must not touch the player's progress.
int RunMenuDemo(const std::string& storePath) {
  std::unique_ptr<engine::Store> store;
  if (storePath.empty()) {
    store = std::make_unique<engine::Store>();
  } else {
    std::string error;
    store = content::OpenProgressStore(storePath, error);
    if (!store) return cli::Fail(error);
  }
  engine::Runtime runtime(std::move(store));
  runtime.GetResources().SetRoot(content::ResourceRoot());
  content::RegisterMenuDemoScenes(runtime);
  return content::RunMenuDemo(runtime, std::cout);
}

}  // namespace

void AddMenuDemoCommand(cli::CommandLine& commands) {
  // Shared with the handler, which runs after this function has returned; a plain local string
  // would be gone by then.
  auto storePath = std::make_shared<std::string>();
  commands.Command("menu-demo", "the menus clicked through on a scratch store", [storePath] { return RunMenuDemo(*storePath); })
      .Store(*storePath, "run on this progress file instead");
}
