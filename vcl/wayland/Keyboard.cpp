#include "Keyboard.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace {
// The compositor's key codes are evdev's; xkb's are those plus 8.
constexpr std::uint32_t EvdevOffset = 8;
}  // namespace

TKeyboardMap::~TKeyboardMap() {
  if (State) xkb_state_unref(State);
  if (Keymap) xkb_keymap_unref(Keymap);
  if (Context) xkb_context_unref(Context);
}

bool TKeyboardMap::Load(int Fd, std::uint32_t Size) {
  // Pages mapped past the end of the file kill the reader with SIGBUS: a file
  // shorter than the size it came with is no keymap at all.
  struct stat File{};
  const bool Whole = Size > 0 && fstat(Fd, &File) == 0 && S_ISREG(File.st_mode) && File.st_size >= 0 &&
                     static_cast<std::uint64_t>(File.st_size) >= Size;
  void* Text = Whole ? mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, Fd, 0) : MAP_FAILED;
  close(Fd);
  if (!Context) Context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (Text == MAP_FAILED || !Context) return false;
  xkb_keymap* Map = xkb_keymap_new_from_buffer(Context, static_cast<const char*>(Text), Size - 1,
                                               XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(Text, Size);
  if (!Map) return false;
  xkb_state* NewState = xkb_state_new(Map);
  if (!NewState) {
    xkb_keymap_unref(Map);
    return false;
  }
  if (State) xkb_state_unref(State);
  if (Keymap) xkb_keymap_unref(Keymap);
  Keymap = Map;
  State = NewState;
  return true;
}

void TKeyboardMap::Modifiers(std::uint32_t Depressed, std::uint32_t Latched, std::uint32_t Locked,
                             std::uint32_t Group) {
  if (State) xkb_state_update_mask(State, Depressed, Latched, Locked, 0, 0, Group);
}

TKey TKeyboardMap::KeyOf(std::uint32_t Key) const {
  if (!State) return TKey::Other;
  switch (xkb_state_key_get_one_sym(State, Key + EvdevOffset)) {
    case XKB_KEY_space: return TKey::Space;
    case XKB_KEY_Return: case XKB_KEY_KP_Enter: return TKey::Enter;
    case XKB_KEY_Escape: return TKey::Escape;
    default: return TKey::Other;
  }
}

bool TKeyboardMap::Repeats(std::uint32_t Key) const {
  return Keymap && xkb_keymap_key_repeats(Keymap, Key + EvdevOffset);
}
