// Reading D-Bus messages into GVariants: whatever a player's reply holds
// (any value of any D-Bus type) reads back as that same value. The input is
// a GVariant type string, a NUL, and the value's serialised bytes; the value
// goes into a message the way sd-bus would carry it, and readValue must give
// it back unchanged (or refuse a message with too many values).
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "message_value.h"

using namespace tunewhisk::mpris;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// A connection over a socket pair that nothing answers: enough to make
// messages on.
sd_bus* messageMaker() {
  static sd_bus* bus = [] {
    int sockets[2];
    sd_bus* made = nullptr;
    check(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) == 0);
    check(sd_bus_new(&made) >= 0 && sd_bus_set_fd(made, sockets[0], sockets[0]) >= 0 && sd_bus_start(made) >= 0);
    return made;
  }();
  return bus;
}

template <typename Basic>
bool appendBasic(sd_bus_message* message, char type, Basic value) {
  return sd_bus_message_append_basic(message, type, &value) >= 0;
}

// Appends `value` as sd-bus carries it; false for what D-Bus cannot carry
// (maybe types, empty structs, file descriptors, nesting too deep).
bool append(sd_bus_message* message, GVariant* value, std::size_t& count) {
  ++count;
  const char* type = g_variant_get_type_string(value);
  switch (type[0]) {
    case 'y': return appendBasic(message, 'y', g_variant_get_byte(value));
    case 'b': return appendBasic(message, 'b', int{g_variant_get_boolean(value)});
    case 'n': return appendBasic(message, 'n', g_variant_get_int16(value));
    case 'q': return appendBasic(message, 'q', g_variant_get_uint16(value));
    case 'i': return appendBasic(message, 'i', g_variant_get_int32(value));
    case 'u': return appendBasic(message, 'u', g_variant_get_uint32(value));
    case 'x': return appendBasic(message, 'x', g_variant_get_int64(value));
    case 't': return appendBasic(message, 't', g_variant_get_uint64(value));
    case 'd': return appendBasic(message, 'd', g_variant_get_double(value));
    case 's':
    case 'o':
    case 'g': return sd_bus_message_append_basic(message, type[0], g_variant_get_string(value, nullptr)) >= 0;
    default: break;
  }
  char container = 0;
  std::string contents;
  if (type[0] == 'v') {
    container = 'v';
    GVariant* inner = g_variant_get_variant(value);
    contents = g_variant_get_type_string(inner);
    g_variant_unref(inner);
  } else if (type[0] == 'a') {
    container = 'a';
    contents = type + 1;
  } else if (type[0] == '(' || type[0] == '{') {
    container = type[0] == '(' ? 'r' : 'e';
    contents = std::string(type + 1, std::strlen(type) - 2);
    if (contents.empty()) return false;  // D-Bus has no empty struct
  } else {
    return false;
  }
  if (sd_bus_message_open_container(message, container, contents.c_str()) < 0) return false;
  std::size_t children = g_variant_n_children(value);
  for (std::size_t i = 0; i < children; ++i) {
    GVariant* child = g_variant_get_child_value(value, i);
    bool appended = append(message, child, count);
    g_variant_unref(child);
    if (!appended) return false;
  }
  return sd_bus_message_close_container(message) >= 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const void* end = std::memchr(bytes, '\0', size);
  if (end == nullptr) return 0;
  std::string type(reinterpret_cast<const char*>(bytes));
  std::size_t offset = type.size() + 1;
  if (!g_variant_type_string_is_valid(type.c_str()) || !g_variant_type_is_definite(G_VARIANT_TYPE(type.c_str()))) {
    return 0;
  }
  GBytes* data = g_bytes_new(bytes + offset, size - offset);
  GVariant* given = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE(type.c_str()), data, FALSE));
  g_bytes_unref(data);
  GVariant* value = g_variant_get_normal_form(given);
  g_variant_unref(given);

  sd_bus_message* message = nullptr;
  check(sd_bus_message_new_method_call(messageMaker(), &message, "org.example", "/", "org.example", "M") >= 0);
  std::size_t count = 0;
  if (append(message, value, count) && sd_bus_message_seal(message, 1, 0) >= 0 &&
      sd_bus_message_rewind(message, 1) >= 0) {
    GVariant* read = readValue(message);
    if (count > maxValuesPerMessage) {
      check(read == nullptr);
    } else {
      check(read != nullptr && g_variant_equal(read, value));
    }
    if (read != nullptr) g_variant_unref(read);
  }
  sd_bus_message_unref(message);
  g_variant_unref(value);
  return 0;
}
