/*
 * Round-trips D-Bus messages through readValue and compares the GVariants' printed text with the
 * values put in. The fixture owns a started sd-bus connection; message() fills, seals and rewinds
 * a message on it, and readAll() reads it value by value and joins the text with spaces. Most
 * tests only supply a lambda that appends values. The end-of-message case calls readValue itself,
 * since readAll() stops before reaching it.
 */
#include "message_value.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace tunewhisk::mpris {
namespace {

// Messages built on a connection over a socket pair that nothing answers:
// enough for sd-bus to make them, and nothing is ever sent.
class MessageValueTest : public testing::Test {
 protected:
  // The descriptor has to be set before the start. One end of the pair serves as both input and
  // output.
  MessageValueTest() {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets_), 0);
    sd_bus_new(&bus_);
    sd_bus_set_fd(bus_, sockets_[0], sockets_[0]);
    EXPECT_GE(sd_bus_start(bus_), 0);
  }
  ~MessageValueTest() override {
    sd_bus_close(bus_);
    sd_bus_unref(bus_);
    // Only the far end is closed here: sd_bus_set_fd gave sockets_[0] to the bus, which closes it.
    close(sockets_[1]);
  }

  // The message that `append` fills, sealed and ready to read.
  sd_bus_message* message(const std::function<int(sd_bus_message*)>& append) {
    sd_bus_message* made = nullptr;
    EXPECT_GE(sd_bus_message_new_method_call(bus_, &made, "org.example", "/", "org.example", "M"), 0);
    EXPECT_GE(append(made), 0);
    // A message can be read only once sealed, and its cookie must not be zero, so the first one
    // used is 1. Rewinding with 1 goes back to the start of the whole message, not just of the
    // current container.
    EXPECT_GE(sd_bus_message_seal(made, ++cookie_, 0), 0);
    EXPECT_GE(sd_bus_message_rewind(made, 1), 0);
    return made;
  }

  // Every value of the message, printed with their types; "<unreadable>"
  // where one could not be read.
  std::string readAll(const std::function<int(sd_bus_message*)>& append) {
    sd_bus_message* made = message(append);
    std::string printed;
    while (sd_bus_message_at_end(made, true) == 0) {
      GVariant* value = readValue(made);
      if (value == nullptr) {
        printed += "<unreadable>";
        // Reading on could meet the same value again and never reach the end.
        break;
      }
      gchar* text = g_variant_print(value, TRUE);
      printed += printed.empty() ? text : std::string(" ") + text;
      g_free(text);
      g_variant_unref(value);
    }
    sd_bus_message_unref(made);
    return printed;
  }

  int sockets_[2] = {-1, -1};
  sd_bus* bus_ = nullptr;
  std::uint64_t cookie_ = 0;
};

TEST_F(MessageValueTest, ReadsEveryBasicType) {
  std::string read = readAll([](sd_bus_message* m) {
    // The 64-bit values need the macros: sd-bus takes eight bytes from the variable arguments for
    // x and t, and a plain int would be misread.
    return sd_bus_message_append(m, "ybnqiuxtdsog", 7, 1, -3, 4, -5, 6, INT64_C(-7), UINT64_C(8), 2.5, "text", "/a/b",
                                 "a{sv}");
  });
  EXPECT_EQ(read,
            "byte 0x07 true int16 -3 uint16 4 -5 uint32 6 int64 -7 uint64 8 2.5 'text' "
            "objectpath '/a/b' signature 'a{sv}'");
}

TEST_F(MessageValueTest, ReadsNestedContainers) {
  const struct {
    const char* name;
    std::function<int(sd_bus_message*)> append;
    const char* printed;
  } cases[] = {
      {"player properties",
       [](sd_bus_message* m) {
         // The number after an array signature is its entry count, and each variant is given as
         // its signature followed by its content.
         return sd_bus_message_append(m, "a{sv}", 2, "PlaybackStatus", "s", "Playing", "Metadata", "a{sv}", 2,
                                      "xesam:artist", "as", 2, "A", "B", "mpris:length", "x", INT64_C(215500000));
       },
       "{'PlaybackStatus': <'Playing'>, 'Metadata': <{'xesam:artist': <['A', 'B']>, "
       "'mpris:length': <int64 215500000>}>}"},
      {"empty array", [](sd_bus_message* m) { return sd_bus_message_append(m, "as", 0); }, "@as []"},
      {"struct in an array", [](sd_bus_message* m) { return sd_bus_message_append(m, "a(si)", 2, "x", 1, "y", 2); },
       "[('x', 1), ('y', 2)]"},
      {"variant in a variant", [](sd_bus_message* m) { return sd_bus_message_append(m, "v", "v", "d", 1.5); },
       "<<1.5>>"},
      {"integer-keyed dictionary", [](sd_bus_message* m) { return sd_bus_message_append(m, "a{ib}", 1, 3, 0); },
       "{3: false}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readAll(c.append), c.printed) << c.name;
  }
}

TEST_F(MessageValueTest, RefusesMoreValuesThanAPlayerNeeds) {
  auto bytes = [](std::size_t count) {
    return [count](sd_bus_message* m) {
      std::string data(count, 'x');
      return sd_bus_message_append_array(m, 'y', data.data(), data.size());
    };
  };
  // The array itself counts as one value: 65535 bytes make 65536 values and pass, one more byte
  // makes 65537 and is refused.
  EXPECT_NE(readAll(bytes(maxValuesPerMessage - 1)), "<unreadable>");
  EXPECT_EQ(readAll(bytes(maxValuesPerMessage)), "<unreadable>");
}

TEST_F(MessageValueTest, EndOfMessageGivesNull) {
  sd_bus_message* empty = message([](sd_bus_message*) { return 0; });
  EXPECT_EQ(readValue(empty), nullptr);
  sd_bus_message_unref(empty);
}

}  // namespace
}  // namespace tunewhisk::mpris
