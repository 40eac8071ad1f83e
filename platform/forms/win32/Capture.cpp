/*
 * Turns a window on screen into PNG bytes. copyFromScreen copies the whole window, frame included,
 * into a top-down 32-bit DIB section and sets every alpha byte to opaque. encodePng then writes
 * those pixels through WIC into a memory stream and copies the stream's bytes out. capturePng runs
 * these two in order and brackets only the encoding with COM initialisation. An empty string is
 * the result of any failure, from a zero-sized window to a failed encoder step.
 */
#include "Capture.h"

#include <objbase.h>
#include <wincodec.h>

#include <vector>

namespace forms::win32 {

namespace {

// A COM interface, released when it goes.
template <class T>
class Com {
public:
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (m_p) m_p->Release();
    }
    T** out() { return &m_p; }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }

private:
    T* m_p = nullptr;
};

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bgra;  // rows top first, alpha opaque
};

bool copyFromScreen(HWND window, Pixels& out) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) return false;
    out.width = rect.right - rect.left;
    out.height = rect.bottom - rect.top;
    // A minimised or empty window has no area, so no DC or bitmap is made for it.
    if (out.width <= 0 || out.height <= 0) return false;
    HDC source = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info = topDownBgra(out.width, out.height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool done = false;
    if (bitmap) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        done = BitBlt(memory, 0, 0, out.width, out.height, source, 0, 0, SRCCOPY) != 0;
        // Flushes GDI's batched drawing so the BitBlt result is really in the section's memory
        // before it is read.
        GdiFlush();
        if (done) {
            const auto* first = static_cast<const unsigned char*>(bits);
            out.bgra.assign(first, first + static_cast<std::size_t>(out.width) * out.height * 4);
            // Alpha sits at offsets 3, 7, 11 and so on. Forcing it to 255 keeps the PNG opaque
            // whatever BitBlt left in that byte.
            for (std::size_t alpha = 3; alpha < out.bgra.size(); alpha += 4) out.bgra[alpha] = 255;
        }
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(window, source);
    return done;
}

std::string encodePng(Pixels& pixels) {
    Com<IWICImagingFactory> factory;
    Com<IStream> stream;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    Com<IPropertyBag2> options;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    // The rows are tightly packed at four bytes per pixel, so a window 300 wide has a stride of
    // 1200.
    const UINT stride = static_cast<UINT>(pixels.width) * 4;
    // Each step runs only if the one before it succeeded. SetPixelFormat may substitute a
    // different format, so the IsEqualGUID test rejects any format other than the BGRA layout the
    // pixels are in.
    const bool encoded =
        SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                   reinterpret_cast<void**>(factory.out()))) &&
        SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, stream.out())) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) &&
        SUCCEEDED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(frame.out(), options.out())) && SUCCEEDED(frame->Initialize(options.get())) &&
        SUCCEEDED(frame->SetSize(static_cast<UINT>(pixels.width), static_cast<UINT>(pixels.height))) &&
        SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA) &&
        SUCCEEDED(frame->WritePixels(static_cast<UINT>(pixels.height), stride, static_cast<UINT>(pixels.bgra.size()),
                                     pixels.bgra.data())) &&
        SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    if (!encoded) return "";
    ULARGE_INTEGER end{};
    HGLOBAL memory = nullptr;
    // A zero seek from the current position reports how many bytes the encoder wrote. That count,
    // not the size of the HGLOBAL, sets the PNG's length.
    if (FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &end)) ||
        FAILED(GetHGlobalFromStream(stream.get(), &memory)))
        return "";
    const void* bytes = GlobalLock(memory);
    std::string png(static_cast<const char*>(bytes), static_cast<std::size_t>(end.QuadPart));
    GlobalUnlock(memory);
    return png;
}

}  // namespace

// A negative height makes the DIB top-down, so row 0 is the top line, matching how Pixels and the
// image bitmaps store their rows.
BITMAPINFO topDownBgra(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

std::string capturePng(HWND window) {
    Pixels pixels;
    if (!copyFromScreen(window, pixels)) return "";
    // A successful call, including the already-initialised result, is balanced by CoUninitialize.
    // A failed call, such as a thread already in another apartment mode, still lets the encode run
    // but is not balanced.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::string png = encodePng(pixels);
    if (SUCCEEDED(com)) CoUninitialize();
    return png;
}

}  // namespace forms::win32
