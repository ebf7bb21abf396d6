#pragma once
#include "command_line.h"

// `drift menu-demo`: the menus clicked through on a scratch store.
void AddMenuDemoCommand(cli::CommandLine& commands);
