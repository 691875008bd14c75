#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/color.h"
#include "platform/base/geometry.h"
#include "platform/base/image.h"
#include "platform/drawing/layer.h"

namespace gp {

// The drawing operations a view may use in draw(); the compositor implements them on Cairo.
// Coordinates are the view's own: origin at its lower left, y upwards.
class DrawContext {
 public:
  virtual ~DrawContext() = default;
  virtual void setFill(const Color& color) = 0;
  virtual void setStroke(const Color& color) = 0;
  virtual void fillOval(const Rect& rect) = 0;
  virtual void strokeOval(const Rect& rect, double lineWidth) = 0;
};

// A retained view: frame in its parent's coordinates; later subviews are drawn above earlier ones.
// Subviews are not owned: the program keeps every view for its whole run.
class View {
 public:
  explicit View(Rect frame = {}) : frame_(frame) {}
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  const Rect& frame() const { return frame_; }
  void setFrame(const Rect& frame) { frame_ = frame; }
  Rect bounds() const { return {0, 0, frame_.width, frame_.height}; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }

  void addSubview(View& view) { subviews_.push_back(&view); }
  const std::vector<View*>& subviews() const { return subviews_; }

  // A layer-backed view draws its layer (background, sublayers, border) and clips to its
  // rounded corners when the layer masks to bounds.
  void setWantsLayer(bool wants) {
    if (wants && !layer_) layer_ = std::make_shared<Layer>();
  }
  Layer* layer() const { return layer_.get(); }

  virtual void draw(DrawContext&) const {}
  virtual bool mouseDownCanMoveWindow() const { return true; }

 private:
  Rect frame_;
  bool hidden_ = false;
  std::vector<View*> subviews_;
  std::shared_ptr<Layer> layer_;
};

enum class FontWeight { regular, medium, semibold };

struct Font {
  double size = 13;
  FontWeight weight = FontWeight::regular;
  bool operator==(const Font&) const = default;
};

enum class TextAlignment { natural, center };

// One run of attributed text with its own font and colour.
struct TextRun {
  std::string text;
  Font font;
  Color color;
};

// A non-editable label: plain text in its font and colour, or attributed runs that win over both.
class TextField : public View {
 public:
  using View::View;
  const std::string& stringValue() const { return text_; }
  void setStringValue(std::string text) {
    text_ = std::move(text);
    runs_.reset();
  }
  const std::optional<std::vector<TextRun>>& attributedStringValue() const { return runs_; }
  void setAttributedStringValue(std::vector<TextRun> runs) {
    text_.clear();
    for (const auto& run : runs) text_ += run.text;
    runs_ = std::move(runs);
  }

  Font font;
  Color textColor = Color::white();
  TextAlignment alignment = TextAlignment::natural;
  int maximumNumberOfLines = 0;  // 0: no limit
  bool truncatesTail = true;

 private:
  std::string text_;
  std::optional<std::vector<TextRun>> runs_;
};

// Shows an image scaled proportionally into its frame, centred, or nothing.
class ImageView : public View {
 public:
  using View::View;
  Image image;
};

// A borderless push button whose title is drawn in its tint; a click runs its action.
class Button : public View {
 public:
  using View::View;
  std::string title;
  Font font;
  std::optional<Color> contentTintColor;
  // These three do nothing on X11 and headless: the panel never takes focus, shows no tool tips,
  // offers no accessibility tree, and every button is drawn borderless. The overlay sets them
  // as it would on the toolkit it was written for.
  std::string toolTip;
  std::string accessibilityLabel;
  bool bordered = true;
  std::function<void()> action;
};

// The translucent glass view: a tinted material drawn beneath its layer's sublayers.
class GlassView : public View {
 public:
  using View::View;
};

}  // namespace gp
