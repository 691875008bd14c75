/*
 * Copies the next value of a D-Bus message, however nested, into a GVariant of the same shape.
 * Reader::value peeks at the type and hands over to a reader for basic values, texts or
 * containers, and the container readers call value again for their contents. They all advance the
 * message's single read position, so each container entered must be read to its end and exited
 * before the next value. Any failure comes back as null through every level, and readValue turns
 * the finished floating value into a reference the caller must release.
 */
#include "message_value.h"

#include <cstdint>
#include <string>

namespace tunewhisk::mpris {

namespace {

// D-Bus nests at most 64 containers; one more level than that is refused.
constexpr int maxDepth = 65;

// One Reader serves one top-level value, so count_ runs on across all nesting levels.
class Reader {
 public:
  explicit Reader(sd_bus_message* message) : message_(message) {}

  // Null when the value cannot be read; floating otherwise.
  GVariant* value(int depth) {
    char type = 0;
    const char* contents = nullptr;
    // Containers count as values too: {'a': <1>} uses five, for the array, the entry, the key, the
    // variant and the number, which sits at depth 3.
    if (depth > maxDepth || ++count_ > maxValuesPerMessage) return nullptr;
    if (sd_bus_message_peek_type(message_, &type, &contents) <= 0) return nullptr;
    switch (type) {
      case SD_BUS_TYPE_BYTE: return basic<std::uint8_t>(type, g_variant_new_byte);
      // sd-bus stores a boolean through an int pointer, so reading into a bool would write past
      // it.
      case SD_BUS_TYPE_BOOLEAN: return basic<int>(type, [](int b) { return g_variant_new_boolean(b != 0); });
      case SD_BUS_TYPE_INT16: return basic<std::int16_t>(type, g_variant_new_int16);
      case SD_BUS_TYPE_UINT16: return basic<std::uint16_t>(type, g_variant_new_uint16);
      case SD_BUS_TYPE_INT32: return basic<std::int32_t>(type, g_variant_new_int32);
      case SD_BUS_TYPE_UINT32: return basic<std::uint32_t>(type, g_variant_new_uint32);
      case SD_BUS_TYPE_INT64: return basic<std::int64_t>(type, g_variant_new_int64);
      case SD_BUS_TYPE_UINT64: return basic<std::uint64_t>(type, g_variant_new_uint64);
      case SD_BUS_TYPE_DOUBLE: return basic<double>(type, g_variant_new_double);
      case SD_BUS_TYPE_UNIX_FD: return basic<int>(type, g_variant_new_handle);
      case SD_BUS_TYPE_STRING: return text(type);
      case SD_BUS_TYPE_OBJECT_PATH: return text(type);
      case SD_BUS_TYPE_SIGNATURE: return text(type);
      case SD_BUS_TYPE_VARIANT: return variant(contents, depth);
      case SD_BUS_TYPE_ARRAY: return array(contents, depth);
      case SD_BUS_TYPE_STRUCT: return tuple(type, contents, depth);
      case SD_BUS_TYPE_DICT_ENTRY: return tuple(type, contents, depth);
      default: return nullptr;
    }
  }

 private:
  // Basic must be exactly the type sd-bus writes for this type code, since the pointer is passed
  // untyped and the compiler cannot check it.
  template <typename Basic, typename Make>
  GVariant* basic(char type, Make make) {
    Basic value{};
    if (sd_bus_message_read_basic(message_, type, &value) <= 0) return nullptr;
    return make(value);
  }

  // sd-bus has checked strings, paths and signatures; GLib checks again
  // before it takes them, so a disagreement fails the read, never GLib.
  GVariant* text(char type) {
    const char* read = nullptr;
    if (sd_bus_message_read_basic(message_, type, &read) <= 0 || read == nullptr) return nullptr;
    switch (type) {
      case SD_BUS_TYPE_STRING: return g_utf8_validate(read, -1, nullptr) ? g_variant_new_string(read) : nullptr;
      case SD_BUS_TYPE_OBJECT_PATH: return g_variant_is_object_path(read) ? g_variant_new_object_path(read) : nullptr;
      // Only signatures get here, as value calls text for just three types.
      default: return g_variant_is_signature(read) ? g_variant_new_signature(read) : nullptr;
    }
  }

  GVariant* variant(const char* contents, int depth) {
    if (sd_bus_message_enter_container(message_, SD_BUS_TYPE_VARIANT, contents) <= 0) {
      return nullptr;
    }
    GVariant* inner = value(depth + 1);
    if (inner == nullptr || sd_bus_message_exit_container(message_) < 0) {
      return discard(inner);
    }
    // The new variant takes over the floating inner value, so nothing is left to release.
    return g_variant_new_variant(inner);
  }

  GVariant* array(const char* contents, int depth) {
    std::string arrayType = std::string("a") + contents;
    if (!g_variant_type_string_is_valid(arrayType.c_str()) ||
        sd_bus_message_enter_container(message_, SD_BUS_TYPE_ARRAY, contents) <= 0) {
      return nullptr;
    }
    GVariantBuilder elements;
    // The builder gets the full element type, such as a{sv} for contents {sv}, so that an empty
    // array can still be built with its proper type.
    g_variant_builder_init(&elements, G_VARIANT_TYPE(arrayType.c_str()));
    for (;;) {
      // False asks about the end of the current container, not of the whole message.
      int atEnd = sd_bus_message_at_end(message_, false);
      if (atEnd < 0) return clear(elements);
      if (atEnd > 0) break;
      GVariant* element = value(depth + 1);
      // A single unreadable element fails the whole array, and clearing the builder releases the
      // elements already added.
      if (element == nullptr) return clear(elements);
      g_variant_builder_add_value(&elements, element);
    }
    if (sd_bus_message_exit_container(message_) < 0) return clear(elements);
    return g_variant_builder_end(&elements);
  }

  // A struct or a dict entry: its members in order.
  GVariant* tuple(char type, const char* contents, int depth) {
    if (sd_bus_message_enter_container(message_, type, contents) <= 0) return nullptr;
    GVariantBuilder members;
    // The general types are enough here because the members settle the exact one.
    g_variant_builder_init(&members, type == SD_BUS_TYPE_STRUCT ? G_VARIANT_TYPE_TUPLE : G_VARIANT_TYPE_DICT_ENTRY);
    for (;;) {
      int atEnd = sd_bus_message_at_end(message_, false);
      if (atEnd < 0) return clear(members);
      if (atEnd > 0) break;
      GVariant* member = value(depth + 1);
      if (member == nullptr) return clear(members);
      g_variant_builder_add_value(&members, member);
    }
    if (sd_bus_message_exit_container(message_) < 0) return clear(members);
    return g_variant_builder_end(&members);
  }

  static GVariant* discard(GVariant* value) {
    // The value is still floating, so it is sunk first to own the reference that is then dropped.
    if (value != nullptr) g_variant_unref(g_variant_ref_sink(value));
    return nullptr;
  }

  static GVariant* clear(GVariantBuilder& builder) {
    g_variant_builder_clear(&builder);
    return nullptr;
  }

  sd_bus_message* message_;
  std::size_t count_ = 0;
};

}  // namespace

// On failure the message may be left partway through the value, inside containers already entered.
GVariant* readValue(sd_bus_message* message) {
  GVariant* value = Reader(message).value(0);
  return value == nullptr ? nullptr : g_variant_ref_sink(value);
}

}  // namespace tunewhisk::mpris
