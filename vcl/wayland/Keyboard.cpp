#include "Keyboard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace {
// The compositor's key codes are evdev's; xkb's are those plus 8.
constexpr std::uint32_t EvdevOffset = 8;
// Keymaps are tens of kilobytes; a larger one is a lie, not a keymap.
constexpr std::uint32_t MaxKeymapSize = 16u << 20;
}  // namespace

TKeyboardMap::~TKeyboardMap() {
  if (State) xkb_state_unref(State);
  if (Keymap) xkb_keymap_unref(Keymap);
  if (Context) xkb_context_unref(Context);
}

bool TKeyboardMap::Load(int Fd, std::uint32_t Size) {
  // The text is read only when the file says it holds the size it came with:
  // mapped past the file's end, its pages would kill the reader with SIGBUS.
  // Read rather than mapped, a file cut short meanwhile only reads short.
  struct stat File{};
  const bool Whole = Size > 1 && Size <= MaxKeymapSize && fstat(Fd, &File) == 0 && S_ISREG(File.st_mode) &&
                     File.st_size >= 0 && static_cast<std::uint64_t>(File.st_size) >= Size;
  std::string Text;
  if (Whole) {
    Text.resize(Size);
    std::size_t Read = 0;
    while (Read < Size) {
      const ssize_t N = pread(Fd, Text.data() + Read, Size - Read, static_cast<off_t>(Read));
      if (N < 0 && errno == EINTR) continue;
      if (N <= 0) break;
      Read += static_cast<std::size_t>(N);
    }
    if (Read < Size) Text.clear();
  }
  close(Fd);
  // The text ends in a NUL, which is not the keymap's.
  if (Text.empty()) return false;
  Text.resize(Text.find('\0') == std::string::npos ? Text.size() : Text.find('\0'));
  if (Text.empty()) return false;
  Pending = std::move(Text);
  return true;
}

void TKeyboardMap::Compile() {
  if (Pending.empty()) return;
  const std::string Text = std::move(Pending);
  Pending.clear();
  if (!Context) Context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!Context) return;
  xkb_keymap* Map = xkb_keymap_new_from_buffer(Context, Text.data(), Text.size(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                               XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!Map) return;
  xkb_state* NewState = xkb_state_new(Map);
  if (!NewState) {
    xkb_keymap_unref(Map);
    return;
  }
  if (State) xkb_state_unref(State);
  if (Keymap) xkb_keymap_unref(Keymap);
  Keymap = Map;
  State = NewState;
  xkb_state_update_mask(State, Mask[0], Mask[1], Mask[2], 0, 0, Mask[3]);
}

void TKeyboardMap::Modifiers(std::uint32_t Depressed, std::uint32_t Latched, std::uint32_t Locked,
                             std::uint32_t Group) {
  Mask[0] = Depressed;
  Mask[1] = Latched;
  Mask[2] = Locked;
  Mask[3] = Group;
  if (State) xkb_state_update_mask(State, Depressed, Latched, Locked, 0, 0, Group);
}

TKey TKeyboardMap::KeyOf(std::uint32_t Key) {
  Compile();
  if (!State) return TKey::Other;
  switch (xkb_state_key_get_one_sym(State, Key + EvdevOffset)) {
    case XKB_KEY_space: return TKey::Space;
    case XKB_KEY_Return: case XKB_KEY_KP_Enter: return TKey::Enter;
    case XKB_KEY_Escape: return TKey::Escape;
    default: return TKey::Other;
  }
}

bool TKeyboardMap::Repeats(std::uint32_t Key) {
  Compile();
  return Keymap && xkb_keymap_key_repeats(Keymap, Key + EvdevOffset);
}

TReaderKey TKeyboardMap::ReaderKey(std::uint32_t Key, bool Pressed, std::uint32_t Time) {
  Compile();
  TReaderKey R;
  R.Pressed = Pressed;
  R.Code = Key + EvdevOffset;
  R.Time = Time;
  if (!State) return R;
  const xkb_keysym_t Sym = xkb_state_key_get_one_sym(State, R.Code);
  R.Symbol = Sym;
  // The core modifiers come first in every keymap, in X's order.
  R.Modifiers = xkb_state_serialize_mods(State, XKB_STATE_MODS_EFFECTIVE) & 0xFF;
  char Text[32] = {};
  const int Length = xkb_state_key_get_utf8(State, R.Code, Text, sizeof Text);
  R.IsText = Length > 0 && Length < static_cast<int>(sizeof Text) && static_cast<unsigned char>(Text[0]) >= 0x20 &&
             Text[0] != 0x7F;
  if (R.IsText) {
    R.Text.assign(Text, static_cast<std::size_t>(Length));
  } else {
    char Name[64] = {};
    if (xkb_keysym_get_name(Sym, Name, sizeof Name) > 0) R.Text = Name;
  }
  return R;
}
