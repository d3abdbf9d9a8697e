// RAII owners for Win32 handles and scoped GDI selections, shared by the Windows shells.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <utility>

namespace win32 {

// One owner for a handle; Close is the function that releases it. Move-only.
template <typename H, typename Close>
class Unique {
public:
    Unique() = default;
    explicit Unique(H handle) : handle_(handle) {}
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    Unique(Unique&& other) noexcept : handle_(std::exchange(other.handle_, H{})) {}
    Unique& operator=(Unique&& other) noexcept
    {
        if (this != &other) reset(std::exchange(other.handle_, H{}));
        return *this;
    }
    ~Unique() { reset(); }

    H get() const { return handle_; }
    explicit operator bool() const { return handle_ != H{}; }
    H release() { return std::exchange(handle_, H{}); }
    void reset(H handle = H{})
    {
        H old = std::exchange(handle_, handle);
        if (old != H{}) Close{}(old);
    }

private:
    H handle_{};
};

struct DeleteGdiObject { void operator()(HGDIOBJ h) const { ::DeleteObject(h); } };
struct DeleteDc { void operator()(HDC h) const { ::DeleteDC(h); } };
struct CloseRegKey { void operator()(HKEY h) const { ::RegCloseKey(h); } };
struct DestroyIconHandle { void operator()(HICON h) const { ::DestroyIcon(h); } };
struct DestroyMenuHandle { void operator()(HMENU h) const { ::DestroyMenu(h); } };
struct DestroyWindowHandle { void operator()(HWND h) const { ::DestroyWindow(h); } };
struct CloseKernelHandle { void operator()(HANDLE h) const { ::CloseHandle(h); } };
struct DestroyImageListHandle { void operator()(HIMAGELIST h) const { ::ImageList_Destroy(h); } };
struct FreeModule { void operator()(HMODULE h) const { ::FreeLibrary(h); } };
struct CloseFind { void operator()(HANDLE h) const { ::FindClose(h); } };

using Bitmap = Unique<HBITMAP, DeleteGdiObject>;
using Brush = Unique<HBRUSH, DeleteGdiObject>;
using Pen = Unique<HPEN, DeleteGdiObject>;
using Font = Unique<HFONT, DeleteGdiObject>;
using Region = Unique<HRGN, DeleteGdiObject>;
using MemoryDc = Unique<HDC, DeleteDc>;
using RegKey = Unique<HKEY, CloseRegKey>;
using Icon = Unique<HICON, DestroyIconHandle>;
using Menu = Unique<HMENU, DestroyMenuHandle>;
using Window = Unique<HWND, DestroyWindowHandle>;
using KernelHandle = Unique<HANDLE, CloseKernelHandle>;
using ImageList = Unique<HIMAGELIST, DestroyImageListHandle>;  // needs comctl32 where used
using Module = Unique<HMODULE, FreeModule>;
// FindFirstFile answers INVALID_HANDLE_VALUE when nothing matches: test it before owning.
using FindHandle = Unique<HANDLE, CloseFind>;

// A window's device context, released at the end of the scope: its client area from GetDC
// (the screen's for nullptr), or the whole window with its frame and title from GetWindowDC.
class WindowDc {
public:
    enum Area { Client, WholeWindow };
    explicit WindowDc(HWND window, Area area = Client)
        : window_(window), dc_(area == Client ? ::GetDC(window) : ::GetWindowDC(window)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc()
    {
        if (dc_) ::ReleaseDC(window_, dc_);
    }
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// BeginPaint/EndPaint for one WM_PAINT.
class PaintScope {
public:
    explicit PaintScope(HWND window) : window_(window) { dc_ = ::BeginPaint(window, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    ~PaintScope() { ::EndPaint(window_, &ps_); }
    HDC dc() const { return dc_; }
    const RECT& area() const { return ps_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// SelectObject undone at the end of the scope.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection()
    {
        if (previous_ && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace win32
