#pragma once
// A surface's pixels in shared memory, opaque ARGB: some compositors' own
// pictures of the screen keep the alpha byte that XRGB leaves undefined. What is drawn lives in an image of our
// own; presenting copies the changed part into a buffer the compositor does
// not hold, so drawing never waits for it and never tears what it shows.


#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Libraries.h"
#include "PixelImage.h"

// The longest side of a buffer the program makes, whatever size the compositor
// asks for: what it can allocate (1 GiB at most), as other toolkits bound it.
constexpr int MaxBufferSide = 16384;

class TShmBuffers {
public:
  // Released is called when the compositor lets go of a buffer.
  TShmBuffers(wl_shm* AShm, std::function<void()> Released) : Shm(AShm), OnRelease(std::move(Released)) {}
  ~TShmBuffers();
  TShmBuffers(const TShmBuffers&) = delete;
  TShmBuffers& operator=(const TShmBuffers&) = delete;

  // Attaches Image, of which Damage changed since the last call, to Surface
  // and damages it there; the caller commits. Throws Exception when shared
  // memory cannot be had. False when the compositor holds every buffer: the
  // change waits for the next call then.
  bool Attach(wl_surface* Surface, const TPixelImage& Image, const TPixelRect& Damage);

private:
  struct TBuffer {
    TShmBuffers* Owner = nullptr;
    wl_buffer* Buffer = nullptr;
    std::uint32_t* Pixels = nullptr;
    std::size_t Bytes = 0;
    int Width = 0, Height = 0;
    bool Busy = false;      // held by the compositor until it releases it
    TPixelRect Stale;       // what changed in the image since this buffer was filled
    ~TBuffer();
  };
  TBuffer* Free(int Width, int Height);

  wl_shm* Shm;
  std::function<void()> OnRelease;
  std::vector<std::unique_ptr<TBuffer>> Buffers;
};
