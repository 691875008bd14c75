#include "lyrics/text_decoding.h"

#include <gtest/gtest.h>

#include <glib.h>

namespace gp::host {
namespace {

// `utf8` as `encoding` would store it, made with iconv.
std::string encode(const std::string& utf8, const char* encoding) {
  gsize written = 0;
  gchar* bytes =
      g_convert(utf8.data(), static_cast<gssize>(utf8.size()), encoding, "UTF-8", nullptr, &written, nullptr);
  std::string result = bytes ? std::string(bytes, written) : std::string();
  g_free(bytes);
  return result;
}

// A few lines as lyrics files have them: time tags in ASCII around the language's own text.
std::string lrc(const std::string& a, const std::string& b, const std::string& c) {
  return "[ti:" + a + "]\n[00:01.00]" + a + "\n[00:05.50]" + b + "\n[00:09.00]" + c + "\n[00:13.25]" + a + " " + b +
         "\n";
}

TEST(TextDecoding, EachEncodingReadsBackAsTheSameText) {
  struct Case {
    const char* encoding;  // how the fixture is stored
    std::string text;
  };
  const Case cases[] = {
      {"WINDOWS-1252", lrc("Beyoncé – Déjà vu", "Naïve café, über façade", "Où est le garçon « ici »")},
      {"ISO-8859-1", lrc("Canción de la mañana", "Él está aquí, señor", "Corazón, ¿dónde estás?")},
      {"GB18030", lrc("月亮代表我的心", "你问我爱你有多深", "我爱你有几分，我的情也真")},
      {"GBK", lrc("后来，终于在眼泪中明白", "有些人一旦错过就不再", "栀子花白花瓣落在我蓝色百褶裙上")},
      {"BIG5", lrc("月亮代表我的心", "你問我愛你有多深", "我愛你有幾分，我的情也真")},
      {"SHIFT_JIS", lrc("夜に駆ける、沈むように溶けてゆくように", "二人だけの空が広がる夜に",
                        "さよならだけだったその一言で全てが分かった")},
      {"EUC-KR", lrc("보고 싶다 이렇게 말하니까 더 보고 싶다", "너희 사진을 보고 있어도 보고 싶다",
                     "너무 야속한 시간 나는 우리가 밉다")},
      {"KOI8-R", lrc("Катюша, расцветали яблони и груши", "Поплыли туманы над рекой", "Выходила на берег Катюша")},
      {"WINDOWS-1251",
       lrc("Катюша, расцветали яблони и груши", "Поплыли туманы над рекой", "Выходила на берег Катюша")},
  };
  for (const auto& c : cases) {
    std::string bytes = encode(c.text, c.encoding);
    ASSERT_FALSE(bytes.empty()) << c.encoding;
    ASSERT_NE(bytes, c.text) << c.encoding << ": the fixture must not be UTF-8 already";
    DecodedText decoded = decodeText(bytes);
    EXPECT_TRUE(decoded.ok) << c.encoding << ": " << decoded.problem;
    EXPECT_EQ(decoded.text, c.text) << c.encoding << " read as " << decoded.encoding;
  }
}

TEST(TextDecoding, ByteOrderMarksDecideAndAreDropped) {
  const std::string text = "[00:01.00]Beyoncé 月亮 Катюша\n";
  struct Case {
    std::string bytes;
    const char* encoding;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF" + text, "UTF-8 (BOM)"},
      {"\xFF\xFE" + encode(text, "UTF-16LE"), "UTF-16LE (BOM)"},
      {"\xFE\xFF" + encode(text, "UTF-16BE"), "UTF-16BE (BOM)"},
      {text, "UTF-8"},
  };
  for (const auto& c : cases) {
    DecodedText decoded = decodeText(c.bytes);
    EXPECT_TRUE(decoded.ok) << c.encoding << ": " << decoded.problem;
    EXPECT_EQ(decoded.text, text) << c.encoding;
    EXPECT_EQ(decoded.encoding, c.encoding);
  }
}

TEST(TextDecoding, UndecodableBytesAreReportedNotReplaced) {
  // A UTF-16 file cut in the middle of a character, and a lone surrogate.
  for (const std::string& bytes : {std::string("\xFF\xFE[\0"
                                               "0\0"
                                               "1\0",
                                               7),
                                   std::string("\xFF\xFE\x00\xD8\x41\x00", 6)}) {
    DecodedText decoded = decodeText(bytes);
    EXPECT_FALSE(decoded.ok);
    EXPECT_NE(decoded.problem.find("UTF-16LE"), std::string::npos) << decoded.problem;
    EXPECT_TRUE(decoded.text.empty());
  }
  // NULs (a UTF-16 file without its mark, a padded file) are dropped, never passed on.
  DecodedText padded = decodeText(std::string("[00:01.00]A\0B\0", 14));
  EXPECT_TRUE(padded.ok) << padded.problem;
  EXPECT_EQ(padded.text, "[00:01.00]AB");
  // Binary noise is never passed on with replacement characters.
  std::string noise;
  for (int i = 0; i < 512; ++i) noise += static_cast<char>((i * 73 + 129) & 0xFF);
  DecodedText decoded = decodeText(noise);
  if (decoded.ok) {
    EXPECT_TRUE(g_utf8_validate(decoded.text.data(), static_cast<gssize>(decoded.text.size()), nullptr));
    EXPECT_EQ(decoded.text.find("\xEF\xBF\xBD"), std::string::npos);
  } else {
    EXPECT_FALSE(decoded.problem.empty());
  }
}

}  // namespace
}  // namespace gp::host
