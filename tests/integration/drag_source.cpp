// A drag source in a process of its own, as a file manager offers a file: one small window at
// the given place that offers text/uri-list of the given file over the X drag-and-drop protocol.
// It creates `ready` once its window is mapped and `accepted` once a target has said it would
// take the drop, and ends when its drag ends, or after a minute without one.
//
//   drag_source FILE_URI X Y READY ACCEPTED

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string file_uri;
std::string ready_path;
std::string accepted_path;

void touch(const std::string& path) {
    if (std::FILE* file = std::fopen(path.c_str(), "w")) std::fclose(file);
}

void give_data(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint) {
    gchar* uris[] = {file_uri.data(), nullptr};
    gtk_selection_data_set_uris(data, uris);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: drag_source FILE_URI X Y READY ACCEPTED\n");
        return 2;
    }
    file_uri = argv[1];
    ready_path = argv[4];
    accepted_path = argv[5];

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 100, 100);
    gtk_window_move(GTK_WINDOW(window), std::atoi(argv[2]), std::atoi(argv[3]));
    GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(window, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);

    g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*) -> gboolean {
                         touch(ready_path);
                         return FALSE;
                     }),
                     nullptr);
    g_signal_connect(window, "drag-begin", G_CALLBACK(+[](GtkWidget*, GdkDragContext* context) {
                         g_signal_connect(context, "action-changed",
                                          G_CALLBACK(+[](GdkDragContext*, GdkDragAction action) {
                                              if (action != 0) touch(accepted_path);
                                          }),
                                          nullptr);
                     }),
                     nullptr);
    g_signal_connect(window, "drag-data-get", G_CALLBACK(give_data), nullptr);
    g_signal_connect(window, "drag-end",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*) { gtk_main_quit(); }), nullptr);
    g_timeout_add_seconds(
        150,
        [](gpointer) -> gboolean {
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        nullptr);

    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
