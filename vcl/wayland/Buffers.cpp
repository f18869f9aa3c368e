#include "Buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "Classes.h"

namespace {

// Two suffice while the compositor releases a buffer as soon as the next is
// attached; more only while it is slow to say so.
constexpr std::size_t MaxBuffers = 4;
// A pool's size is an int32.
static_assert(4ull * MaxBufferSide * MaxBufferSide <= INT32_MAX);

[[noreturn]] void NoMemory(const char* What) {
  throw Exception(std::string("cannot share memory with the compositor: ") + What + ": " + std::strerror(errno));
}


}  // namespace

TShmBuffers::TBuffer::~TBuffer() {
  if (Buffer) wl_buffer_destroy(Buffer);
  if (Pixels) munmap(Pixels, Bytes);
}

TShmBuffers::~TShmBuffers() = default;

// A released buffer of the size, or a new one; buffers of another size go
// once the compositor lets go of them.
TShmBuffers::TBuffer* TShmBuffers::Free(int Width, int Height) {
  std::erase_if(Buffers, [&](const auto& B) { return !B->Busy && (B->Width != Width || B->Height != Height); });
  for (auto& B : Buffers)
    if (!B->Busy) return B.get();
  if (Buffers.size() >= MaxBuffers) return nullptr;

  // The window bounds its sides; this is the last word.
  if (Width <= 0 || Height <= 0 || Width > MaxBufferSide || Height > MaxBufferSide)
    throw Exception("cannot make a buffer of " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels");
  auto B = std::make_unique<TBuffer>();
  const std::size_t Stride = static_cast<std::size_t>(Width) * 4;
  B->Bytes = Stride * static_cast<std::size_t>(Height);
  const int Fd = memfd_create("parabola-pixels", MFD_CLOEXEC);
  if (Fd < 0) NoMemory("memfd_create");
  if (ftruncate(Fd, static_cast<off_t>(B->Bytes)) < 0) {
    close(Fd);
    NoMemory("ftruncate");
  }
  void* Map = mmap(nullptr, B->Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
  if (Map == MAP_FAILED) {
    close(Fd);
    NoMemory("mmap");
  }
  B->Pixels = static_cast<std::uint32_t*>(Map);
  wl_shm_pool* Pool = wl_shm_create_pool(Shm, Fd, static_cast<std::int32_t>(B->Bytes));
  B->Buffer = wl_shm_pool_create_buffer(Pool, 0, Width, Height, static_cast<std::int32_t>(Stride),
                                        WL_SHM_FORMAT_ARGB8888);
  wl_shm_pool_destroy(Pool);
  close(Fd);
  B->Width = Width;
  B->Height = Height;
  B->Stale = {0, 0, Width, Height};
  static const wl_buffer_listener Listener = {.release = [](void* Data, wl_buffer*) {
    auto* Released = static_cast<TBuffer*>(Data);
    Released->Busy = false;
    if (Released->Owner->OnRelease) Released->Owner->OnRelease();
  }};
  B->Owner = this;
  wl_buffer_add_listener(B->Buffer, &Listener, B.get());
  Buffers.push_back(std::move(B));
  return Buffers.back().get();
}

bool TShmBuffers::Attach(wl_surface* Surface, const TPixelImage& Image, const TPixelRect& Damage) {
  for (auto& B : Buffers) B->Stale = B->Stale.Unite(Damage);
  TBuffer* B = Free(Image.Width(), Image.Height());
  // Every buffer still held: the compositor gets the next change instead.
  if (!B) return false;
  const TPixelRect Copy = B->Stale.Intersect(Image.Bounds());
  for (int Y = Copy.Y; Y < Copy.Y + Copy.H; ++Y)
    std::memcpy(B->Pixels + static_cast<std::size_t>(Y) * static_cast<std::size_t>(B->Width) + Copy.X,
                Image.Row(Y) + Copy.X, static_cast<std::size_t>(Copy.W) * 4);
  B->Stale = {};
  B->Busy = true;
  wl_surface_attach(Surface, B->Buffer, 0, 0);
  // The compositor repaints only what changed since the last commit; the rest
  // of the copy only caught this buffer up.
  const TPixelRect Changed = Damage.Intersect(Image.Bounds());
  wl_surface_damage_buffer(Surface, Changed.X, Changed.Y, Changed.W, Changed.H);
  return true;
}
