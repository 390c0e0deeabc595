// Sonvira.exe as a screen reader meets it under Wine: another process asks for its window's
// IAccessible (AccessibleObjectFromWindow), reads the children's names and roles on each
// page, presses the circle with accDoDefaultAction, and listens with a WinEvent hook for the
// focus and for the lines of a run.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Utf8Conversion.h"
#include "temp_wine_prefix.h"

namespace {

struct Child {
    VARIANT id;
    long role = 0;
    std::wstring name;
};

// Handles what is queued for this thread: COM's calls and the WinEvents come as messages.
void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (std::chrono::steady_clock::now() < end);
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        Pump(50);
    }
    return done();
}

std::wstring Name(IAccessible* object, const VARIANT& child) {
    BSTR name = nullptr;
    if (object->get_accName(child, &name) != S_OK || !name) return L"";
    std::wstring text(name);
    SysFreeString(name);
    return text;
}

long Role(IAccessible* object, const VARIANT& child) {
    VARIANT role;
    VariantInit(&role);
    if (FAILED(object->get_accRole(child, &role)) || role.vt != VT_I4) return -1;
    return role.lVal;
}

VARIANT Self() {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

std::vector<Child> Children(IAccessible* object) {
    std::vector<Child> children;
    long count = 0;
    if (FAILED(object->get_accChildCount(&count)) || count <= 0) return children;
    std::vector<VARIANT> ids(static_cast<size_t>(count));
    long got = 0;
    if (FAILED(AccessibleChildren(object, 0, count, ids.data(), &got))) return children;
    for (long i = 0; i < got; ++i) {
        // Simple elements all: the client object answers for each.
        EXPECT_EQ(ids[i].vt, VT_I4) << "child " << i << " is not a simple element";
        if (ids[i].vt != VT_I4) {
            VariantClear(&ids[i]);
            continue;
        }
        children.push_back({ids[i], Role(object, ids[i]), Name(object, ids[i])});
    }
    return children;
}

std::string Show(const std::vector<std::pair<long, std::wstring>>& entries) {
    std::string out;
    for (const auto& [role, name] : entries)
        out += std::to_string(role) + " " + WideToUtf8(name) + "\n";
    return out;
}

std::string Show(const std::vector<Child>& children) {
    std::vector<std::pair<long, std::wstring>> entries;
    for (const Child& c : children) entries.emplace_back(c.role, c.name);
    return Show(entries);
}

const Child* ByName(const std::vector<Child>& children, const std::wstring& name) {
    for (const Child& c : children)
        if (c.name == name) return &c;
    return nullptr;
}

const Child* ByRole(const std::vector<Child>& children, long role) {
    for (const Child& c : children)
        if (c.role == role) return &c;
    return nullptr;
}

// What the readers' hook saw, each event read from the window as it came.
struct SeenEvent {
    DWORD event;
    long child;
    std::wstring name;
};
std::vector<SeenEvent> g_events;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                         DWORD) {
    if (object != OBJID_CLIENT) return;
    IAccessible* accessible = nullptr;
    VARIANT id;
    VariantInit(&id);
    std::wstring name;
    if (AccessibleObjectFromEvent(window, object, child, &accessible, &id) == S_OK && accessible) {
        name = Name(accessible, id);
        accessible->Release();
        VariantClear(&id);
    }
    g_events.push_back({event, child, name});
}

// One start of Sonvira.exe on the test prefix's drive C:, up to its end.
class Program {
public:
    Program() {
        std::wstring path = L"Z:";
        for (const char* c = SONVIRA_EXE; *c; ++c) path += *c == '/' ? L'\\' : wchar_t(*c);
        std::wstring command = L"\"" + path + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        if (!CreateProcessW(path.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process_))
            return;
        WaitFor(
            [this] { return (window_ = FindOwnWindow()) != nullptr && IsWindowVisible(window_); },
            60000);
        Pump(500);  // its first frame
    }
    ~Program() {
        if (!process_.hProcess) return;
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
            if (WaitForSingleObject(process_.hProcess, 10000) == WAIT_TIMEOUT)
                TerminateProcess(process_.hProcess, 1);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    HWND Window() const { return window_; }
    DWORD Id() const { return process_.dwProcessId; }
    // The exit code once it has ended within `ms`, else -1.
    long WaitForExit(int ms) {
        if (!WaitFor([this] { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; },
                     ms))
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return static_cast<long>(code);
    }
    // The window's client object, as a reader asks for it.
    IAccessible* Client() const {
        IAccessible* object = nullptr;
        if (FAILED(AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_CLIENT),
                                              IID_IAccessible, reinterpret_cast<void**>(&object))))
            return nullptr;
        return object;
    }

private:
    HWND FindOwnWindow() const {
        for (HWND w = FindWindowW(L"UIMainFrame", nullptr); w;
             w = FindWindowExW(nullptr, w, L"UIMainFrame", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == process_.dwProcessId) return w;
        }
        return nullptr;
    }

    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

class MsaaTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    // Waits until the window's children include `name` (any, when empty) with `role`; the
    // children then.
    std::vector<Child> WaitForChild(IAccessible* client, long role, const std::wstring& name,
                                    int timeoutMs = 30000) {
        std::vector<Child> children;
        WaitFor(
            [&] {
                children = Children(client);
                for (const Child& c : children)
                    if (c.role == role && (name.empty() || c.name == name)) return true;
                return false;
            },
            timeoutMs);
        return children;
    }

    // The title, its buttons and the footer's links around what a page holds.
    static std::vector<std::pair<long, std::wstring>> Window(
        std::vector<std::pair<long, std::wstring>> page) {
        std::vector<std::pair<long, std::wstring>> all = {
            {ROLE_SYSTEM_STATICTEXT, L"Sonvira播放器插件"},
            {ROLE_SYSTEM_PUSHBUTTON, L"最小化"},
            {ROLE_SYSTEM_PUSHBUTTON, L"关闭"}};
        all.insert(all.end(), page.begin(), page.end());
        std::wstring host;
        for (const char* c = SITE_HOST; *c; ++c) host += wchar_t(*c);
        all.insert(all.end(), {{ROLE_SYSTEM_LINK, L"使用帮助"},
                               {ROLE_SYSTEM_LINK, host},
                               {ROLE_SYSTEM_LINK, L"支持我们"}});
        return all;
    }

    TempWinePrefix prefix_;  // drive C: of the test prefix, as it was found again afterwards
};

TEST_F(MsaaTest, PagesReadAndTheCirclePressedThroughARepairAndARestore) {
    Program program;
    ASSERT_NE(program.Window(), nullptr);
    IAccessible* client = program.Client();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(Role(client, Self()), ROLE_SYSTEM_CLIENT);
    EXPECT_EQ(Name(client, Self()), L"Sonvira");

    // No decoder folder: the circle offers the repair.
    std::vector<Child> children = Children(client);
    const std::wstring days = children.size() > 5 ? children[5].name : L"";
    EXPECT_EQ(Show(children), Show(Window({{ROLE_SYSTEM_PUSHBUTTON, L"立即修复"},
                                           {ROLE_SYSTEM_STATUSBAR, L"您的电脑上次修复在"},
                                           {ROLE_SYSTEM_STATICTEXT, days},
                                           {ROLE_SYSTEM_STATUSBAR, L"天前"}})));
    const Child* circle = ByName(children, L"立即修复");
    ASSERT_NE(circle, nullptr);
    BSTR action = nullptr;
    ASSERT_EQ(client->get_accDefaultAction(circle->id, &action), S_OK);
    EXPECT_EQ(std::wstring(action), L"按下");
    SysFreeString(action);

    // Pressed: the running page, an animation and the line that names each file.
    ASSERT_EQ(client->accDoDefaultAction(circle->id), S_OK);
    children = WaitForChild(client, ROLE_SYSTEM_ANIMATION, L"", 10000);
    const Child* animation = ByRole(children, ROLE_SYSTEM_ANIMATION);
    ASSERT_NE(animation, nullptr) << Show(children);
    VARIANT state;
    ASSERT_EQ(client->get_accState(animation->id, &state), S_OK);
    EXPECT_TRUE(state.lVal & STATE_SYSTEM_ANIMATED);
    EXPECT_NE(ByRole(children, ROLE_SYSTEM_STATUSBAR), nullptr) << Show(children);
    EXPECT_EQ(ByName(children, L"立即修复"), nullptr) << Show(children);

    // Done: the circle offers the restore, and the line says the repair is complete.
    children = WaitForChild(client, ROLE_SYSTEM_STATUSBAR, L"修复完成");
    EXPECT_EQ(
        Show(children),
        Show(Window({{ROLE_SYSTEM_PUSHBUTTON, L"还原"}, {ROLE_SYSTEM_STATUSBAR, L"修复完成"}})));
    const Child* restore = ByName(children, L"还原");
    ASSERT_NE(restore, nullptr);
    ASSERT_EQ(client->accDoDefaultAction(restore->id), S_OK);
    children = WaitForChild(client, ROLE_SYSTEM_STATUSBAR, L"还原完成");
    EXPECT_EQ(Show(children), Show(Window({{ROLE_SYSTEM_PUSHBUTTON, L"立即修复"},
                                           {ROLE_SYSTEM_STATUSBAR, L"还原完成"}})));

    // Text can't be pressed; the close button can, and ends the program.
    EXPECT_NE(client->accDoDefaultAction(children[0].id), S_OK);
    const Child* close = ByName(children, L"关闭");
    ASSERT_NE(close, nullptr);
    ASSERT_EQ(client->accDoDefaultAction(close->id), S_OK);
    EXPECT_EQ(program.WaitForExit(20000), 0);
    // An object held past the window's end answers, with an error.
    long count = 0;
    EXPECT_FALSE(SUCCEEDED(client->get_accChildCount(&count)) && count > 0);
    client->Release();
}

TEST_F(MsaaTest, HitTestLocationAndFocus) {
    Program program;
    ASSERT_NE(program.Window(), nullptr);
    IAccessible* client = program.Client();
    ASSERT_NE(client, nullptr);
    const std::vector<Child> children = Children(client);
    const Child* close = ByName(children, L"关闭");
    const Child* circle = ByName(children, L"立即修复");
    ASSERT_TRUE(close && circle) << Show(children);

    RECT window{};
    GetWindowRect(program.Window(), &window);
    long x = 0, y = 0, cx = 0, cy = 0;
    ASSERT_EQ(client->accLocation(&x, &y, &cx, &cy, close->id), S_OK);
    EXPECT_EQ(x, window.left + 438);
    EXPECT_EQ(y, window.top);
    EXPECT_EQ(cx, 20);
    EXPECT_EQ(cy, 20);

    VARIANT hit;
    ASSERT_EQ(client->accHitTest(window.left + 229, window.top + 126, &hit), S_OK);
    ASSERT_EQ(hit.vt, VT_I4);
    EXPECT_EQ(hit.lVal, circle->id.lVal);
    ASSERT_EQ(client->accHitTest(window.left + 60, window.top + 150, &hit), S_OK);
    EXPECT_EQ(hit.lVal, CHILDID_SELF);  // the background
    EXPECT_EQ(client->accHitTest(window.left - 5, window.top - 5, &hit), S_FALSE);

    // Navigation runs in the layout's order.
    VARIANT next;
    ASSERT_EQ(client->accNavigate(NAVDIR_FIRSTCHILD, Self(), &next), S_OK);
    EXPECT_EQ(next.lVal, children.front().id.lVal);
    ASSERT_EQ(client->accNavigate(NAVDIR_NEXT, children[0].id, &next), S_OK);
    EXPECT_EQ(next.lVal, children[1].id.lVal);
    EXPECT_EQ(client->accNavigate(NAVDIR_NEXT, children.back().id, &next), S_FALSE);

    // Tab puts the focus on the first button.
    SetForegroundWindow(program.Window());
    PostMessageW(program.Window(), WM_KEYDOWN, VK_TAB, 0);
    VARIANT focus;
    VariantInit(&focus);
    ASSERT_TRUE(WaitFor(
        [&] {
            VariantClear(&focus);
            return client->get_accFocus(&focus) == S_OK && focus.vt == VT_I4 &&
                   focus.lVal != CHILDID_SELF;
        },
        10000));
    EXPECT_EQ(Name(client, focus), L"最小化");
    VARIANT state;
    ASSERT_EQ(client->get_accState(focus, &state), S_OK);
    EXPECT_TRUE(state.lVal & STATE_SYSTEM_FOCUSED);
    client->Release();
}

TEST_F(MsaaTest, WinEventsTellTheFocusAndEachLineOfARun) {
    Program program;
    ASSERT_NE(program.Window(), nullptr);
    g_events.clear();
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
                                         OnWinEvent, program.Id(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);

    SetForegroundWindow(program.Window());
    PostMessageW(program.Window(), WM_KEYDOWN, VK_TAB, 0);
    auto seen = [](DWORD event, const std::wstring& name) {
        for (const SeenEvent& e : g_events)
            if (e.event == event && e.name == name) return true;
        return false;
    };
    EXPECT_TRUE(WaitFor([&] { return seen(EVENT_OBJECT_FOCUS, L"最小化"); }, 10000));

    IAccessible* client = program.Client();
    ASSERT_NE(client, nullptr);
    const std::vector<Child> children = Children(client);
    const Child* circle = ByName(children, L"立即修复");
    ASSERT_NE(circle, nullptr);
    ASSERT_EQ(client->accDoDefaultAction(circle->id), S_OK);
    EXPECT_TRUE(WaitFor([&] { return seen(EVENT_OBJECT_NAMECHANGE, L"修复完成"); }, 40000));
    Pump(300);
    UnhookWinEvent(hook);
    client->Release();

    std::vector<std::wstring> lines;
    std::string said;
    for (const SeenEvent& e : g_events)
        if (e.event == EVENT_OBJECT_NAMECHANGE) {
            lines.push_back(e.name);
            said += WideToUtf8(e.name) + "\n";
        }
    // The page's opening line gives way to the first name within milliseconds, and a name is
    // read when its event is handled: the opening line's event may read the first name.
    if (!lines.empty() && lines[0] == L"准备就绪，修复即将开始") lines.erase(lines.begin());
    else if (lines.size() > 1 && lines[0] == lines[1]) lines.erase(lines.begin());
    // Each file once, in the order of the archive, then the outcome once.
    int items = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(L"正在进行修复：释放", 0) == 0) ++items;
        if (i > 0) {
            EXPECT_NE(lines[i], lines[i - 1]) << said;
        }
    }
    EXPECT_EQ(items, 13) << said;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), L"修复完成") << said;
    // And for UI Automation's readers, as a live region.
    EXPECT_TRUE(seen(EVENT_OBJECT_LIVEREGIONCHANGED, L"修复完成"));
    // The circle went out of view with its page, and the finished page came.
    bool hidden = false;
    for (const SeenEvent& e : g_events)
        hidden |= e.event == EVENT_OBJECT_HIDE && e.child == circle->id.lVal;
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(seen(EVENT_OBJECT_SHOW, L"修复完成"));
}

}  // namespace
