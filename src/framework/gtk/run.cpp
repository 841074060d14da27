#include "framework/gtk/run.hpp"

#include "framework/gtk/gtk_backend.hpp"

#include <cstdio>
#include <cstdlib>

namespace quorvant::framework::gtk {

Error run(Builder&& builder, ApplicationContext context) {
    auto backend = GtkBackend::create();
    if (!backend) return backend.error();
    auto app = std::move(builder).build(std::move(context), std::move(*backend));
    if (!app) return app.error();
    const int code = app->run_loop();
    // The loop owns the process: its end is the process's end. Background tasks still hold the
    // application, so nothing is torn down; only the standard streams are flushed.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace quorvant::framework::gtk
