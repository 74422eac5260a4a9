/*
 * Copies a desktop rectangle out of per-monitor images that DXGI desktop duplication keeps
 * current. The first Grab sets up the devices and duplications; every successful setup is then
 * reused, with Refresh bringing the touched monitors up to date before their overlaps are copied.
 * A frame travels from the GPU texture through a staging texture into the monitor's image. When
 * Grab returns false the target is untouched. A failed setup is remembered, while a failed refresh
 * discards the state so that the next call starts over.
 */
#include "screen/dxgi_duplication.h"

#include <d3d11.h>
#include <dxgi1_2.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace imgseek::screen {

namespace {

// An owned COM reference.
template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() { Reset(); }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  // The reference changes hands without AddRef, so the source must be emptied or it would be
  // released twice.
  Com(Com&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  Com& operator=(Com&& other) noexcept {
    if (this != &other) Reset(), p_ = other.p_, other.p_ = nullptr;
    return *this;
  }
  void Reset() {
    if (p_ != nullptr) p_->Release();
    p_ = nullptr;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  // Releases the held reference before handing out the slot, which lets the enumeration loops
  // reuse one variable without leaking.
  T** out() {
    Reset();
    return &p_;
  }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

using CreateFactory = HRESULT(WINAPI*)(REFIID, void**);
using CreateDevice = HRESULT(WINAPI*)(IDXGIAdapter*, D3D_DRIVER_TYPE, HMODULE, UINT,
                                      const D3D_FEATURE_LEVEL*, UINT, UINT, ID3D11Device**,
                                      D3D_FEATURE_LEVEL*, ID3D11DeviceContext**);

// One monitor: its duplication, the device that owns it, and the last image it handed over.
struct Output {
  Rect place;  // in desktop coordinates
  // Members are destroyed in reverse order, so the staging texture and duplication are released
  // before the context and device.
  Com<ID3D11Device> device;
  Com<ID3D11DeviceContext> context;
  Com<IDXGIOutputDuplication> duplication;
  Com<ID3D11Texture2D> staging;
  std::vector<std::uint8_t> image;  // BGRA, place.width * 4 a row
  bool filled = false;              // has received its first frame
};

// Right and bottom edges are exclusive: an area ending at x 1920 does not touch a monitor starting
// there.
bool Intersects(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Takes the output's next frame when there is one; with nothing new, its image stays. The first
// frame is waited for (up to 500 ms): duplication delivers the whole desktop as its first frame.
bool Refresh(Output& output) {
  DXGI_OUTDUPL_FRAME_INFO info{};
  Com<IDXGIResource> resource;
  // Once an image exists the timeout is 0, so a still screen costs no waiting.
  const HRESULT acquired =
      output.duplication->AcquireNextFrame(output.filled ? 0 : 500, &info, resource.out());
  // No frame is held after a timeout or failure, so these returns skip ReleaseFrame.
  if (acquired == DXGI_ERROR_WAIT_TIMEOUT) return output.filled;
  if (FAILED(acquired)) return false;
  bool ok = false;
  // A frame that moved only the pointer (LastPresentTime 0) leaves the desktop image as it was.
  if (info.LastPresentTime.QuadPart == 0 && output.filled) {
    ok = true;
  } else {
    Com<ID3D11Texture2D> texture;
    if (SUCCEEDED(resource->QueryInterface(__uuidof(ID3D11Texture2D),
                                           reinterpret_cast<void**>(texture.out())))) {
      D3D11_TEXTURE2D_DESC desc{};
      texture->GetDesc(&desc);
      // The row copy below relies on four bytes a pixel and on the recorded size. A frame that
      // differs makes Refresh fail, and Grab then sets up again with the new dimensions.
      if (desc.Format == DXGI_FORMAT_B8G8R8A8_UNORM &&
          static_cast<std::int32_t>(desc.Width) == output.place.width &&
          static_cast<std::int32_t>(desc.Height) == output.place.height) {
        // The CPU cannot map the desktop texture itself, so a readable staging copy is made once
        // and reused. Keeping the frame's size and format in `desc` is what CopyResource requires,
        // and a staging texture may have no bind flags.
        if (!output.staging) {
          desc.Usage = D3D11_USAGE_STAGING;
          desc.BindFlags = 0;
          desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
          desc.MiscFlags = 0;
          output.device->CreateTexture2D(&desc, nullptr, output.staging.out());
        }
        if (output.staging) {
          output.context->CopyResource(output.staging.get(), texture.get());
          D3D11_MAPPED_SUBRESOURCE mapped{};
          // Mapping without the do-not-wait flag blocks until the GPU has finished the copy.
          if (SUCCEEDED(output.context->Map(output.staging.get(), 0, D3D11_MAP_READ, 0, &mapped))) {
            const std::size_t row = static_cast<std::size_t>(output.place.width) * 4;
            output.image.resize(row * static_cast<std::size_t>(output.place.height));
            // The driver may pad its rows, so RowPitch can exceed `row` and one single block copy
            // would skew the image.
            for (std::int32_t y = 0; y < output.place.height; ++y)
              std::memcpy(&output.image[row * y],
                          static_cast<const std::uint8_t*>(mapped.pData) + mapped.RowPitch * y,
                          row);
            output.context->Unmap(output.staging.get(), 0);
            // Set only after a complete copy, so a first frame that fails is never taken for a
            // usable image.
            output.filled = ok = true;
          }
        }
      }
    }
  }
  // Reached on success and failure alike once a frame was acquired; the next AcquireNextFrame
  // fails while one is still held.
  output.duplication->ReleaseFrame();
  return ok;
}

}  // namespace

struct DesktopDuplication::State {
  bool tried = false, usable = false;
  HMODULE d3d11 = nullptr, dxgi = nullptr;
  std::vector<Output> outputs;

  ~State() {
    // Releasing the COM objects runs code in these DLLs, so they must go before the libraries are
    // unloaded. Left to the automatic member cleanup, they would be released after this body.
    outputs.clear();
    if (d3d11 != nullptr) FreeLibrary(d3d11);
    if (dxgi != nullptr) FreeLibrary(dxgi);
  }

  // Any early return may leave libraries loaded or outputs listed; the destructor cleans both up.
  bool SetUp() {
    // Set before anything can fail, so an unsuccessful setup is not repeated on later grabs.
    tried = true;
    const char* forced = std::getenv("IMGSEEK_SCREEN_GDI");
    if (forced != nullptr && forced[0] == '1') return false;
    dxgi = LoadLibraryW(L"dxgi.dll");
    d3d11 = LoadLibraryW(L"d3d11.dll");
    if (dxgi == nullptr || d3d11 == nullptr) return false;
    auto createFactory = reinterpret_cast<CreateFactory>(
        reinterpret_cast<void*>(GetProcAddress(dxgi, "CreateDXGIFactory1")));
    auto createDevice = reinterpret_cast<CreateDevice>(
        reinterpret_cast<void*>(GetProcAddress(d3d11, "D3D11CreateDevice")));
    if (createFactory == nullptr || createDevice == nullptr) return false;
    Com<IDXGIFactory1> factory;
    if (FAILED(createFactory(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(factory.out()))))
      return false;
    Com<IDXGIAdapter1> adapter;
    for (UINT a = 0; factory->EnumAdapters1(a, adapter.out()) != DXGI_ERROR_NOT_FOUND; ++a) {
      Com<ID3D11Device> device;
      Com<ID3D11DeviceContext> context;
      // Direct3D requires the UNKNOWN driver type when an adapter is passed explicitly. An adapter
      // that yields no device is skipped.
      if (FAILED(createDevice(adapter.get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, nullptr, 0,
                              D3D11_SDK_VERSION, device.out(), nullptr, context.out())))
        continue;
      Com<IDXGIOutput> output;
      for (UINT o = 0; adapter->EnumOutputs(o, output.out()) != DXGI_ERROR_NOT_FOUND; ++o) {
        DXGI_OUTPUT_DESC desc{};
        if (FAILED(output->GetDesc(&desc)) || !desc.AttachedToDesktop) continue;
        if (desc.Rotation != DXGI_MODE_ROTATION_IDENTITY &&
            desc.Rotation != DXGI_MODE_ROTATION_UNSPECIFIED)
          return false;  // a rotated monitor's frames come unrotated: GDI serves it
        Com<IDXGIOutput1> output1;
        if (FAILED(output->QueryInterface(__uuidof(IDXGIOutput1),
                                          reinterpret_cast<void**>(output1.out()))))
          return false;
        Output entry;
        const RECT& r = desc.DesktopCoordinates;
        entry.place = {r.left, r.top, r.right - r.left, r.bottom - r.top};
        // One monitor that cannot be duplicated refuses the whole setup, since Grab would
        // otherwise show it as a black gap.
        if (FAILED(output1->DuplicateOutput(device.get(), entry.duplication.out()))) return false;
        // Monitors on one adapter share its device and context. Each entry takes a reference of
        // its own, because the local ones are released when this adapter's turn ends.
        device->AddRef(), *entry.device.out() = device.get();
        context->AddRef(), *entry.context.out() = context.get();
        outputs.push_back(std::move(entry));
      }
    }
    return !outputs.empty();
  }
};

// Creates only the empty state; libraries and devices wait for the first Grab.
DesktopDuplication::DesktopDuplication() : state_(new State) {}
DesktopDuplication::~DesktopDuplication() = default;

bool DesktopDuplication::Grab(const Rect& area, std::uint8_t* target, std::int32_t stride) {
  State& s = *state_;
  if (!s.tried) s.usable = s.SetUp();
  if (!s.usable) return false;
  // Every monitor the rectangle touches must be current; gaps between monitors stay black, as
  // GDI leaves them.
  for (Output& output : s.outputs) {
    if (Intersects(area, output.place) && !Refresh(output)) {
      // This destroys `s` and `output`, so the function has to return without using them again.
      state_.reset(new State);  // set up afresh on the next grab
      return false;
    }
  }
  // Clearing waits until the refreshes have succeeded. Only the area's own pixels are cleared, not
  // any padding up to the stride.
  for (std::int32_t y = 0; y < area.height; ++y)
    std::memset(target + static_cast<std::ptrdiff_t>(y) * stride, 0, area.width * 4u);
  for (const Output& output : s.outputs) {
    if (!Intersects(area, output.place)) continue;
    // An area from x 1800 to 2100 over monitors meeting at 1920 takes 120 pixels from the first
    // and 180 from the second, which land 480 bytes into the row.
    const std::int32_t left = std::max(area.x, output.place.x),
                       right = std::min(area.x + area.width, output.place.x + output.place.width);
    const std::int32_t top = std::max(area.y, output.place.y),
                       bottom =
                           std::min(area.y + area.height, output.place.y + output.place.height);
    for (std::int32_t y = top; y < bottom; ++y) {
      // Subtracting the monitor's origin also handles monitors left of or above the primary one:
      // with its left edge at -1280, desktop x -100 is image column 1180.
      const std::uint8_t* from =
          &output.image[(static_cast<std::size_t>(y - output.place.y) * output.place.width +
                         (left - output.place.x)) *
                        4];
      std::memcpy(target + static_cast<std::ptrdiff_t>(y - area.y) * stride + (left - area.x) * 4,
                  from, static_cast<std::size_t>(right - left) * 4);
    }
  }
  return true;
}

}  // namespace imgseek::screen
