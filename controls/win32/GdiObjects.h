#pragma once
// Small owners for the GDI objects the label draws with, so that each is released where it
// was taken, and every object selected into a device context goes back out before anything
// is deleted (declare the object before its Selection).

#include <windows.h>

#include <utility>

namespace kestrove::controls {

// Owns a pen, brush, font or bitmap and deletes it.
template <typename Handle>
class GdiObject {
  public:
    GdiObject() = default;
    explicit GdiObject(Handle handle) : handle(handle) {}
    ~GdiObject() { Reset(); }
    GdiObject(GdiObject&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    GdiObject& operator=(GdiObject&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.handle, nullptr));
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    void Reset(Handle replacement = nullptr) {
        if (handle != nullptr) DeleteObject(handle);
        handle = replacement;
    }
    Handle Get() const { return handle; }

  private:
    Handle handle = nullptr;
};

// Selects an object into a device context for the lifetime of this value; a null object
// selects nothing.
class Selection {
  public:
    Selection(HDC dc, HGDIOBJ object)
        : dc(dc), previous(object != nullptr ? SelectObject(dc, object) : nullptr) {}
    ~Selection() {
        if (previous != nullptr && previous != HGDI_ERROR) SelectObject(dc, previous);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

  private:
    HDC dc;
    HGDIOBJ previous;
};

// A memory device context compatible with another.
class MemoryDc {
  public:
    explicit MemoryDc(HDC compatibleWith) : dc(CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDc() {
        if (dc != nullptr) DeleteDC(dc);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC Get() const { return dc; }

  private:
    HDC dc;
};

// The screen's device context, released again.
class ScreenDc {
  public:
    ScreenDc() : dc(GetDC(nullptr)) {}
    ~ScreenDc() {
        if (dc != nullptr) ReleaseDC(nullptr, dc);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    HDC Get() const { return dc; }

  private:
    HDC dc;
};

}  // namespace kestrove::controls
