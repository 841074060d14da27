#include "framework/gtk/gtk_backend.hpp"

#include "framework/app.hpp"
#include "framework/gtk/navigation_policy.hpp"
#include "framework/page_script.hpp"
#include "platform/log.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace quorvant::framework::gtk {
namespace {

constexpr const char* LABEL_KEY = "quorvant-label";

template <class T>
struct GObjectDeleter {
    void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

gboolean run_task(gpointer data) {
    auto* task = static_cast<std::function<void()>*>(data);
    (*task)();
    return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

std::string label_of(gpointer object) {
    const auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(object), LABEL_KEY));
    return label != nullptr ? label : "";
}

Headers request_headers(WebKitURISchemeRequest* request) {
    Headers headers;
    SoupMessageHeaders* soup = webkit_uri_scheme_request_get_http_headers(request);
    if (soup == nullptr) return headers;
    SoupMessageHeadersIter it;
    const char* name = nullptr;
    const char* value = nullptr;
    soup_message_headers_iter_init(&it, soup);
    while (soup_message_headers_iter_next(&it, &name, &value)) headers.emplace_back(name, value);
    return headers;
}

std::vector<std::uint8_t> request_body(WebKitURISchemeRequest* request) {
    std::vector<std::uint8_t> body;
    GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
    if (!stream) return body;
    std::uint8_t chunk[16384];
    while (true) {
        const gssize got = g_input_stream_read(stream.get(), chunk, sizeof chunk, nullptr, nullptr);
        if (got <= 0) break;
        body.insert(body.end(), chunk, chunk + got);
    }
    return body;
}

void finish(WebKitURISchemeRequest* request, HttpReply reply) {
    auto* bytes = g_bytes_new(reply.body.data(), reply.body.size());
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(reply.body.size())));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(reply.status),
                                          nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : reply.headers) {
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
            webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

GdkPixbuf* pixbuf_of(const RgbaImage& image) {
    if (image.width == 0 || image.height == 0 ||
        image.rgba.size() != std::size_t{image.width} * image.height * 4)
        return nullptr;
    auto* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(
        bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
        static_cast<int>(image.height), static_cast<int>(image.width * 4));
    g_bytes_unref(bytes);
    return pixbuf;
}

std::string_view termination_reason(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
        return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
        return "went past its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
        return "was ended on request";
    }
    return "ended";
}

platform::NativeWindowResult native_handle(GtkWidget* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(window);
    if (gdk_window == nullptr) return std::unexpected(platform::WindowHandleError::Unavailable);
    if (GDK_IS_X11_WINDOW(gdk_window))
        return platform::NativeWindowHandle{
            platform::WindowSystem::Xlib,
            static_cast<std::uintptr_t>(gdk_x11_window_get_xid(gdk_window))};
    return std::unexpected(platform::WindowHandleError::NotSupported);
}

// The record fields this backend does not act on, named when they differ from their defaults,
// so a record that asks for one of them is never ignored without a word.
void report_unapplied_fields(const WindowRecord& record) {
    const WindowRecord defaults;
    const std::pair<const char*, bool> fields[] = {
        {"min_width", record.min_width != defaults.min_width},
        {"min_height", record.min_height != defaults.min_height},
        {"max_width", record.max_width != defaults.max_width},
        {"max_height", record.max_height != defaults.max_height},
        {"maximizable", record.maximizable != defaults.maximizable},
        {"minimizable", record.minimizable != defaults.minimizable},
        {"closable", record.closable != defaults.closable},
        {"focus", record.focus != defaults.focus},
        {"maximized", record.maximized != defaults.maximized},
        {"visible_on_all_workspaces",
         record.visible_on_all_workspaces != defaults.visible_on_all_workspaces},
        {"content_protected", record.content_protected != defaults.content_protected},
        {"shadow", record.shadow != defaults.shadow},
        {"incognito", record.incognito != defaults.incognito},
        {"zoom_hotkeys_enabled", record.zoom_hotkeys_enabled != defaults.zoom_hotkeys_enabled},
        {"use_https_scheme", record.use_https_scheme != defaults.use_https_scheme},
        {"scroll_bar_style", record.scroll_bar_style != defaults.scroll_bar_style},
        {"window_classname", record.window_classname != defaults.window_classname},
        {"theme", record.theme != defaults.theme},
        {"parent", record.parent != defaults.parent},
        {"proxy_url", record.proxy_url != defaults.proxy_url},
        {"background_color", record.background_color != defaults.background_color},
        {"data_directory", record.data_directory != defaults.data_directory},
    };
    for (const auto& [name, differs] : fields) {
        if (differs)
            platform::debug_line("window '" + record.label + "': `" + name +
                                 "` is set but the GTK backend does not act on it");
    }
}

std::string window_named(const std::string& label) {
    return std::string(platform::LOG_PREFIX) + "The window '" + label + "' ";
}

// A notice of window `label` whose repeats read "1 more drop on window 'hud' was refused".
platform::RepeatedNotice counted(const std::string& label, std::string_view one,
                                 std::string_view many, std::string_view what) {
    const std::string window = " window '" + label + "' ";
    return {platform::LogStream::Stdout, platform::LOG_PREFIX,
            "more " + std::string(one) + window + "was " + std::string(what),
            "more " + std::string(many) + window + "were " + std::string(what)};
}

std::string_view dialog_kind(WebKitScriptDialogType type) {
    switch (type) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        return "an alert";
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        return "a confirm dialog";
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
        return "a prompt";
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        return "a leave-page dialog";
    }
    return "a script dialog";
}

GtkWidget* scrolled_window_in(GtkWidget* widget) {
    if (GTK_IS_SCROLLED_WINDOW(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* it = children; it != nullptr && found == nullptr; it = it->next)
        found = scrolled_window_in(GTK_WIDGET(it->data));
    g_list_free(children);
    return found;
}

// The engine gives a script dialog's message most of the view's height and counts neither the
// title nor the buttons, so a long message pushed the buttons out of a short window, where only
// Enter or Escape could close it. The message area, which scrolls, gets what the rest leaves.
void fit_script_dialogs(GtkWidget* view) {
    int room = gtk_widget_get_allocated_height(view);
    gtk_container_forall(
        GTK_CONTAINER(view),
        [](GtkWidget* child, gpointer data) {
            // The dialog lays its content out at its natural size, centred in the view.
            GtkWidget* content = GTK_IS_BIN(child) ? gtk_bin_get_child(GTK_BIN(child)) : nullptr;
            GtkWidget* message = content != nullptr ? scrolled_window_in(content) : nullptr;
            if (message == nullptr) return;
            GtkRequisition natural;
            gtk_widget_get_preferred_size(content, nullptr, &natural);
            const int over = natural.height - *static_cast<const int*>(data);
            if (over <= 0) return;
            int width = -1, height = -1;
            gtk_widget_get_size_request(message, &width, &height);
            gtk_widget_set_size_request(message, width, std::max(0, height - over));
        },
        &room);
}

}  // namespace

GtkBackend::Refusals::Refusals(const std::string& label)
    : navigation(counted(label, "navigation of", "navigations of", "refused")),
      drop(counted(label, "drop on", "drops on", "refused")),
      download(counted(label, "download of", "downloads of", "refused")),
      file_chooser(counted(label, "file chooser of", "file choosers of", "refused")),
      fullscreen(counted(label, "fullscreen request of", "fullscreen requests of", "refused")),
      dialog(counted(label, "script dialog of", "script dialogs of", "answered unseen")) {}

std::expected<std::unique_ptr<GtkBackend>, Error> GtkBackend::create() {
    // The idle-time source and click-through speak X11; elsewhere GTK runs through XWayland.
    gdk_set_allowed_backends("x11");
    // WebKit rasterises on the GPU by default, and where the GL driver is a software one the
    // web process keeps the rasteriser's caches and burns the CPU on every animation frame.
    // A 380 by 220 page rasterises cheaply on the CPU and still composites with transparency.
    // Read once by each web process at its start, so it is set before any exists; a value
    // the user sets wins.
    g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
    // WebKit's own watch on system memory wakes this process every few seconds and passes each
    // reading on to the web process, which doubles what a hidden HUD spends all day. Its web and
    // network processes still check their own use and release memory past their limits.
    g_setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", FALSE);
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = std::getenv("DISPLAY");
        return std::unexpected(Error(std::string("failed to initialise GTK: cannot open display ") +
                                     (display != nullptr && *display ? display : "(none set)")));
    }
    return std::unique_ptr<GtkBackend>(new GtkBackend());
}

GtkBackend::~GtkBackend() {
    if (download_handler_ != 0)
        g_signal_handler_disconnect(webkit_web_context_get_default(), download_handler_);
    if (answers_engine_ != nullptr) g_object_unref(answers_engine_);
}

bool GtkBackend::is_loop_thread() const {
    return running_.load() && loop_thread_ == std::this_thread::get_id();
}

bool GtkBackend::post(std::function<void()> task) {
    if (!accepting_.load()) return false;
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                    delete_task);
    return true;
}

int GtkBackend::run(BackendHost& host, std::function<void()> ready) {
    host_ = &host;
    loop_thread_ = std::this_thread::get_id();

    WebKitWebContext* context = webkit_web_context_get_default();
    if (!schemes_registered_) {
        webkit_web_context_register_uri_scheme(
            context, std::string(APP_SCHEME).c_str(),
            [](WebKitURISchemeRequest* request, gpointer self) {
                static_cast<GtkBackend*>(self)->serve_app_request(request);
            },
            this, nullptr);
        webkit_web_context_register_uri_scheme(
            context, std::string(IPC_SCHEME).c_str(),
            [](WebKitURISchemeRequest* request, gpointer self) {
                static_cast<GtkBackend*>(self)->serve_ipc_request(request);
            },
            this, nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(
            security, std::string(IPC_SCHEME).c_str());
        download_handler_ = g_signal_connect(
            context, "download-started",
            G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer self) {
                static_cast<GtkBackend*>(self)->download_started(download);
            }),
            this);
        schemes_registered_ = true;
    }

    running_ = true;
    post(std::move(ready));
    gtk_main();
    running_ = false;
    accepting_ = false;
    return exit_code_.load();
}

void GtkBackend::exit(int code) {
    exit_code_ = code;
    // Quitting is a loop operation; posting keeps it on the loop thread whoever asks.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer) -> gboolean {
            if (gtk_main_level() > 0) gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        nullptr, nullptr);
}

std::expected<void, Error> GtkBackend::create_window(const WindowRecord& record,
                                                     const std::vector<RgbaImage>& icons) {
    report_unapplied_fields(record);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (window == nullptr) return std::unexpected(Error("failed to create the window"));
    GtkWindow* gtk_window = GTK_WINDOW(window);
    gtk_window_set_title(gtk_window, record.title.c_str());
    const int width = static_cast<int>(record.width);
    const int height = static_cast<int>(record.height);
    gtk_window_set_default_size(gtk_window, width, height);
    // GTK pins a window it is told is not resizable to its child's natural size, and a webview's
    // is the page's full length: the next relayout, which a script dialog brings, stretched the
    // window down the screen for good. Such a window is held to the size it was given by its size
    // hints alone, which is all the window manager ever sees of the setting.
    if (!record.resizable) {
        GdkGeometry fixed{};
        fixed.min_width = fixed.max_width = width;
        fixed.min_height = fixed.max_height = height;
        gtk_window_set_geometry_hints(gtk_window, nullptr, &fixed,
                                      GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    }
    gtk_window_set_decorated(gtk_window, record.decorations);
    gtk_window_set_keep_above(gtk_window, record.always_on_top);
    gtk_window_set_keep_below(gtk_window, record.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(gtk_window, record.skip_taskbar);
    gtk_window_set_skip_pager_hint(gtk_window, record.skip_taskbar);
    gtk_window_set_accept_focus(gtk_window, record.focusable);
    if (record.center) gtk_window_set_position(gtk_window, GTK_WIN_POS_CENTER);
    if (record.x && record.y)
        gtk_window_move(gtk_window, static_cast<int>(*record.x), static_cast<int>(*record.y));
    // Every size, so the window system can pick the one it draws best.
    GList* pixbufs = nullptr;
    for (const RgbaImage& icon : icons)
        if (GdkPixbuf* pixbuf = pixbuf_of(icon)) pixbufs = g_list_append(pixbufs, pixbuf);
    if (pixbufs != nullptr) {
        gtk_window_set_icon_list(gtk_window, pixbufs);
        g_list_free_full(pixbufs, g_object_unref);
    }
    if (record.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(window);
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen))
            gtk_widget_set_visual(window, visual);
        gtk_widget_set_app_paintable(window, TRUE);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    const std::string script = host_->page_script();
    const std::string app_pages = std::string(APP_ORIGIN) + "/*";
    const char* allow_list[] = {app_pages.c_str(), nullptr};
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
    const std::string answers_handler(ANSWERS_HANDLER);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content, answers_handler.c_str(), nullptr);
    g_object_set_data_full(G_OBJECT(content), LABEL_KEY, g_strdup(record.label.c_str()), g_free);
    g_signal_connect(content, ("script-message-with-reply-received::" + answers_handler).c_str(),
                     G_CALLBACK(+[](WebKitUserContentManager* source, JSCValue* token,
                                    WebKitScriptMessageReply* reply, gpointer self) -> gboolean {
                         static_cast<GtkBackend*>(self)->answers_asked(label_of(source), token,
                                                                       reply);
                         return TRUE;
                     }),
                     this);

    GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
    g_object_unref(content);
    auto* webview = WEBKIT_WEB_VIEW(view);
    g_object_set_data_full(G_OBJECT(webview), LABEL_KEY, g_strdup(record.label.c_str()), g_free);
    WebKitSettings* settings = webkit_web_view_get_settings(webview);
    webkit_settings_set_enable_javascript(settings, !record.javascript_disabled);
    webkit_settings_set_enable_developer_extras(settings, record.devtools.value_or(false));
    if (record.user_agent) webkit_settings_set_user_agent(settings, record.user_agent->c_str());
    if (record.transparent) {
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(webview, &clear);
    }
    gtk_widget_set_size_request(view, width, height);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show(view);

    g_signal_connect(view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView* source, WebKitLoadEvent event, gpointer self) {
                         static_cast<GtkBackend*>(self)->load_changed(label_of(source), event);
                     }),
                     this);
    g_signal_connect(view, "resource-load-started",
                     G_CALLBACK(+[](WebKitWebView* source, WebKitWebResource* resource,
                                    WebKitURIRequest* request, gpointer self) {
                         if (resource == webkit_web_view_get_main_resource(source))
                             static_cast<GtkBackend*>(self)->top_frame_load_started(
                                 label_of(source), webkit_uri_request_get_uri(request));
                     }),
                     this);
    g_signal_connect(view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView* source, WebKitWebProcessTerminationReason reason,
                                    gpointer self) {
                         static_cast<GtkBackend*>(self)->web_process_ended(
                             label_of(source), termination_reason(reason));
                     }),
                     this);
    g_signal_connect(
        view, "print",
        G_CALLBACK(+[](WebKitWebView* source, WebKitPrintOperation*, gpointer self) -> gboolean {
            static_cast<GtkBackend*>(self)->print_requested(label_of(source));
            return TRUE;
        }),
        this);

    g_signal_connect(view, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView* source, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer self) -> gboolean {
                         return static_cast<GtkBackend*>(self)->decide_policy(label_of(source),
                                                                              decision, type);
                     }),
                     this);
    g_signal_connect(view, "load-failed",
                     G_CALLBACK(+[](WebKitWebView* source, WebKitLoadEvent, const char* uri,
                                    GError* error, gpointer self) -> gboolean {
                         static_cast<GtkBackend*>(self)->load_failed(label_of(source), uri, error);
                         return TRUE;
                     }),
                     this);
    g_signal_connect(view, "run-file-chooser",
                     G_CALLBACK(+[](WebKitWebView* source, WebKitFileChooserRequest* request,
                                    gpointer self) -> gboolean {
                         webkit_file_chooser_request_cancel(request);
                         static_cast<GtkBackend*>(self)->refuse(
                             label_of(source), &Refusals::file_chooser, "refused a file chooser");
                         return TRUE;
                     }),
                     this);
    g_signal_connect(view, "enter-fullscreen",
                     G_CALLBACK(+[](WebKitWebView* source, gpointer self) -> gboolean {
                         static_cast<GtkBackend*>(self)->fullscreen_refused(label_of(source));
                         return TRUE;
                     }),
                     this);
    g_signal_connect(
        view, "script-dialog",
        G_CALLBACK(
            +[](WebKitWebView* source, WebKitScriptDialog* dialog, gpointer self) -> gboolean {
                return static_cast<GtkBackend*>(self)->script_dialog(label_of(source), dialog);
            }),
        this);
    if (record.drag_drop_enabled) {
        // The host takes every drop: the page listens for none, and the engine's own handling
        // would open a dropped file in place of the page. Accepting the drag lets the drop
        // happen, so that it can be refused where it lands and said in the log.
        g_signal_connect(
            view, "drag-motion",
            G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, int, int, guint time) -> gboolean {
                gdk_drag_status(context, GDK_ACTION_COPY, time);
                return TRUE;
            }),
            nullptr);
        g_signal_connect(view, "drag-leave",
                         G_CALLBACK(+[](GtkWidget* widget, GdkDragContext*, guint) {
                             g_signal_stop_emission_by_name(widget, "drag-leave");
                         }),
                         nullptr);
        g_signal_connect(view, "drag-drop",
                         G_CALLBACK(+[](GtkWidget* widget, GdkDragContext* context, int, int,
                                        guint time, gpointer self) -> gboolean {
                             gtk_drag_finish(context, FALSE, FALSE, time);
                             static_cast<GtkBackend*>(self)->refuse(
                                 label_of(widget), &Refusals::drop, "refused a drop");
                             return TRUE;
                         }),
                         this);
    }
    if (record.fullscreen) gtk_window_fullscreen(gtk_window);

    g_object_set_data_full(G_OBJECT(window), LABEL_KEY, g_strdup(record.label.c_str()), g_free);
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer self) {
                         static_cast<GtkBackend*>(self)->forget_window(label_of(widget));
                     }),
                     this);

    // Realised but not mapped: the native window exists, so its handle can be asked for,
    // while the window stays hidden until something shows it.
    gtk_widget_realize(window);
    const std::string url = std::string(APP_ORIGIN) + "/" + record.url;
    windows_[record.label] = Window{.window = window,
                                    .webview = webview,
                                    .home = url,
                                    .always_on_top = record.always_on_top,
                                    .refusals = std::make_unique<Refusals>(record.label)};
    webkit_web_view_load_uri(webview, url.c_str());
    if (record.visible) apply(record.label, message::Show{});
    return {};
}

GtkBackend::Window* GtkBackend::find(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : &it->second;
}

void GtkBackend::apply(const std::string& window_label, WindowMessage message) {
    Window* window = find(window_label);
    if (auto* ask = std::get_if<message::RawWindowHandle>(&message)) {
        ask->reply(window ? native_handle(window->window)
                          : platform::NativeWindowResult(
                                std::unexpected(platform::WindowHandleError::Unavailable)));
        return;
    }
    if (window == nullptr) return;
    GtkWindow* gtk_window = GTK_WINDOW(window->window);
    std::visit(
        [&](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, message::Show>) {
                if (window->visible) return;
                // Shown above the others without taking the keyboard from the user's app.
                gtk_window_set_focus_on_map(gtk_window, FALSE);
                gtk_widget_show(window->window);
                window->visible = true;
            } else if constexpr (std::is_same_v<M, message::Hide>) {
                if (!window->visible) return;
                gtk_widget_hide(window->window);
                window->visible = false;
            } else if constexpr (std::is_same_v<M, message::SetAlwaysOnTop>) {
                if (window->always_on_top == m.value) return;
                gtk_window_set_keep_above(gtk_window, m.value);
                window->always_on_top = m.value;
            } else if constexpr (std::is_same_v<M, message::SetIgnoreCursorEvents>) {
                if (window->ignore_cursor_events == m.value) return;
                if (m.value) {
                    // An empty input shape lets every pointer event fall through.
                    cairo_region_t* nothing = cairo_region_create();
                    gtk_widget_input_shape_combine_region(window->window, nothing);
                    cairo_region_destroy(nothing);
                } else {
                    gtk_widget_input_shape_combine_region(window->window, nullptr);
                }
                window->ignore_cursor_events = m.value;
            }
        },
        message);
}

void GtkBackend::deliver_answer(const std::string& webview_label, std::uint64_t page,
                                CallbackIds ids, bool ok, const std::string& json_text) {
    Window* window = find(webview_label);
    // The page that made the call is gone: its callbacks went with it, and a `window._<id>` in
    // the page now loaded is not the caller's.
    if (window == nullptr || window->page != page) return;
    const std::uint32_t id = ok ? ids.callback : ids.error;
    // JSON text is a JavaScript value, so the answer goes into the list as it is.
    if (!window->queued_answers.empty()) window->queued_answers += ',';
    window->queued_answers += "[" + std::to_string(id) + "," + json_text + "]";
    if (!window->waiting.empty()) hand_over_answers(*window);
}

void GtkBackend::answers_asked(const std::string& label, JSCValue* token,
                               WebKitScriptMessageReply* reply) {
    Window* window = find(label);
    char* text = jsc_value_is_string(token) ? jsc_value_to_string(token) : nullptr;
    const std::string asked_by = text != nullptr ? text : "";
    g_free(text);
    if (window == nullptr || asked_by.empty() ||
        (window->answers_token && *window->answers_token != asked_by)) {
        webkit_script_message_reply_return_error_message(reply, "not this page's answers");
        return;
    }
    window->answers_token = asked_by;
    window->waiting.push_back(webkit_script_message_reply_ref(reply));
    if (!window->queued_answers.empty()) hand_over_answers(*window);
}

void GtkBackend::reply_with(WebKitScriptMessageReply* reply, const std::string& list) {
    if (answers_engine_ == nullptr) answers_engine_ = jsc_context_new();
    JSCValue* value = jsc_value_new_string(answers_engine_, list.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
}

// All answers so far go to the oldest request; any other stays held for the next ones.
void GtkBackend::hand_over_answers(Window& window) {
    WebKitScriptMessageReply* first = window.waiting.front();
    window.waiting.pop_front();
    reply_with(first, "[" + std::exchange(window.queued_answers, {}) + "]");
}

// Requests still held are answered with nothing: a page that is still there asks again.
void GtkBackend::release_waiting(Window& window) {
    for (WebKitScriptMessageReply* waiting : std::exchange(window.waiting, {}))
        reply_with(waiting, "[]");
}

void GtkBackend::run_script(const std::string& webview_label, const std::string& function_body,
                            std::function<void(ScriptResult)> done) {
    Window* window = find(webview_label);
    if (window == nullptr) {
        done(std::unexpected(std::string("no webview labelled ") + webview_label));
        return;
    }
    const std::string body =
        "const result = await (async () => {\n" + function_body +
        "\n})();\nreturn JSON.stringify(result === undefined ? null : result);";
    auto* callback = new std::function<void(ScriptResult)>(std::move(done));
    webkit_web_view_call_async_javascript_function(
        window->webview, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr,
        nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(ScriptResult)>> done(
                static_cast<std::function<void(ScriptResult)>*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, &error);
            if (value == nullptr) {
                std::string text = error ? error->message : "the script failed";
                if (error) g_error_free(error);
                (*done)(std::unexpected(text));
                return;
            }
            char* text = jsc_value_to_string(value);
            std::string json = text ? text : "null";
            g_free(text);
            g_object_unref(value);
            (*done)(json);
        },
        callback);
}

void GtkBackend::serve_app_request(WebKitURISchemeRequest* request) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    finish(request, host_->serve_application_path(method ? method : "GET",
                                                  webkit_uri_scheme_request_get_uri(request)));
}

void GtkBackend::serve_ipc_request(WebKitURISchemeRequest* request) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    const std::string label = label_of(webkit_uri_scheme_request_get_web_view(request));
    const Window* window = find(label);
    IpcRequest call{method ? method : "GET",
                    webkit_uri_scheme_request_get_uri(request),
                    label,
                    request_headers(request),
                    [request] { return request_body(request); },
                    window != nullptr ? window->page : 0};
    finish(request, host_->handle_ipc_request(std::move(call)));
}

void GtkBackend::page_committed(Window& window) {
    ++window.page;
    window.queued_answers.clear();
    window.answers_token.reset();
    release_waiting(window);
}

// The engine names the address of the top frame's main resource as its load starts, before it
// asks what to do with the answer. A departure is stopped there: followed further, a redirect
// may commit an empty document in place of the page or end the web process, and an answer that
// never comes holds every call for as long as it is awaited. The stop and the engine race, and
// one that commits all the same took the page away: the window's own page is loaded again.
void GtkBackend::top_frame_load_started(const std::string& label, const char* uri) {
    Window* window = find(label);
    if (window == nullptr || (uri != nullptr && is_application_address(uri))) return;
    webkit_web_view_stop_loading(window->webview);
    refuse_departure(label, uri);
}

void GtkBackend::load_changed(const std::string& label, int event) {
    Window* window = find(label);
    if (window == nullptr) return;
    if (event == WEBKIT_LOAD_FINISHED) window->departure_refused = false;
    if (event != WEBKIT_LOAD_COMMITTED) return;
    page_committed(*window);
    const char* uri = webkit_web_view_get_uri(window->webview);
    if (uri != nullptr && is_application_address(uri)) return;
    webkit_web_view_load_uri(window->webview, window->home.c_str());
    refuse_departure(label, uri);
}

// A departure is said once, at the first stage that refuses it.
void GtkBackend::refuse_departure(const std::string& label, const char* uri) {
    Window* window = find(label);
    if (window == nullptr || std::exchange(window->departure_refused, true)) return;
    refuse(label, &Refusals::navigation,
           "refused to navigate to " + loggable_origin(uri != nullptr ? uri : ""));
}

// The page the window had, or its first one when the top frame was elsewhere.
void GtkBackend::load_page_again(Window& window) {
    const char* uri = webkit_web_view_get_uri(window.webview);
    if (uri != nullptr && is_application_address(uri))
        webkit_web_view_reload(window.webview);
    else
        webkit_web_view_load_uri(window.webview, window.home.c_str());
}

// Without its web process the view keeps its last frame and answers nothing; loading the page
// again starts a new one.
void GtkBackend::web_process_ended(const std::string& label, std::string_view reason) {
    Window* window = find(label);
    if (window == nullptr) return;
    const std::string what = "The web process of window '" + label + "' " + std::string(reason);
    const ReloadPolicy::Verdict verdict =
        window->reloads.web_process_died(ReloadPolicy::Clock::now());
    if (verdict.pause.count() == 0) {
        platform::log_line(what + "; reloading the page");
        load_page_again(*window);
        return;
    }
    const std::string why = verdict.first_pause
                                ? "it ended " + std::to_string(ReloadPolicy::DEATHS_TOLERATED + 1) +
                                      " times within " +
                                      std::to_string(ReloadPolicy::SPAN.count()) + " s"
                                : "it ended again soon after the last pause";
    platform::log_line(what + "; " + why + ", so the page is reloaded after a pause of " +
                       std::to_string(verdict.pause.count()) + " s");
    if (window->paused_reload != 0) g_source_remove(window->paused_reload);
    auto* reload = new std::function<void()>([this, label] {
        if (Window* paused = find(label)) {
            paused->paused_reload = 0;
            load_page_again(*paused);
        }
    });
    // Counted in milliseconds: a timeout in whole seconds may come up to a second early, and the
    // log has just promised the whole pause.
    const auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(verdict.pause);
    window->paused_reload = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(pause.count()), run_task, reload, delete_task);
}

// Handled, the request opens no print dialog: a modal one would hold the page, and every call
// with it, until someone closed it, which on a borderless window kept above the others may never
// happen.
void GtkBackend::print_requested(const std::string& label) {
    Window* window = find(label);
    if (window == nullptr || window->print_refused) return;
    window->print_refused = true;
    platform::log_line("The window '" + label + "' refused a print request");
}

// Only the top frame is held to the application's origin: frames inside the page may show what
// the page puts there. The engine tells which frame a navigation is for only once its load has
// started, so most departures are stopped then; the answer's decision and the commit catch one
// that got past that. An `about:` page has no load to stop and would replace the page at once:
// it is refused as it is asked for, in a frame too, where it would show nothing anyway.
bool GtkBackend::decide_policy(const std::string& label, WebKitPolicyDecision* decision, int type) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (uri == nullptr || g_ascii_strncasecmp(uri, "about:", 6) != 0) return false;
        webkit_policy_decision_ignore(decision);
        refuse(label, &Refusals::navigation, "refused to navigate to " + loggable_origin(uri));
        return true;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return false;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return false;
    const char* uri =
        webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (uri != nullptr && is_application_address(uri)) return false;
    webkit_policy_decision_ignore(decision);
    refuse_departure(label, uri);
    return true;
}

// Handled here, a failed load leaves the page in place: the engine's own handling would put its
// error page there, without the page script, until the next launch. A load that the policy
// ignored had its refusal said then, and one that a later load replaced was refused by nobody.
void GtkBackend::load_failed(const std::string& label, const char* uri, const GError* error) {
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        return;
    refuse_departure(label, uri);
}

void GtkBackend::refuse(const std::string& label, platform::RepeatedNotice Refusals::*notice,
                        const std::string& what) {
    if (Window* window = find(label))
        (window->refusals.get()->*notice).say(window_named(label) + what);
}

// Cancelled before the engine asks where to save it, so nothing is written.
void GtkBackend::download_started(WebKitDownload* download) {
    webkit_download_cancel(download);
    WebKitWebView* view = webkit_download_get_web_view(download);
    refuse(view != nullptr ? label_of(view) : "", &Refusals::download, "refused a download");
}

// Handled, the request leaves the window as it is, but the engine still lays the page out as
// fullscreen; it is sent back out of that state from a script world of the host's own, which
// page code cannot reach.
void GtkBackend::fullscreen_refused(const std::string& label) {
    refuse(label, &Refusals::fullscreen, "refused to go fullscreen");
    post([this, label] {
        constexpr std::string_view LEAVE = "document.exitFullscreen().catch(() => {});";
        if (Window* refused = find(label))
            webkit_web_view_evaluate_javascript(refused->webview, LEAVE.data(),
                                                static_cast<gssize>(LEAVE.size()), "quorvant-host",
                                                nullptr, nullptr, nullptr, nullptr);
    });
}

// A dialog that nobody can see or click would hold the page, and every call with it, for good:
// it gets the answer that closing it gives, and its text goes to the log instead.
bool GtkBackend::script_dialog(const std::string& label, WebKitScriptDialog* dialog) {
    Window* window = find(label);
    if (window == nullptr) return false;
    if (window->visible && !window->ignore_cursor_events) {
        // The engine adds its dialog to the view once this returns; fitted before it is drawn.
        post([this, label] {
            if (Window* shown = find(label)) fit_script_dialogs(GTK_WIDGET(shown->webview));
        });
        return false;
    }
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    switch (type) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
        break;
    }
    const char* message = webkit_script_dialog_get_message(dialog);
    window->refusals->dialog.say(window_named(label) + "answered " +
                                 std::string(dialog_kind(type)) +
                                 " at once, as nobody can see or click it: " +
                                 platform::loggable_quoted(message != nullptr ? message : ""));
    return true;
}

void GtkBackend::forget_window(const std::string& label) {
    if (Window* window = find(label)) {
        release_waiting(*window);
        if (window->paused_reload != 0) g_source_remove(window->paused_reload);
    }
    windows_.erase(label);
    if (host_) host_->window_destroyed(label);
}

}  // namespace quorvant::framework::gtk
