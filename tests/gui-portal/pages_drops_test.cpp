// Files dragged from another program onto the content view's page: a small
// window of the test's own offers a temporary file as a file manager does
// (text/uri-list over XDND), and the pointer, moved through XTest, carries
// it onto each target of one page. The page reports what it got by asking
// the server for /beacon/<name>?<value>.
#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "portal_fixture.h"
#include "windows/main_window.h"

namespace portal_test {
namespace {

using namespace std::chrono_literals;
using namespace windows::main_controls;

// A GTK window on a thread of its own (the only one using GTK here) whose
// whole area is a drag source of one file.
class FileDragSource {
public:
    explicit FileDragSource(const std::filesystem::path& file) {
        gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
        uri_ = uri ? uri : "";
        g_free(uri);
        std::promise<Geometry> shown;
        auto placed = shown.get_future();
        thread_ = std::thread([this, &shown] { run(shown); });
        if (placed.wait_for(20s) == std::future_status::ready) geometry_ = placed.get();
    }
    ~FileDragSource() {
        if (loop_) g_main_context_invoke(context_, quit, loop_);
        thread_.join();
    }
    FileDragSource(const FileDragSource&) = delete;
    FileDragSource& operator=(const FileDragSource&) = delete;

    std::pair<int, int> centre() const { return {geometry_.x + geometry_.width / 2, geometry_.y + geometry_.height / 2}; }
    bool shown() const { return geometry_.width > 0; }
private:
    static gboolean quit(gpointer loop) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
    }
    static void onDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer self) {
        const std::string& uri = static_cast<FileDragSource*>(self)->uri_;
        gchar* uris[] = {const_cast<gchar*>(uri.c_str()), nullptr};
        gtk_selection_data_set_uris(data, uris);
    }
    static gboolean onMapped(GtkWidget* window, GdkEvent*, gpointer promise) {
        Geometry g;
        gdk_window_get_origin(gtk_widget_get_window(window), &g.x, &g.y);
        g.width = gtk_widget_get_allocated_width(window);
        g.height = gtk_widget_get_allocated_height(window);
        static_cast<std::promise<Geometry>*>(promise)->set_value(g);
        return FALSE;
    }

    void run(std::promise<Geometry>& shown) {
        // GDK's events come through the global default context.
        context_ = g_main_context_default();
        if (!gtk_init_check(nullptr, nullptr)) {
            shown.set_value({});
            return;
        }
        loop_ = g_main_loop_new(context_, FALSE);
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(window), "drag source");
        gtk_window_set_default_size(GTK_WINDOW(window), 110, 110);
        gtk_window_move(GTK_WINDOW(window), 8, 320);
        GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
        gtk_drag_source_set(window, GDK_BUTTON1_MASK, targets, 1,
                            static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
        g_signal_connect(window, "drag-data-get", G_CALLBACK(onDataGet), this);
        g_signal_connect(window, "map-event", G_CALLBACK(onMapped), &shown);
        gtk_widget_show_all(window);
        g_main_loop_run(loop_);
        gtk_widget_destroy(window);
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_loop_unref(loop_);
    }

    std::string uri_;
    std::thread thread_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    Geometry geometry_;
};

class Drops : public ShownPortalTest {
protected:
    void SetUp() override {
        ShownPortalTest::SetUp();
        for (int i = 0; proof.size() < 100000; ++i) proof += "拖放 line " + std::to_string(i) + "\n";
        std::ofstream(file, std::ios::binary) << proof;
        source = std::make_unique<FileDragSource>(file);
        ASSERT_TRUE(source->shown()) << "the drag source did not show";
    }

    // A point of the content view, as fractions of its width and height.
    std::pair<int, int> inView(double fx, double fy) const {
        const kit::Rect r = mainControl(kContentView);
        return {w.x + r.left + static_cast<int>(r.width * fx), w.y + r.top + static_cast<int>(r.height * fy)};
    }
    // Carries the file from the source to the point and lets go there.
    void dropAt(std::pair<int, int> target) {
        const auto [x, y] = source->centre();
        desktop::press(x, y);
        for (int step = 1; step <= 12; ++step) {
            const int sx = x + (target.first - x) * step / 12, sy = y + (target.second - y) * step / 12;
            moveTo(sx, sy);
        }
        moveTo(target.first + 2, target.second + 2);  // hovering, so the page sees its dragover
        std::this_thread::sleep_for(300ms);
        desktop::release(target.first, target.second);
        std::this_thread::sleep_for(700ms);
    }

    // The pointer moved with the button held as it is.
    static void moveTo(int x, int y) {
        const std::string command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::this_thread::sleep_for(120ms);
    }


    std::filesystem::path file = temp / "拖放 proof.txt";
    std::string proof;
    std::unique_ptr<FileDragSource> source;
};

// One page, five targets: a drop area that reads what it gets, a file field
// that sends its form, two text editors and the page's plain background.
const std::string kTargets =
    "<!doctype html><html><head><meta charset='utf-8'><style>"
    "body{margin:0;height:100vh} div,textarea,input{position:fixed;box-sizing:border-box;width:40%;height:40%}"
    "#area{left:5%;top:5%;background:#cdf} #field{left:55%;top:5%;background:#fdc}"
    "#text{left:5%;top:55%;width:28%} #rich{left:36%;top:55%;width:28%;background:#dfd}</style><script>"
    PAGE_BEACON_SCRIPT
    "addEventListener('pagehide', function(){ navigator.sendBeacon('/beacon/left'); });"
    "addEventListener('DOMContentLoaded', function(){"
    " var area = document.getElementById('area');"
    " area.addEventListener('dragenter', function(e){ e.preventDefault(); });"
    " area.addEventListener('dragover', function(e){ e.preventDefault(); beacon('over', e.dataTransfer.types); });"
    " area.addEventListener('drop', function(e){ e.preventDefault();"
    "  var files = e.dataTransfer.files; beacon('count', files.length); if (!files.length) return;"
    "  var f = files[0]; var reader = new FileReader();"
    "  reader.onload = function(){ beacon('dropped', f.name + '|' + f.size + '|' + reader.result.split('\\n')[0]); };"
    "  reader.onerror = function(){ beacon('dropped', 'unreadable ' + reader.error); };"
    "  reader.readAsText(f); fetch('/dropped', {method: 'POST', body: f}); });"
    " var field = document.getElementById('field');"
    " field.addEventListener('change', function(){"
    "  beacon('chosen', field.files.length ? field.files[0].name + '|' + field.files[0].size : 'none');"
    "  field.form.submit(); });"
    " document.addEventListener('input', function(e){"
    "  if (e.target.id != 'field') beacon('typed', e.target.value || e.target.textContent); });"
    " setInterval(function(){ beacon('alive', location.href); }, 500);"
    "});</script></head><body>"
    "<div id=area>drop here</div>"
    "<form method=post action='/upload' enctype='multipart/form-data'><input id=field type=file name=proof></form>"
    "<textarea id=text></textarea><div id=rich contenteditable>write here</div></body></html>";

TEST_F(Drops, AFileDroppedOnTheDropAreaReachesThePageWhole) {
    server.serve("/dropped", lanque::test::Reply{.body = "ok"});
    show(kTargets);
    dropAt(inView(0.25, 0.25));
    EXPECT_EQ(lastBeacon("count"), "1") << "the drop handler got no file";
    const auto dropped = beacons("dropped");
    ASSERT_FALSE(dropped.empty()) << "the page read nothing";
    EXPECT_EQ(dropped.back(), file.filename().string() + "|" + std::to_string(proof.size()) + "|" + proof.substr(0, proof.find('\n')));
    ASSERT_TRUE(waitServerSaw("/dropped")) << "the page could not send the file";
    EXPECT_TRUE(server.requestsFor("/dropped").back().body == proof) << "the file did not arrive whole";
    EXPECT_TRUE(server.requestsFor("/beacon/left").empty()) << "the view left the page";
}

TEST_F(Drops, AFileDroppedOnAFileFieldFillsItAndTheFormSendsItWhole) {
    server.serve("/upload", lanque::test::Reply{.body = "ok"});
    show(kTargets);
    dropAt(inView(0.75, 0.25));
    const auto chosen = beacons("chosen");
    ASSERT_FALSE(chosen.empty()) << "the file field was not filled";
    EXPECT_EQ(chosen.back(), file.filename().string() + "|" + std::to_string(proof.size()));
    ASSERT_TRUE(waitServerSaw("/upload")) << "the form was not sent";
    const auto upload = server.requestsFor("/upload").back();
    EXPECT_NE(upload.body.find(proof), std::string::npos) << "the file did not arrive whole";
}

// The engine's views all take drops alike; a page's own window is one.
TEST_F(Drops, AFileDroppedOnAPagesPopUpReachesItsPage) {
    server.serve("/dropped", lanque::test::Reply{.body = "ok"});
    server.serve("/pages/targets", lanque::test::Reply{.body = kTargets, .contentType = "text/html; charset=utf-8"});
    show("<!doctype html><body style='margin:0'><button style='width:100%;height:100vh' onclick=\"window.open("
         "'/pages/targets', 'targets', 'left=640,top=120,width=480,height=360')\">open</button></body>");
    const auto [x, y] = inView(0.5, 0.5);
    desktop::click(x, y);
    const auto popup = desktop::waitWindow(portal->pid(), "web-popup", 20s);
    ASSERT_TRUE(popup) << "the page's window did not open";
    ASSERT_TRUE(waitServerSaw("/pages/targets"));
    std::this_thread::sleep_for(1s);  // drawn and its scripts run
    dropAt({popup->x + popup->width / 4, popup->y + popup->height / 4});
    const auto dropped = beacons("dropped");
    ASSERT_FALSE(dropped.empty()) << "the pop-up's page got no file";
    EXPECT_EQ(dropped.back(), file.filename().string() + "|" + std::to_string(proof.size()) + "|" +
                                  proof.substr(0, proof.find('\n')));
}

// Elsewhere a dropped file does nothing: nothing typed, the page stays.
TEST_F(Drops, AFileDroppedElsewhereIsNeitherTypedNorOpened) {
    const struct {
        const char* target;
        double fx, fy;
    } cases[] = {
        {"text field", 0.2, 0.75},
        {"editable text", 0.5, 0.75},
        {"plain page", 0.85, 0.75},
    };
    show(kTargets);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const std::size_t aliveBefore = beacons("alive").size();
        dropAt(inView(c.fx, c.fy));
        // The page still runs, where it was, a while after the drop.
        const auto alive = beacons("alive", aliveBefore + 4);
        ASSERT_GE(alive.size(), aliveBefore + 4) << "the page stopped";
        EXPECT_EQ(alive.back(), page("publish"));
        EXPECT_TRUE(server.requestsFor("/beacon/left").empty()) << "the view left the page";
        EXPECT_TRUE(server.requestsFor("/beacon/typed").empty()) << "typed: " << lastBeacon("typed");
    }
}

}  // namespace
}  // namespace portal_test
