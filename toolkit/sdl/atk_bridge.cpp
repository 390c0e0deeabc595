#include "atk_bridge.h"

#include <SDL.h>
#include <dbus/dbus.h>
#include <dlfcn.h>
#include <glib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "UIManager.h"
#include "atk_module.h"

namespace toolkit {
namespace {

// ---- Which windows, and whether a reader wants them -----------------------------------------

// Never destroyed: a window still open when the process ends stays registered.
std::map<HWND, AccessibleModel*>& Windows() {
    static auto* windows = new std::map<HWND, AccessibleModel*>;
    return *windows;
}

bool g_watching = false;                       // UI thread: the watcher thread runs
std::atomic<bool> g_wanted{false};             // a reader asked; set by the watcher
bool g_loaded = false;                         // UI thread: the module was tried
AtkModule* g_module = nullptr;                 // UI thread: the bridge runs
Uint32 g_wakeEvent = static_cast<Uint32>(-1);  // an event the loop ignores: it only wakes it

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

void Wake() {
    if (g_wakeEvent == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = g_wakeEvent;
    SDL_PushEvent(&e);
}

// org.a11y.Status's properties (a{sv}): true when a reader or the desktop's setting asks
// for accessibility.
bool StatusAsksForReaders(DBusMessageIter* properties) {
    if (dbus_message_iter_get_arg_type(properties) != DBUS_TYPE_ARRAY) return false;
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
            return true;
    }
    return false;
}

// Asks the bus launcher, without starting it: when none runs, no reader does either.
bool AskStatus(DBusConnection* bus) {
    DBusMessage* call = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                                     "org.freedesktop.DBus.Properties", "GetAll");
    if (!call) return false;
    dbus_message_set_auto_start(call, FALSE);
    const char* interface = "org.a11y.Status";
    bool asks = false;
    if (dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID)) {
        DBusError error;
        dbus_error_init(&error);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 5000, &error);
        DBusMessageIter args;
        if (reply && dbus_message_iter_init(reply, &args)) asks = StatusAsksForReaders(&args);
        if (reply) dbus_message_unref(reply);
        dbus_error_free(&error);
    }
    dbus_message_unref(call);
    return asks;
}

struct WatchState {
    bool ask = true;  // the launcher (re)appeared: its status is to be asked
};

// The status changing later, and the bus launcher starting (with a reader) after the window.
DBusHandlerResult OnSignal(DBusConnection*, DBusMessage* message, void* data) {
    auto* state = static_cast<WatchState*>(data);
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
        if (StatusAsksForReaders(&args)) g_wanted = true;
    } else if (dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged") &&
               std::strcmp(first, "org.a11y.Bus") == 0) {
        state->ask = true;
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// The watcher thread: its own connection to the session bus, blocking, until a reader asks;
// then it wakes the loop, which loads the module. Nothing of GLib runs before that.
void WatchStatus(std::string address) {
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
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    WatchState state;
    dbus_connection_add_filter(bus, OnSignal, &state, nullptr);
    for (const char* rule :
         {"type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
          "path='/org/a11y/bus',arg0='org.a11y.Status'",
          "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
          "member='NameOwnerChanged',arg0='org.a11y.Bus'"}) {
        dbus_bus_add_match(bus, rule, &error);
        dbus_error_free(&error);
    }
    while (!g_wanted) {
        if (state.ask) {
            state.ask = false;
            if (AskStatus(bus)) g_wanted = true;
            continue;
        }
        if (!dbus_connection_read_write_dispatch(bus, -1)) break;  // the bus went away
    }
    if (g_wanted) Wake();
    dbus_connection_remove_filter(bus, OnSignal, &state);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
}

void StartWatching() {
    if (g_watching) return;
    const char* off = std::getenv("NO_AT_BRIDGE");
    if (off && std::strcmp(off, "1") == 0) return;
    std::string address = SessionBusAddress();
    if (address.empty()) return;
    g_watching = true;
    g_wakeEvent = SDL_RegisterEvents(1);
    dbus_threads_init_default();
    std::thread(WatchStatus, std::move(address)).detach();
}

// The module lies beside the code of the driver: the window's module, or a test program.
std::string ModulePath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ExposeWindow), &info) || !info.dli_fname) return "";
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" +
           kAtkModuleFile;
}

// ---- GLib's main context, iterated from the SDL loop -----------------------------------------

class GlibPump {
public:
    GlibPump() : cancel_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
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
            if (ready) Wake();
            lock.lock();
            watched_ = fds;
            state_ = kDone;
            lock.unlock();
            changed_.notify_all();
        }
    }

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

// Made when the bridge starts, kept to the end of the process with its thread.
GlibPump* g_pump = nullptr;

// UI thread: loads the module once a reader has asked, and hands it the windows.
void StartBridgeIfWanted() {
    if (g_loaded || !g_wanted) return;
    g_loaded = true;
    const std::string path = ModulePath();
    void* handle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto entry =
        handle ? reinterpret_cast<AtkModuleEntry>(dlsym(handle, kAtkModuleEntry)) : nullptr;
    if (!entry) {
        SDL_Log("Screen readers can't reach the window: %s", handle ? "no entry" : dlerror());
        return;
    }
    g_module = entry();
    if (!g_module) return;
    g_pump = new GlibPump();
    for (const auto& [window, model] : Windows()) g_module->AddWindow(window, model);
}

}  // namespace

void ExposeWindow(HWND window, CPaintManagerUI* manager) {
    if (!manager || !ShownOnADisplay()) return;
    AccessibleModel* model = &manager->Accessible();
    auto& windows = Windows();
    const auto known = windows.find(window);
    if (known != windows.end() && known->second == model) return;
    windows[window] = model;
    if (g_module) g_module->AddWindow(window, model);
    StartWatching();
}

void UnexposeWindow(HWND window) {
    if (Windows().erase(window) && g_module) g_module->RemoveWindow(window);
}

void WindowActivated(HWND window, bool active) {
    if (g_module && Windows().count(window)) g_module->WindowActivated(window, active);
}

int64_t PrepareAccessibilityWait() {
    StartBridgeIfWanted();
    return g_pump ? g_pump->Prepare() : -1;
}

void FinishAccessibilityWait() {
    if (g_pump) g_pump->Finish();
    StartBridgeIfWanted();
}

void PollAccessibility() {
    StartBridgeIfWanted();
    if (g_pump) g_pump->Poll();
}

}  // namespace toolkit
