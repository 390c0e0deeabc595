// The usual base of a skinned window: builds its layout while created, forwards the
// controls' notifications, and splits the messages into a few hooks.
#pragma once

#include <string>

#include "UIModel.h"
#include "UIWindow.h"

class WindowImplBase : public CWindowWnd, public INotifyUI {
public:
    WindowImplBase();
    ~WindowImplBase() override;

    // After the layout is attached, before the window shows.
    virtual void InitWindow();
    // Calls OnClick for "click".
    void Notify(TNotifyUI& msg) override;
    // "closebtn" closes the window, "minbtn" minimises it.
    virtual void OnClick(TNotifyUI& msg);

protected:
    virtual std::wstring GetLayoutSource() = 0;
    virtual UILayoutKind GetLayoutKind() const;
    virtual LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    // `handled` comes in FALSE; leave it so to let the toolkit go on with the message.
    virtual LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Reads the layout, and lets the driver start on its pictures while the window is made,
    // at the layout's size.
    void PrepareCreate(SIZE* size) override;

    CPaintManagerUI m_PaintManager;

private:
    LRESULT OnCreate();

    bool m_layoutLoaded = false;
};
