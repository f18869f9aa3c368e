#pragma once
// The compositor's keymap through xkbcommon: which of the layer's keys a
// hardware key is, and whether it repeats while held.

#include <cstdint>

#include "Input.h"
#include "Libraries.h"

class TKeyboardMap {
public:
  TKeyboardMap() = default;
  ~TKeyboardMap();
  TKeyboardMap(const TKeyboardMap&) = delete;
  TKeyboardMap& operator=(const TKeyboardMap&) = delete;

  // The keymap the compositor sent as text in shared memory; false when it is unusable.
  bool Load(int Fd, std::uint32_t Size);
  void Modifiers(std::uint32_t Depressed, std::uint32_t Latched, std::uint32_t Locked, std::uint32_t Group);
  // Key is the compositor's key code (evdev's).
  TKey KeyOf(std::uint32_t Key) const;
  bool Repeats(std::uint32_t Key) const;

private:
  xkb_context* Context = nullptr;
  xkb_keymap* Keymap = nullptr;
  xkb_state* State = nullptr;
};
