#include "platform/wx/WxScreenshot.h"

#include <dlfcn.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

namespace qor {

namespace {

// Under X without a window manager (Xvfb in the test runs) GTK maps a top-level window shown
// after the first one but never paints it, so the screen keeps another window's pixels there.
// Drawing the window's widget tree into an image of our own gives the window itself. GTK and
// cairo are looked up at run time, since their headers are no build dependency; without them
// (another wx port) the picture is copied from the screen.
bool DrawWithToolkit(wxWindow* window, wxImage& image) {
    using SurfaceCreate = void* (*)(int format, int width, int height);
    using ContextCreate = void* (*)(void* surface);
    using WidgetDraw = void (*)(void* widget, void* context);
    using Release = void (*)(void* object);
    using SurfaceData = unsigned char* (*)(void* surface);
    using SurfaceStride = int (*)(void* surface);
    constexpr int Rgb24 = 1; // CAIRO_FORMAT_RGB24: 32-bit words, blue in the lowest byte
    auto surfaceCreate = reinterpret_cast<SurfaceCreate>(dlsym(RTLD_DEFAULT, "cairo_image_surface_create"));
    auto contextCreate = reinterpret_cast<ContextCreate>(dlsym(RTLD_DEFAULT, "cairo_create"));
    auto widgetDraw = reinterpret_cast<WidgetDraw>(dlsym(RTLD_DEFAULT, "gtk_widget_draw"));
    auto contextDestroy = reinterpret_cast<Release>(dlsym(RTLD_DEFAULT, "cairo_destroy"));
    auto surfaceFlush = reinterpret_cast<Release>(dlsym(RTLD_DEFAULT, "cairo_surface_flush"));
    auto surfaceDestroy = reinterpret_cast<Release>(dlsym(RTLD_DEFAULT, "cairo_surface_destroy"));
    auto surfaceData = reinterpret_cast<SurfaceData>(dlsym(RTLD_DEFAULT, "cairo_image_surface_get_data"));
    auto surfaceStride = reinterpret_cast<SurfaceStride>(dlsym(RTLD_DEFAULT, "cairo_image_surface_get_stride"));
    using Toplevel = void* (*)(void* widget);
    using CheckResize = void (*)(void* container);
    auto toplevel = reinterpret_cast<Toplevel>(dlsym(RTLD_DEFAULT, "gtk_widget_get_toplevel"));
    auto checkResize = reinterpret_cast<CheckResize>(dlsym(RTLD_DEFAULT, "gtk_container_check_resize"));
    if (!surfaceCreate || !contextCreate || !widgetDraw || !contextDestroy || !surfaceFlush || !surfaceDestroy ||
        !surfaceData || !surfaceStride || !toplevel || !checkResize || !window->GetHandle())
        return false;
    // GTK draws nothing (and says so) for a window with a size change not yet laid out, which a
    // window that was just changed has until its frame clock next ticks; under Xvfb without a
    // window manager that may be long after. The layout is done now.
    checkResize(toplevel(window->GetHandle()));
    const wxSize size = window->GetSize();
    void* surface = surfaceCreate(Rgb24, size.x, size.y);
    void* context = contextCreate(surface);
    widgetDraw(window->GetHandle(), context);
    contextDestroy(context);
    surfaceFlush(surface);
    const unsigned char* data = surfaceData(surface);
    const int stride = surfaceStride(surface);
    if (!data) {
        surfaceDestroy(surface);
        return false;
    }
    image.Create(size.x, size.y, false);
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < size.y; ++y) {
        const unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < size.x; ++x, rgb += 3) {
            rgb[0] = row[4 * x + 2];
            rgb[1] = row[4 * x + 1];
            rgb[2] = row[4 * x];
        }
    }
    surfaceDestroy(surface);
    return true;
}

bool CopyFromScreen(wxWindow* window, wxImage& image, std::string& error) {
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(rect.width, rect.height, 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        if (!memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y)) {
            error = "cannot copy the window from the screen";
            return false;
        }
    }
    image = bitmap.ConvertToImage();
    return true;
}

} // namespace

bool SaveWindowScreenshot(wxWindow* window, const std::string& path, std::string& error) {
    if (window->GetSize().x <= 0 || window->GetSize().y <= 0) {
        error = "the window has no size";
        return false;
    }
    wxImage image;
    if (!DrawWithToolkit(window, image) && !CopyFromScreen(window, image, error))
        return false;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace qor
