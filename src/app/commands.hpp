#pragma once
// The host's command handler: the one way a page of the application reaches the host.

#include "framework/ipc.hpp"

namespace quorvant::app {

// Matches the name against the host's eleven commands. True: the call is answered, now or by
// its task. False: the name is not ours and the call is released unanswered, for the framework
// to answer "Command {} not found".
bool dispatch_command(framework::CommandCall call);

// The one-shot form of the same handler.
bool dispatch_command_shim(framework::CommandCall call);

}  // namespace quorvant::app
