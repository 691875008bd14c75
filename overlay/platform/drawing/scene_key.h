#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/image.h"
#include "platform/drawing/view.h"

namespace gp {

// What a part of the scene shows, written out as bytes so that two passes compare with one string
// comparison. Images count by identity (they are immutable) and are held by the key, so that a
// freed image's address cannot come back as a different picture with an equal key.
class SceneKey {
 public:
  template <typename T>
  requires std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>
  void add(T value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }
  void add(const std::string& text);
  void add(const Rect& rect);
  void add(const Color& color);
  void add(const Font& font);
  void add(const Image& image);

  bool operator==(const SceneKey& other) const { return bytes_ == other.bytes_; }

 private:
  std::string bytes_;
  std::vector<Image> images_;
};

// Everything the compositor draws except the texts of text fields: frames, layers, glass, custom
// drawing, images and buttons, in drawing order.
SceneKey keyOfSceneWithoutTexts(const View& root);

// The shape of a text field's text in its own bounds, its colours aside: what its laid-out
// glyphs depend on (not where the field is).
SceneKey keyOfTextShape(const TextField& field);

// True when nothing is drawn over a text field after it: no later view (or the layers it draws
// outside its frame) overlaps it, and no ancestor's border runs through it. Then texts can be
// drawn on top of everything else and still look the same.
bool textsAreOnTop(const View& root);

}  // namespace gp
