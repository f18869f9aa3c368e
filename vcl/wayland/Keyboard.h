#pragma once
// The compositor's keymap through xkbcommon: which of the layer's keys a
// hardware key is, and whether it repeats while held. The keymap's text is
// kept as it comes and compiled only when a key needs it, or when the loop
// has nothing else to do: no frame waits for it.

#include <cstdint>
#include <string>

#include "AtspiBridge.h"
#include "Input.h"
#include "Libraries.h"

class TKeyboardMap {
public:
  TKeyboardMap() = default;
  ~TKeyboardMap();
  TKeyboardMap(const TKeyboardMap&) = delete;
  TKeyboardMap& operator=(const TKeyboardMap&) = delete;

  // The keymap the compositor sent as text in shared memory, taking Fd; false
  // when it is unusable (the last usable one stays).
  bool Load(int Fd, std::uint32_t Size);
  // Compiles a keymap that came and has not been compiled yet.
  void Compile();
  bool Uncompiled() const { return !Pending.empty(); }
  void Modifiers(std::uint32_t Depressed, std::uint32_t Latched, std::uint32_t Locked, std::uint32_t Group);
  // Key is the compositor's key code (evdev's).
  TKey KeyOf(std::uint32_t Key);
  bool Repeats(std::uint32_t Key);
  // The key as a reader's listener takes it.
  TReaderKey ReaderKey(std::uint32_t Key, bool Pressed, std::uint32_t Time);

private:
  xkb_context* Context = nullptr;
  xkb_keymap* Keymap = nullptr;
  xkb_state* State = nullptr;
  std::string Pending;  // a keymap's text not compiled yet
  std::uint32_t Mask[4] = {};  // the last modifiers, for a state compiled later
};
