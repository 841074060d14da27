#pragma once
#include "framework/app.hpp"

namespace quorvant::framework::gtk {

// Builds the application on GTK and WebKitGTK and runs its event loop on the calling thread.
// When the loop ends, the process ends with the loop's exit code: this returns only when the
// application cannot be built (no display, for one).
Error run(Builder&& builder, ApplicationContext context);

}  // namespace quorvant::framework::gtk
