#include "atk_bridge.h"

#include "atk_tree.h"  // windows.h before GLib

#include <SDL.h>
#include <atk-bridge.h>
#include <atk/atk.h>
#include <gio/gio.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace toolkit {
namespace {

// ---- Which windows, and whether the bridge runs ---------------------------------------------

struct Exposed {
    CPaintManagerUI* manager;
    std::unique_ptr<AtkTree> tree;  // made once the bridge runs
};

// Never destroyed: a window still open when the process ends keeps its tree, whose manager
// may be gone by then.
std::map<HWND, Exposed>& Windows() {
    static auto* windows = new std::map<HWND, Exposed>;
    return *windows;
}

bool g_watching = false;  // the session bus is asked about org.a11y.Status
bool g_bridged = false;
GDBusConnection* g_bus = nullptr;

bool SessionBusNamed() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    // The systemd user bus, which GDBus finds by itself; anything else it would start
    // (dbus-launch) is not worth starting for this.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0;
}

// Off-screen windows (the tests' own) are nobody's to read.
bool ShownOnADisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

AtkObject* Root() { return AtkApplication(); }
const gchar* ToolkitName() { return "Sonvira DirectUI"; }
const gchar* ToolkitVersion() { return "1.0"; }

void StartBridge() {
    if (g_bridged) return;
    g_bridged = true;
    // ATK asks its AtkUtil where the tree starts; the bridge asks ATK.
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = Root;
    util->get_toolkit_name = ToolkitName;
    util->get_toolkit_version = ToolkitVersion;
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) return;
    for (auto& [window, exposed] : Windows())
        if (!exposed.tree) exposed.tree = std::make_unique<AtkTree>(window, exposed.manager);
}

// org.a11y.Status's properties: a reader or the desktop's setting asks for accessibility.
void OnStatus(GVariant* properties) {
    gboolean enabled = FALSE, reader = FALSE;
    g_variant_lookup(properties, "IsEnabled", "b", &enabled);
    g_variant_lookup(properties, "ScreenReaderEnabled", "b", &reader);
    if (enabled || reader) StartBridge();
}

void OnStatusReply(GObject* bus, GAsyncResult* result, gpointer) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    if (!reply) return;
    GVariant* properties = g_variant_get_child_value(reply, 0);
    OnStatus(properties);
    g_variant_unref(properties);
    g_variant_unref(reply);
}

void AskStatus(GDBusConnection* bus, const gchar*, const gchar*, gpointer) {
    // Not started for this: when no bus launcher runs, no reader does either.
    g_dbus_connection_call(bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                           "GetAll", g_variant_new("(s)", "org.a11y.Status"),
                           G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
                           OnStatusReply, nullptr);
}

void OnStatusChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                     GVariant* parameters, gpointer) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
    GVariant* changed = g_variant_get_child_value(parameters, 1);
    OnStatus(changed);
    g_variant_unref(changed);
}

void OnSessionBus(GObject*, GAsyncResult* result, gpointer) {
    g_bus = g_bus_get_finish(result, nullptr);
    if (!g_bus) {
        // No session bus after all: nothing will ask for readers, so GLib needn't be run.
        g_watching = false;
        return;
    }
    g_dbus_connection_signal_subscribe(g_bus, nullptr, "org.freedesktop.DBus.Properties",
                                       "PropertiesChanged", "/org/a11y/bus", "org.a11y.Status",
                                       G_DBUS_SIGNAL_FLAGS_NONE, OnStatusChanged, nullptr, nullptr);
    g_bus_watch_name_on_connection(g_bus, "org.a11y.Bus", G_BUS_NAME_WATCHER_FLAGS_NONE, AskStatus,
                                   nullptr, nullptr, nullptr);
}

void WatchStatus() {
    if (g_watching) return;
    const char* off = std::getenv("NO_AT_BRIDGE");
    if ((off && std::strcmp(off, "1") == 0) || !SessionBusNamed()) return;
    g_watching = true;
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, OnSessionBus, nullptr);
}

// ---- GLib's main context, iterated from the SDL loop -----------------------------------------

class GlibPump {
public:
    GlibPump()
        : wakeEvent_(SDL_RegisterEvents(1)), cancel_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        std::thread([this] { Watch(); }).detach();
    }

    int64_t Prepare() {
        Finish();
        GMainContext* context = g_main_context_default();
        if (!acquired_ && !(acquired_ = g_main_context_acquire(context))) return -1;
        const bool ready = g_main_context_prepare(context, &priority_);
        gint timeout = -1;
        fds_.resize(std::max<size_t>(fds_.size(), 8));
        gint n;
        while ((n = g_main_context_query(context, priority_, &timeout, fds_.data(),
                                         static_cast<gint>(fds_.size()))) >
               static_cast<gint>(fds_.size()))
            fds_.resize(static_cast<size_t>(n));
        count_ = n;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            watched_.clear();
            for (gint i = 0; i < n; ++i)
                watched_.push_back(pollfd{fds_[i].fd, static_cast<short>(fds_[i].events), 0});
            watched_.push_back(pollfd{cancel_, POLLIN, 0});
            state_ = kPolling;
        }
        changed_.notify_all();
        pending_ = true;
        return ready ? 0 : timeout;
    }

    void Finish() {
        if (!pending_) return;
        pending_ = false;
        const uint64_t one = 1;
        if (write(cancel_, &one, sizeof one) < 0) {
            // The counter can't overflow here; a failed write leaves the poll to its fds.
        }
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return state_ == kDone; });
        uint64_t drained = 0;
        while (read(cancel_, &drained, sizeof drained) > 0) {
        }
        for (gint i = 0; i < count_; ++i)
            fds_[i].revents = static_cast<gushort>(watched_[i].revents);
        state_ = kIdle;
        lock.unlock();
        GMainContext* context = g_main_context_default();
        if (g_main_context_check(context, priority_, fds_.data(), count_))
            g_main_context_dispatch(context);
    }

    void Poll() {
        Finish();
        g_main_context_iteration(nullptr, FALSE);
    }

private:
    enum State { kIdle, kPolling, kDone };

    // The helper: waits on GLib's descriptors while the loop waits on SDL's, and wakes the
    // loop when one is ready.
    void Watch() {
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return state_ == kPolling; });
            std::vector<pollfd> fds = watched_;
            lock.unlock();
            while (poll(fds.data(), fds.size(), -1) < 0 && errno == EINTR) {
            }
            bool ready = false;
            for (size_t i = 0; i + 1 < fds.size(); ++i) ready |= fds[i].revents != 0;
            if (ready && wakeEvent_ != static_cast<Uint32>(-1)) {
                SDL_Event e{};
                e.type = wakeEvent_;
                SDL_PushEvent(&e);
            }
            lock.lock();
            watched_ = fds;
            state_ = kDone;
            lock.unlock();
            changed_.notify_all();
        }
    }

    const Uint32 wakeEvent_;  // an event the loop ignores: it only ends the wait
    const int cancel_;
    bool acquired_ = false;
    bool pending_ = false;
    gint priority_ = 0;
    std::vector<GPollFD> fds_;
    gint count_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = kIdle;          // guarded by mutex_
    std::vector<pollfd> watched_;  // guarded by mutex_: GLib's descriptors, then cancel_
};

// Made with the first exposed window, kept to the end of the process with its thread.
GlibPump* g_pump = nullptr;

}  // namespace

void ExposeWindow(HWND window, CPaintManagerUI* manager) {
    if (!manager || !ShownOnADisplay()) return;
    Exposed& exposed = Windows()[window];
    if (exposed.manager == manager) return;
    exposed.tree.reset();
    exposed.manager = manager;
    if (g_bridged) exposed.tree = std::make_unique<AtkTree>(window, manager);
    if (!g_pump && SessionBusNamed()) g_pump = new GlibPump();
    WatchStatus();
}

void UnexposeWindow(HWND window) { Windows().erase(window); }

void WindowActivated(HWND window, bool active) {
    const auto it = Windows().find(window);
    if (it != Windows().end() && it->second.tree) it->second.tree->OnActivated(active);
}

int64_t PrepareAccessibilityWait() { return g_pump && g_watching ? g_pump->Prepare() : -1; }

void FinishAccessibilityWait() {
    if (g_pump) g_pump->Finish();
}

void PollAccessibility() {
    if (g_pump && g_watching) g_pump->Poll();
}

}  // namespace toolkit
