// The GTK backend leaves nothing of its own on the process-wide web context: what the process
// does with the engine after the backend is gone is no longer the backend's to refuse.

#include "framework/gtk/gtk_backend.hpp"
#include "support/loopback_http_server.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quorvant::framework::gtk {
namespace {

// A host without windows: the backend only runs its loop.
class NoWindows final : public BackendHost {
public:
    HttpReply serve_application_path(const std::string&, const std::string&) override {
        return {404, {}, {}};
    }
    HttpReply handle_ipc_request(IpcRequest) override { return {404, {}, {}}; }
    std::string page_script() const override { return ""; }
    void window_destroyed(const std::string&) override {}
};

// A download of the process's own: where it is saved, the loop that waits for it to finish, and
// what the engine said should it fail.
struct Download {
    std::string destination;
    GMainLoop* loop;
    std::string failure;
};

TEST(GtkBackend, ADownloadStartedOnceTheBackendIsGoneIsSaved) {
    {
        auto backend = GtkBackend::create();
        ASSERT_TRUE(backend.has_value()) << backend.error().display();
        NoWindows host;
        GtkBackend& running = **backend;
        ASSERT_EQ(running.run(host, [&running] { running.exit(0); }), 0);
    }

    test_support::LoopbackHttpServer server;
    constexpr const char* CONTENT = "saved by the engine";
    server.set_reply({200, CONTENT, "application/octet-stream", {}, {}});
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("quorvant-backend-download-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path saved = folder / "saved.bin";

    gchar* destination = g_filename_to_uri(saved.c_str(), nullptr, nullptr);
    Download download{destination, g_main_loop_new(nullptr, FALSE), ""};
    g_free(destination);
    WebKitWebContext* context = webkit_web_context_get_default();
    const gulong started = g_signal_connect(
        context, "download-started",
        G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* started, gpointer data) {
            auto* download = static_cast<Download*>(data);
            webkit_download_set_destination(started, download->destination.c_str());
            g_signal_connect(started, "failed",
                             G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer data) {
                                 static_cast<Download*>(data)->failure = error->message;
                             }),
                             data);
            g_signal_connect(started, "finished", G_CALLBACK(+[](WebKitDownload*, gpointer data) {
                                 g_main_loop_quit(static_cast<Download*>(data)->loop);
                             }),
                             data);
        }),
        &download);
    GtkWidget* view = g_object_ref_sink(webkit_web_view_new());
    WebKitDownload* fetching = webkit_web_view_download_uri(
        WEBKIT_WEB_VIEW(view), (server.base_url() + "/saved.bin").c_str());
    // Ends the wait should the download never finish.
    GSource* limit = g_timeout_source_new_seconds(60);
    g_source_set_callback(
        limit,
        [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        download.loop, nullptr);
    g_source_attach(limit, nullptr);
    g_main_loop_run(download.loop);
    g_source_destroy(limit);
    g_source_unref(limit);

    EXPECT_EQ(download.failure, "");
    std::ostringstream content;
    content << std::ifstream(saved).rdbuf();
    EXPECT_EQ(content.str(), CONTENT);

    g_signal_handler_disconnect(context, started);
    g_object_unref(fetching);
    g_object_unref(view);
    g_main_loop_unref(download.loop);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quorvant::framework::gtk
