#include "atk_bridge.h"

#include "atk_tree.h"  // windows.h before GLib

#include <dbus/dbus.h>  // before atspi-gmain.h, which uses it

#include <SDL.h>
#include <atk-bridge.h>
#include <atk/atk.h>
#include <atspi/atspi-gmain.h>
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
DBusConnection* g_bus = nullptr;

// The session bus's address: the one named, else the user bus of the systemd session.
// Nothing else (dbus-launch's autolaunch) is worth starting for this.
std::string SessionBusAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return "";
    const std::string socket = std::string(runtime) + "/bus";
    return access(socket.c_str(), F_OK) == 0 ? "unix:path=" + socket : "";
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

// org.a11y.Status's properties (a{sv}): a reader or the desktop's setting asks for
// accessibility.
void OnStatus(DBusMessageIter* properties) {
    if (dbus_message_iter_get_arg_type(properties) != DBUS_TYPE_ARRAY) return;
    DBusMessageIter entries;
    dbus_message_iter_recurse(properties, &entries);
    for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&entries)) {
        DBusMessageIter entry, value;
        dbus_message_iter_recurse(&entries, &entry);
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        dbus_message_iter_next(&entry);
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) continue;
        dbus_message_iter_recurse(&entry, &value);
        if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN) continue;
        dbus_bool_t on = FALSE;
        dbus_message_iter_get_basic(&value, &on);
        if (on &&
            (std::strcmp(key, "IsEnabled") == 0 || std::strcmp(key, "ScreenReaderEnabled") == 0))
            StartBridge();
    }
}

void OnStatusReply(DBusPendingCall* pending, void*) {
    DBusMessage* reply = dbus_pending_call_steal_reply(pending);
    if (!reply) return;
    DBusMessageIter args;
    if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
        dbus_message_iter_init(reply, &args))
        OnStatus(&args);
    dbus_message_unref(reply);
}

void AskStatus() {
    DBusMessage* call = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                                     "org.freedesktop.DBus.Properties", "GetAll");
    if (!call) return;
    // Not started for this: when no bus launcher runs, no reader does either.
    dbus_message_set_auto_start(call, FALSE);
    const char* interface = "org.a11y.Status";
    DBusPendingCall* pending = nullptr;
    if (dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID) &&
        dbus_connection_send_with_reply(g_bus, call, &pending, DBUS_TIMEOUT_USE_DEFAULT) &&
        pending) {
        dbus_pending_call_set_notify(pending, OnStatusReply, nullptr, nullptr);
        dbus_pending_call_unref(pending);
    }
    dbus_message_unref(call);
}

// The status changing later, and the bus launcher starting (with a reader) after the window.
DBusHandlerResult OnSignal(DBusConnection*, DBusMessage* message, void*) {
    DBusMessageIter args;
    const char* first = nullptr;
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL ||
        !dbus_message_iter_init(message, &args) ||
        dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    dbus_message_iter_get_basic(&args, &first);
    if (dbus_message_is_signal(message, "org.freedesktop.DBus.Properties", "PropertiesChanged") &&
        dbus_message_has_path(message, "/org/a11y/bus") &&
        std::strcmp(first, "org.a11y.Status") == 0) {
        dbus_message_iter_next(&args);
        OnStatus(&args);
    } else if (dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged") &&
               std::strcmp(first, "org.a11y.Bus") == 0) {
        AskStatus();
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

void WatchStatus() {
    if (g_watching || g_bus) return;
    const char* off = std::getenv("NO_AT_BRIDGE");
    if (off && std::strcmp(off, "1") == 0) return;
    const std::string address = SessionBusAddress();
    if (address.empty()) return;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
    if (!bus || !dbus_bus_register(bus, &error)) {
        dbus_error_free(&error);
        if (bus) {
            dbus_connection_close(bus);
            dbus_connection_unref(bus);
        }
        return;
    }
    g_bus = bus;
    g_watching = true;
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    // Its messages are read and dispatched on GLib's context, which the SDL loop runs.
    atspi_dbus_connection_setup_with_g_main(bus, nullptr);
    dbus_connection_add_filter(bus, OnSignal, nullptr, nullptr);
    // Without an error to fill, the match rules are sent without waiting for the answer.
    dbus_bus_add_match(bus,
                       "type='signal',interface='org.freedesktop.DBus.Properties',"
                       "member='PropertiesChanged',path='/org/a11y/bus',arg0='org.a11y.Status'",
                       nullptr);
    dbus_bus_add_match(
        bus,
        "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
        "member='NameOwnerChanged',arg0='org.a11y.Bus'",
        nullptr);
    AskStatus();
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
    WatchStatus();
    if (!g_pump && g_watching) g_pump = new GlibPump();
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
