/*
 * Reads service values as text or numbers, with an empty string or 0 when the kind is wrong. text
 * repairs the bytes before measuring them, and number also takes numerals spelled as text.
 */
#include "values.h"

#include <charconv>
#include <cmath>

namespace tunewhisk {

namespace {

std::size_t utf16Units(gunichar character) { return character > 0xFFFF ? 2 : 1; }

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

double leadingNumeral(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && isAsciiSpace(text[start])) ++start;
  // from_chars takes no leading '+', which a numeral may have.
  if (start + 1 < text.size() && text[start] == '+' && text[start + 1] != '-') ++start;
  double value = 0;
  auto [end, error] =
      std::from_chars(text.data() + start, text.data() + text.size(), value, std::chars_format::general);
  (void)end;
  // An out-of-range numeral such as "1e999" sets an error and gives 0, as does text without a
  // numeral.
  return error == std::errc() ? value : 0;
}

}  // namespace

std::string text(const Value& value) {
  const std::string* source = value.text();
  if (source == nullptr) return "";
  // The steps below need valid UTF-8. Passing the length gets a zero byte inside the text replaced
  // instead of ending it.
  gchar* valid = g_utf8_make_valid(source->data(), static_cast<gssize>(source->size()));
  const gchar* cut = valid;
  std::size_t units = 0;
  while (*cut != '\0') {
    std::size_t next = units + utf16Units(g_utf8_get_char(cut));
    if (next > maxTextUnits) break;
    units = next;
    cut = g_utf8_next_char(cut);
  }
  std::string result(valid, static_cast<std::size_t>(cut - valid));
  g_free(valid);
  return result;
}

const Value& property(const Value& object, std::string_view key) { return object[key]; }

double number(const Value& value) {
  double reading = 0;
  if (const double* given = value.number()) {
    reading = *given;
  } else if (const std::string* spelled = value.text()) {
    reading = leadingNumeral(*spelled);
  }
  // from_chars also reads "nan" and "inf", so the check is needed for text too.
  return std::isfinite(reading) ? reading : 0;
}

}  // namespace tunewhisk
