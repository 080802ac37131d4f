// What the dialog layer needs of a window system to turn templates into controls, without
// naming one: a factory that makes child controls of one host window and shows or hides them,
// and the host's measurements (its font's text extent, where its own controls sit). The wx
// implementation is platform/wx/WxControlFactory; tests use fakes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

struct PixelPoint {
    int x = 0, y = 0;
    constexpr bool operator==(const PixelPoint&) const = default;
};

struct PixelSize {
    int width = 0, height = 0;
    constexpr bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

// One control to make, as its template record asks, already placed in the host's client
// coordinates.
struct ControlRequest {
    uint32_t id = 0;
    std::string className; // the template's class name, matched without regard to case
    std::string text;
    uint32_t style = 0; // WS_CHILD included
    uint32_t exStyle = 0;
    PixelRect rect;
};

// A control made by a factory; only that factory looks inside it. Null when none was made.
using ControlHandle = void*;

class ControlFactory {
public:
    virtual ~ControlFactory() = default;
    // The new control, keeping `request.id` as its id; null when it cannot be made.
    virtual ControlHandle CreateControl(const ControlRequest& request) = 0;
    // Ignores a null control.
    virtual void ShowControl(ControlHandle control, bool show) = 0;
};

class DialogHostMetrics {
public:
    virtual ~DialogHostMetrics() = default;
    // The extent of `text` in the host's font.
    virtual PixelSize TextExtent(std::string_view text) const = 0;
    // The top-left corner of the host's control `id`, in the host's client coordinates;
    // nothing when the host has no such control.
    virtual std::optional<PixelPoint> ControlOrigin(uint32_t id) const = 0;
};

} // namespace qor
