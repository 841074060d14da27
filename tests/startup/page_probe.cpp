// Preloaded into the host: once its loop runs, the probe calls commands from the window's page as
// the page would and appends what it saw, a line a step, to the file QUORVANT_TEST_PROBE names.
// It opens nothing before that, so the host numbers its own descriptors as it would without it.

#include <dlfcn.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

struct Step {
    std::string name;
    std::string body;
    // Whether the line says if the window is mapped once the step's script has finished.
    bool window_state = false;
};

Step invoke(const std::string& command, bool window_state) {
    return {command,
            "try { await window.__QUORVANT__.invoke('" + command +
                "', {}); return 'ok'; } catch (e) { return 'err ' + String(e); }",
            window_state};
}

const Step STEPS[] = {
    {"loaded",
     "if (document.readyState !== 'complete' || !window.__QUORVANT__) throw 'not yet';"
     " return 'yes';"},
    // A refused call writes a line on standard error.
    {"refused",
     "await fetch('quorvant-ipc://localhost/show_hud', { method: 'POST', headers: {"
     " 'Quorvant-Invoke-Key': 'wrong', 'Quorvant-Callback': '1', 'Quorvant-Error': '2' } });"
     " return 'sent';"},
    invoke("show_hud", true),
    invoke("hide_hud", true),
    invoke("is_vault_paired", false),
};

std::size_t next_step = 0;
bool running = false;

void report(const std::string& line) {
    const char* path = std::getenv("QUORVANT_TEST_PROBE");
    if (FILE* file = std::fopen(path, "a")) {
        std::fputs((line + "\n").c_str(), file);
        std::fclose(file);
    }
}

WebKitWebView* find_webview() {
    WebKitWebView* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* at = windows; at != nullptr && found == nullptr; at = at->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(at->data));
        if (child != nullptr && WEBKIT_IS_WEB_VIEW(child)) found = WEBKIT_WEB_VIEW(child);
    }
    g_list_free(windows);
    return found;
}

void step_done(GObject* source, GAsyncResult* result, gpointer) {
    running = false;
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                            result, &error);
    if (value == nullptr) {
        g_error_free(error);  // the first step's "not yet": asked again on the next tick
        return;
    }
    const Step& step = STEPS[next_step];
    char* text = jsc_value_to_string(value);
    std::string line = step.name + " " + text;
    g_free(text);
    g_object_unref(value);
    if (step.window_state) {
        GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(source));
        line += gtk_widget_get_mapped(window) ? " mapped" : " unmapped";
    }
    if (next_step > 0) report(line);
    if (++next_step == std::size(STEPS)) report("done");
}

gboolean tick(gpointer) {
    if (next_step == std::size(STEPS)) return G_SOURCE_REMOVE;
    WebKitWebView* view = running ? nullptr : find_webview();
    if (view == nullptr) return G_SOURCE_CONTINUE;
    running = true;
    webkit_web_view_call_async_javascript_function(view, STEPS[next_step].body.c_str(), -1, nullptr,
                                                   nullptr, nullptr, nullptr, step_done, nullptr);
    return G_SOURCE_CONTINUE;
}

}  // namespace

extern "C" void gtk_main() {
    static const auto real = reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "gtk_main"));
    if (std::getenv("QUORVANT_TEST_PROBE") != nullptr) g_timeout_add(100, tick, nullptr);
    real();
}
