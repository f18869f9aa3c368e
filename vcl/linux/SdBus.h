#pragma once
// sd-bus, loaded only once a reader wants the program: linked in, libsystemd
// and the libraries it needs would be loaded at every start, which costs more
// than the rest of the start-up of a session without a reader.

#include <systemd/sd-bus.h>

#define SD_BUS_FUNCTIONS(X)                                                                                    \
  X(sd_bus_new) X(sd_bus_set_address) X(sd_bus_set_bus_client) X(sd_bus_start) X(sd_bus_get_fd)               \
  X(sd_bus_get_events) X(sd_bus_get_timeout) X(sd_bus_process) X(sd_bus_close_unref)                      \
  X(sd_bus_get_unique_name) X(sd_bus_add_fallback) X(sd_bus_add_match) X(sd_bus_call_method_async)            \
  X(sd_bus_send) X(sd_bus_slot_unref) X(sd_bus_message_new_signal)                                              \
  X(sd_bus_message_new_method_return) X(sd_bus_message_unref) X(sd_bus_message_append)                          \
  X(sd_bus_message_open_container) X(sd_bus_message_close_container) X(sd_bus_message_read)                     \
  X(sd_bus_message_enter_container) X(sd_bus_message_exit_container) X(sd_bus_message_skip)                    \
  X(sd_bus_message_get_path) X(sd_bus_message_get_interface) X(sd_bus_message_get_member)                      \
  X(sd_bus_message_is_method_error) X(sd_bus_reply_method_errorf) X(sd_bus_message_get_sender)                 \
  X(sd_bus_message_new_method_call) X(sd_bus_call_async) X(sd_bus_wait) X(sd_bus_message_get_reply_cookie)      \
  X(sd_bus_message_get_cookie)

struct TSdBus {
#define SD_BUS_POINTER(Name) decltype(&::Name) Name = nullptr;
  SD_BUS_FUNCTIONS(SD_BUS_POINTER)
#undef SD_BUS_POINTER
};

// The library's functions, loaded on first use; null where it cannot be.
const TSdBus* SdBus();
