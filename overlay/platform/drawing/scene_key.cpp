/*
 * Flattens a view tree, or one label, into the bytes of a SceneKey, and checks whether a tree's
 * labels can be drawn last. addView goes depth first and writes frames, layers and recorded
 * drawing, with tags, counts and presence flags that keep neighbouring values apart. A new
 * property that changes what is drawn has to be written here too, or two differing passes compare
 * equal. OverlapCheck walks the tree on its own, gathering label rectangles in the root's
 * coordinates as it goes.
 */
#include "platform/drawing/scene_key.h"

#include <algorithm>
#include <cmath>

namespace gp {

void SceneKey::add(const std::string& text) {
  // The length goes first to keep the border between neighbouring strings: "ab" then "c" differs
  // from "a" then "bc".
  add(text.size());
  bytes_ += text;
}

void SceneKey::add(const Rect& rect) {
  add(rect.x);
  add(rect.y);
  add(rect.width);
  add(rect.height);
}

void SceneKey::add(const Color& color) {
  add(color.space);
  add(color.red);
  add(color.green);
  add(color.blue);
  add(color.alpha);
  add(color.pattern);
}

void SceneKey::add(const Font& font) {
  add(font.size);
  add(font.weight);
}

void SceneKey::add(const Image& image) {
  add(image.get());
  if (image) images_.push_back(image);
}

namespace {

// Records a view's own drawing instead of painting it.
class RecordingContext : public DrawContext {
 public:
  explicit RecordingContext(SceneKey& key) : key_(key) {}
  void setFill(const Color& color) override {
    key_.add('f');
    key_.add(color);
  }
  void setStroke(const Color& color) override {
    key_.add('s');
    key_.add(color);
  }
  void fillOval(const Rect& rect) override {
    // The letter tells the calls apart: without it a fill and a stroke would differ only by the
    // line width that follows.
    key_.add('o');
    key_.add(rect);
  }
  void strokeOval(const Rect& rect, double lineWidth) override {
    key_.add('O');
    key_.add(rect);
    key_.add(lineWidth);
  }

 private:
  SceneKey& key_;
};

void addLayer(SceneKey& key, const Layer& layer) {
  key.add(layer.frame);
  key.add(layer.cornerRadius);
  key.add(layer.masksToBounds);
  key.add(layer.borderWidth);
  key.add(layer.borderColor);
  key.add(layer.backgroundColor.has_value());
  if (layer.backgroundColor) key.add(*layer.backgroundColor);
  key.add(layer.contents);
  key.add(layer.contentsGravity);
  key.add(layer.contentsBlur);
  if (const auto* gradient = dynamic_cast<const GradientLayer*>(&layer)) {
    key.add('g');
    // A missing list and an empty one both write 0 and compare equal; the count also separates the
    // colours from the locations after them.
    key.add(gradient->colors ? gradient->colors->size() : std::size_t{0});
    if (gradient->colors) {
      for (const auto& color : *gradient->colors) key.add(color);
    }
    key.add(gradient->locations ? gradient->locations->size() : std::size_t{0});
    if (gradient->locations) {
      for (double location : *gradient->locations) key.add(location);
    }
    key.add(gradient->startPoint.x);
    key.add(gradient->startPoint.y);
    key.add(gradient->endPoint.x);
    key.add(gradient->endPoint.y);
  }
  key.add(layer.sublayers.size());
  for (const auto& sublayer : layer.sublayers) {
    key.add(sublayer != nullptr);
    if (sublayer) addLayer(key, *sublayer);
  }
}

// A text field with nothing of its own but its text adds nothing beneath the texts, shown or not.
bool onlyText(const View& view) {
  // Leaving such a field out lets it move, hide or change its text without changing the scene's
  // key. A layer or a subview would be drawn beneath the texts, so a field with either is
  // recorded.
  return dynamic_cast<const TextField*>(&view) && !view.layer() && view.subviews().empty();
}

void addView(SceneKey& key, const View& view) {
  key.add(view.frame());
  if (const Layer* layer = view.layer()) {
    key.add('L');
    addLayer(key, *layer);
  }
  key.add(dynamic_cast<const GlassView*>(&view) != nullptr);
  RecordingContext recorder(key);
  view.draw(recorder);
  if (const auto* image = dynamic_cast<const ImageView*>(&view)) key.add(image->image);
  if (const auto* button = dynamic_cast<const Button*>(&view)) {
    key.add(button->title);
    key.add(button->font);
    // An unset tint and an explicit white give the same key.
    key.add(button->contentTintColor.value_or(Color::white()));
  }
  key.add(dynamic_cast<const TextField*>(&view) != nullptr);
  for (const View* subview : view.subviews()) {
    if (!subview || subview->isHidden() || onlyText(*subview)) continue;
    key.add('v');
    addView(key, *subview);
  }
  // Closes the view, so that nesting shows in the bytes: A holding B holding C ends in three marks
  // together, while A holding B and C has one between B and C.
  key.add('^');
}

// --- Overlap --------------------------------------------------------------------------------

bool overlaps(const Rect& a, const Rect& b) {
  // Strict comparisons let rectangles touch: one spanning x 0 to 10 does not overlap one that
  // starts at x 10.
  return a.x < b.maxX() && b.x < a.maxX() && a.y < b.maxY() && b.y < a.maxY();
}

Rect unionOf(const Rect& a, const Rect& b) {
  const double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.maxX(), b.maxX()) - x, std::max(a.maxY(), b.maxY()) - y};
}

Rect moved(const Rect& r, double dx, double dy) { return {r.x + dx, r.y + dy, r.width, r.height}; }

// Where a layer may paint, in the coordinates its frame is given in.
Rect layerExtent(const Layer& layer) {
  Rect extent = layer.frame;
  if (layer.masksToBounds) return extent;
  for (const auto& sublayer : layer.sublayers) {
    if (sublayer) extent = unionOf(extent, moved(layerExtent(*sublayer), layer.frame.x, layer.frame.y));
  }
  return extent;
}

// Where a view paints by itself (not its subviews), in its parent's coordinates.
Rect ownExtent(const View& view) {
  Rect extent = view.frame();
  const Layer* layer = view.layer();
  // Masking clips the sublayers to the frame, so they cannot widen the extent.
  if (!layer || layer->masksToBounds) return extent;
  for (const auto& sublayer : layer->sublayers) {
    if (sublayer) extent = unionOf(extent, moved(layerExtent(*sublayer), view.frame().x, view.frame().y));
  }
  return extent;
}

struct OverlapCheck {
  std::vector<Rect> texts;  // in the root's coordinates
  bool clear = true;

  void visit(const View& view, double dx, double dy) {
    const Rect extent = moved(ownExtent(view), dx, dy);
    // Only texts met earlier are tested, as only they lie beneath this view. The field's own frame
    // joins the list afterwards, or each field would overlap itself. A view counts by its whole
    // extent even if it paints nothing there.
    for (const Rect& text : texts) {
      if (overlaps(extent, text)) clear = false;
    }
    const auto* field = dynamic_cast<const TextField*>(&view);
    const std::size_t textsBefore = texts.size();
    if (field) texts.push_back(moved(view.frame(), dx, dy));
    for (const View* subview : view.subviews()) {
      if (subview && !subview->isHidden()) visit(*subview, dx + view.frame().x, dy + view.frame().y);
    }
    // The border is drawn after the subviews, along the inside of the bounds.
    const Layer* layer = view.layer();
    if (layer && layer->borderWidth > 0) {
      const Rect inner = moved(view.frame(), dx, dy).insetBy(layer->borderWidth, layer->borderWidth);
      // Starts at the texts added by this view and its subviews; earlier ones were already tested
      // against the whole extent. With a frame from x 0 to 100 and a border of 2, the inside is 2
      // to 98, so a text starting at x 1 clears the flag.
      for (std::size_t i = textsBefore; i < texts.size(); ++i) {
        const Rect& t = texts[i];
        if (t.x < inner.x || t.y < inner.y || t.maxX() > inner.maxX() || t.maxY() > inner.maxY()) clear = false;
      }
    }
  }
};

}  // namespace

SceneKey keyOfSceneWithoutTexts(const View& root) {
  SceneKey key;
  addView(key, root);
  return key;
}

SceneKey keyOfTextShape(const TextField& field) {
  SceneKey key;
  if (const auto& runs = field.attributedStringValue()) {
    key.add(runs->size());
    for (const auto& run : *runs) {
      key.add(run.text);
      key.add(run.font);
    }
  } else {
    // The 0 stands where the run count would be, so a plain string and a single run with the same
    // text and font get different keys.
    key.add(std::size_t{0});
    key.add(field.stringValue());
    key.add(field.font);
  }
  key.add(field.maximumNumberOfLines);
  key.add(field.truncatesTail);
  key.add(field.alignment);
  key.add(field.frame().width);
  key.add(field.frame().height);
  return key;
}

bool textsAreOnTop(const View& root) {
  OverlapCheck check;
  // Cancels the root's own origin: its frame lands at (0, 0) and its subviews are visited with an
  // offset of 0.
  check.visit(root, -root.frame().x, -root.frame().y);
  return check.clear;
}

}  // namespace gp
