#pragma once
// The libraries only the Wayland backend needs (libwayland-client,
// libwayland-cursor, xkbcommon), loaded with dlopen once Wayland is chosen:
// linked in, they and theirs would be loaded at every start, an X session's
// too. The backend includes this in place of their headers: it declares their
// types, and names their functions as the loaded ones. The core protocol's
// interfaces are the program's own, made by wayland-scanner as for the other
// protocols.

#include <wayland-client-core.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#define WAYLAND_CLIENT_FUNCTIONS(X)                                                                            \
  X(wl_display_connect) X(wl_display_disconnect) X(wl_display_get_fd) X(wl_display_dispatch)                  \
  X(wl_display_dispatch_pending) X(wl_display_roundtrip) X(wl_display_flush) X(wl_display_get_error)           \
  X(wl_display_get_protocol_error) X(wl_display_prepare_read) X(wl_display_read_events)                       \
  X(wl_display_cancel_read) X(wl_log_set_handler_client) X(wl_proxy_add_listener) X(wl_proxy_destroy)         \
  X(wl_proxy_get_version) X(wl_proxy_marshal_array_flags) X(wl_proxy_set_user_data) X(wl_proxy_get_user_data)
#define WAYLAND_CURSOR_FUNCTIONS(X) \
  X(wl_cursor_theme_load) X(wl_cursor_theme_destroy) X(wl_cursor_theme_get_cursor) X(wl_cursor_image_get_buffer)
#define XKBCOMMON_FUNCTIONS(X)                                                                                 \
  X(xkb_context_new) X(xkb_context_unref) X(xkb_keymap_new_from_buffer) X(xkb_keymap_unref)                   \
  X(xkb_keymap_key_repeats) X(xkb_state_new) X(xkb_state_unref) X(xkb_state_update_mask)                     \
  X(xkb_state_key_get_one_sym) X(xkb_state_serialize_mods) X(xkb_state_key_get_utf8) \
  X(xkb_keysym_get_name)

struct TWaylandLibraries {
#define WAYLAND_POINTER(Name) decltype(&::Name) Name = nullptr;
  WAYLAND_CLIENT_FUNCTIONS(WAYLAND_POINTER)
  WAYLAND_CURSOR_FUNCTIONS(WAYLAND_POINTER)
  XKBCOMMON_FUNCTIONS(WAYLAND_POINTER)
#undef WAYLAND_POINTER
};

// Loads them on the first call; throws Exception naming the library that
// cannot be loaded, with the loader's reason.
void LoadWaylandLibraries();
// The loaded functions; only after LoadWaylandLibraries succeeded.
const TWaylandLibraries& WaylandLibraries();

// A request as the protocol headers' inline functions send it, its arguments
// typed by the compiler, through the library's array form: the variadic form
// cannot be forwarded to a function loaded at run time.
template <class T>
wl_argument WaylandArgument(T Value) {
  wl_argument Argument{};
  if constexpr (std::is_same_v<T, std::nullptr_t>)
    Argument.o = nullptr;
  else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) <= 4)
    Argument.i = Value;  // int, fixed and fd
  else if constexpr (std::is_integral_v<T>)
    Argument.u = static_cast<std::uint32_t>(Value);  // uint, and the NULL of a new id
  else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
    Argument.s = Value;
  else if constexpr (std::is_same_v<T, wl_array*>)
    Argument.a = Value;
  else if constexpr (std::is_pointer_v<T>)
    Argument.o = reinterpret_cast<wl_object*>(Value);
  else
    static_assert(std::is_pointer_v<T>, "an argument no request takes");
  return Argument;
}

template <class... T>
wl_proxy* WaylandMarshal(wl_proxy* Proxy, std::uint32_t Opcode, const wl_interface* Interface, std::uint32_t Version,
                         std::uint32_t Flags, T... Arguments) {
  wl_argument Array[sizeof...(T) + 1] = {WaylandArgument(Arguments)...};
  return WaylandLibraries().wl_proxy_marshal_array_flags(Proxy, Opcode, Interface, Version, Flags, Array);
}

// Everywhere but in the loader, the libraries' names are the loaded functions.
#ifndef WAYLAND_LIBRARIES_LOADER
#define wl_proxy_marshal_flags WaylandMarshal
#define wl_display_connect (WaylandLibraries().wl_display_connect)
#define wl_display_disconnect (WaylandLibraries().wl_display_disconnect)
#define wl_display_get_fd (WaylandLibraries().wl_display_get_fd)
#define wl_display_dispatch (WaylandLibraries().wl_display_dispatch)
#define wl_display_dispatch_pending (WaylandLibraries().wl_display_dispatch_pending)
#define wl_display_roundtrip (WaylandLibraries().wl_display_roundtrip)
#define wl_display_flush (WaylandLibraries().wl_display_flush)
#define wl_display_get_error (WaylandLibraries().wl_display_get_error)
#define wl_display_get_protocol_error (WaylandLibraries().wl_display_get_protocol_error)
#define wl_display_prepare_read (WaylandLibraries().wl_display_prepare_read)
#define wl_display_read_events (WaylandLibraries().wl_display_read_events)
#define wl_display_cancel_read (WaylandLibraries().wl_display_cancel_read)
#define wl_log_set_handler_client (WaylandLibraries().wl_log_set_handler_client)
#define wl_proxy_add_listener (WaylandLibraries().wl_proxy_add_listener)
#define wl_proxy_destroy (WaylandLibraries().wl_proxy_destroy)
#define wl_proxy_get_version (WaylandLibraries().wl_proxy_get_version)
#define wl_proxy_set_user_data (WaylandLibraries().wl_proxy_set_user_data)
#define wl_proxy_get_user_data (WaylandLibraries().wl_proxy_get_user_data)
#define wl_cursor_theme_load (WaylandLibraries().wl_cursor_theme_load)
#define wl_cursor_theme_destroy (WaylandLibraries().wl_cursor_theme_destroy)
#define wl_cursor_theme_get_cursor (WaylandLibraries().wl_cursor_theme_get_cursor)
#define wl_cursor_image_get_buffer (WaylandLibraries().wl_cursor_image_get_buffer)
#define xkb_context_new (WaylandLibraries().xkb_context_new)
#define xkb_context_unref (WaylandLibraries().xkb_context_unref)
#define xkb_keymap_new_from_buffer (WaylandLibraries().xkb_keymap_new_from_buffer)
#define xkb_keymap_unref (WaylandLibraries().xkb_keymap_unref)
#define xkb_keymap_key_repeats (WaylandLibraries().xkb_keymap_key_repeats)
#define xkb_state_new (WaylandLibraries().xkb_state_new)
#define xkb_state_unref (WaylandLibraries().xkb_state_unref)
#define xkb_state_update_mask (WaylandLibraries().xkb_state_update_mask)
#define xkb_state_key_get_one_sym (WaylandLibraries().xkb_state_key_get_one_sym)
#define xkb_state_serialize_mods (WaylandLibraries().xkb_state_serialize_mods)
#define xkb_state_key_get_utf8 (WaylandLibraries().xkb_state_key_get_utf8)
#define xkb_keysym_get_name (WaylandLibraries().xkb_keysym_get_name)

// The protocols' inline requests, which now send through the loaded library.
#include <wayland-client-protocol.h>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
#endif
