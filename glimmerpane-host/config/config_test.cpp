/*
 * Checks how settings text becomes a ConfigFile and how a position goes back to disk. The parsing
 * tests feed literal JSON to parseConfig and look at the settings, the problems and the writable
 * flag together, since a wrong value and a malformed file must end differently. The file tests go
 * through loadConfig and savePosition in a temporary folder.
 */
#include "config/config.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "temp_dir_fixture.h"

namespace gp::host {
namespace {

using nlohmann::json;

TEST(Config, ReadsKeysAndKeepsDefaultsForWrongOnes) {
  ConfigFile file = parseConfig(R"({"style":"wide","showTrack":false,"lockPosition":false,"soundOnUnlock":true,
    "positionX":0.2,"positionY":1,"lyricsDirectory":"~/lyrics","showWithoutLyrics":false,
    "appearance":{"background":"solid","backgroundColor":"#102030"}})");
  EXPECT_TRUE(file.problems.empty());
  EXPECT_TRUE(file.writable);
  const Config& c = file.config;
  EXPECT_EQ(c.style, "wide");
  EXPECT_FALSE(c.showTrack);
  EXPECT_FALSE(c.lockPosition);
  EXPECT_TRUE(c.soundOnUnlock);
  EXPECT_EQ(c.positionX, 0.2);
  EXPECT_EQ(c.positionY, 1);
  EXPECT_EQ(c.lyricsDirectory, "~/lyrics");
  EXPECT_FALSE(c.showWithoutLyrics);
  EXPECT_EQ(c.appearance["backgroundColor"], "#102030");

  // Six keys, each wrong in its own way: wrong types, fractions just outside 0 to 1, an array for
  // an object, and a null, which counts as present. That makes six problems, yet the file stays
  // writable because it is still a JSON object.
  ConfigFile wrong = parseConfig(R"({"style":3,"showTrack":"no","positionX":1.5,"positionY":-0.1,
    "appearance":[],"lockPosition":null})");
  EXPECT_EQ(wrong.problems.size(), 6u);
  EXPECT_TRUE(wrong.writable);
  Config defaults;
  EXPECT_EQ(wrong.config.style, defaults.style);
  EXPECT_EQ(wrong.config.showTrack, defaults.showTrack);
  EXPECT_EQ(wrong.config.positionX, defaults.positionX);
  EXPECT_EQ(wrong.config.positionY, defaults.positionY);
  EXPECT_EQ(wrong.config.appearance, json::object());
  EXPECT_EQ(wrong.config.lockPosition, defaults.lockPosition);
}

TEST(Config, OnlineLyricsAreOffUnlessAsked) {
  Config defaults;
  EXPECT_FALSE(defaults.onlineLyrics);
  EXPECT_EQ(defaults.lyricsServer, "https://lrclib.net");
  ConfigFile file = parseConfig(R"({"onlineLyrics":true,"lyricsServer":"http://127.0.0.1:8080/"})");
  EXPECT_TRUE(file.problems.empty());
  EXPECT_TRUE(file.config.onlineLyrics);
  EXPECT_EQ(file.config.lyricsServer, "http://127.0.0.1:8080/");
  // Only the type of lyricsServer is tested, so false is refused while any string would be taken.
  ConfigFile wrong = parseConfig(R"({"onlineLyrics":"yes","lyricsServer":false})");
  EXPECT_EQ(wrong.problems.size(), 2u);
  EXPECT_FALSE(wrong.config.onlineLyrics);
  EXPECT_EQ(wrong.config.lyricsServer, defaults.lyricsServer);
}

TEST(Config, UnknownKeysAndValuesOutsideTheSetAreNamed) {
  struct Case {
    const char* text;
    std::vector<std::string> problems;  // each problem contains its string
  };
  // Problems are compared by position. In the third case the wrong style comes first, as known
  // keys are read before unknown ones are looked for; the unknown ones follow in the sorted order
  // of the JSON object, showTrak before style2.
  const Case cases[] = {
      {R"({"style":"Vinyl"})", {"\"style\" should be \"standard\", \"vinyl\" or \"wide\"; using the default"}},
      {R"({"showTrak":false})", {"unknown key \"showTrak\" is ignored (the keys are appearance, style, showTrack,"}},
      {R"({"style":"Vinyl","showTrak":false,"style2":1})", {"\"style\"", "\"showTrak\"", "\"style2\""}},
      {R"({"style":"vinyl"})", {}},
  };
  for (const auto& c : cases) {
    ConfigFile file = parseConfig(c.text);
    // Stops the test on a mismatch, because the loop below indexes file.problems by the expected
    // count.
    ASSERT_EQ(file.problems.size(), c.problems.size()) << c.text;
    for (std::size_t i = 0; i < c.problems.size(); ++i) {
      EXPECT_NE(file.problems[i].find(c.problems[i]), std::string::npos) << file.problems[i];
    }
    EXPECT_TRUE(file.writable) << c.text;
  }
  EXPECT_EQ(parseConfig(R"({"style":"Vinyl"})").config.style, "standard");
  EXPECT_EQ(parseConfig(R"({"style":"vinyl"})").config.style, "vinyl");
}

TEST(Config, MalformedFilesGiveDefaultsAndAreNotWritable) {
  struct Case {
    const char* text;
    bool writable;
  };
  // Blank text counts as a new file. The others fail either in the parser (a cut-off object, a
  // trailing comma, a second document, a number too large for a double) or afterwards for not
  // being an object.
  const Case cases[] = {
      {"", true},          {"  \n", true},        {"{", false},     {"[]", false},
      {"\"text\"", false}, {"{\"a\":1,}", false}, {"{} {}", false}, {"{\"positionX\": 1e400}", false},
  };
  for (const auto& c : cases) {
    ConfigFile file = parseConfig(c.text);
    EXPECT_EQ(file.writable, c.writable) << c.text;
    // One column serves both checks: in these cases a file is writable exactly when it has no
    // problems.
    EXPECT_EQ(file.problems.empty(), c.writable) << c.text;
    EXPECT_EQ(file.config.style, Config{}.style) << c.text;
  }
  EXPECT_NE(parseConfig("{\n  \"style\": \"wide\",\n}").problems.at(0).find("line 3"), std::string::npos);
}

TEST(Config, SavesThePositionAtomicallyKeepingOtherKeys) {
  TempDir dir;
  std::string path = dir.path("nested/glimmerpane/config.json");
  // Neither folder exists yet, so the save below has to create both.
  ConfigFile fresh = loadConfig(path);
  EXPECT_TRUE(fresh.problems.empty());
  std::string error;
  ASSERT_TRUE(savePosition(fresh, path, 0.3, 0.7, error)) << error;
  EXPECT_EQ(loadConfig(path).config.positionY, 0.7);

  dir.write("nested/glimmerpane/config.json", R"({"style":"vinyl","future":{"x":1}})");
  ConfigFile file = loadConfig(path);
  ASSERT_TRUE(savePosition(file, path, 0.1, 0.9, error)) << error;
  // Compared as parsed JSON, so key order and indentation do not matter; the unknown key "future"
  // must survive with its nested value.
  json saved = json::parse(dir.read("nested/glimmerpane/config.json"));
  EXPECT_EQ(saved, json::parse(R"({"style":"vinyl","future":{"x":1},"positionX":0.1,"positionY":0.9})"));
}

TEST(Config, MalformedFileIsNeverOverwritten) {
  TempDir dir;
  std::string path = dir.write("config.json", "{\"style\": \"wide\",");
  ConfigFile file = loadConfig(path);
  EXPECT_FALSE(file.writable);
  std::string error;
  EXPECT_FALSE(savePosition(file, path, 0.4, 0.6, error));
  EXPECT_FALSE(error.empty());
  // The bytes must be the same, not just the meaning, since this text does not parse.
  EXPECT_EQ(dir.read("config.json"), "{\"style\": \"wide\",");
  // The position holds for this run all the same.
  EXPECT_EQ(file.config.positionX, 0.4);
}

TEST(Config, SpecialOrHugeFilesAreNotRead) {
  TempDir dir;
  // A FIFO with no writer would block a plain read forever.
  ASSERT_EQ(::mkfifo(dir.path("fifo.json").c_str(), 0600), 0);
  ConfigFile fifo = loadConfig(dir.path("fifo.json"));
  EXPECT_FALSE(fifo.writable);
  // The one problem shows that the read was refused; had the FIFO been taken as empty text, there
  // would be none.
  EXPECT_EQ(fifo.problems.size(), 1u);

  // The limit plus 12 bytes of JSON around it. The text is valid JSON and its bad style alone
  // would leave it writable, so false here comes from the size.
  std::string huge = "{\"style\":\"" + std::string(kMaxConfigBytes, 'x') + "\"}";
  EXPECT_FALSE(loadConfig(dir.write("huge.json", huge)).writable);
}

}  // namespace
}  // namespace gp::host
