#include "platform/x11_presenter.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/panel.h"
#include "platform/retained_compositor.h"
#include "platform/scene_drawing.h"
#include "platform/x11/display_scale.h"
#include "platform/x11/x11_event_source.h"

namespace gp {

namespace {

// Errors on the presenter's connection (a request on a window that went away during shutdown,
// say) are not worth ending the program for; other connections keep the handler they had.
Display* presenterDisplay = nullptr;
XErrorHandler previousHandler = nullptr;

int ignorePresenterErrors(Display* display, XErrorEvent* error) {
  if (display == presenterDisplay) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

// The X resources' Xft.dpi as the server holds them (xrdb), with GDK_SCALE over it.
double readDisplayScale(Display* display) {
  std::optional<std::string> dpi;
  if (const char* resources = XResourceManagerString(display)) {
    XrmInitialize();
    if (XrmDatabase database = XrmGetStringDatabase(resources)) {
      char* type = nullptr;
      XrmValue value{};
      if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) dpi = std::string(value.addr);
      XrmDestroyDatabase(database);
    }
  }
  const char* gdkScale = std::getenv("GDK_SCALE");
  return displayScale(dpi ? std::optional<std::string_view>(*dpi) : std::nullopt,
                      gdkScale ? std::optional<std::string_view>(gdkScale) : std::nullopt);
}

class X11Presenter : public Presenter {
 public:
  explicit X11Presenter(Display* display) : display_(display), screen_(DefaultScreen(display)) {
    presenterDisplay = display_;
    previousHandler = XSetErrorHandler(ignorePresenterErrors);
    int eventBase = 0;
    int errorBase = 0;
    hasShape_ = XShapeQueryExtension(display_, &eventBase, &errorBase);
    scale_ = readDisplayScale(display_);
    events_.emplace(display_, [this](XEvent& event) { handle(event); });
  }

  ~X11Presenter() override {
    events_.reset();
    if (gc_) XFreeGC(display_, gc_);
    if (window_) XDestroyWindow(display_, window_);
    if (colormap_) XFreeColormap(display_, colormap_);
    XCloseDisplay(display_);
    XSetErrorHandler(previousHandler);
    presenterDisplay = nullptr;
  }

  void attach(Panel& panel) override {
    panel_ = &panel;
    createWindow();
  }

  void orderFront() override {
    if (!window_) return;
    // Only the part of the frame that changed goes to the server; nothing when nothing did.
    PixelRect change;
    if (panel_->contentView()) change = compositor_.update(*panel_->contentView(), scale_);
    XMapRaised(display_, window_);
    if (!mapped_) change = wholeFrame();
    mapped_ = true;
    paint(change);
    XFlush(display_);
  }

  void orderOut() override {
    if (!window_) return;
    dragging_ = false;
    mapped_ = false;
    XUnmapWindow(display_, window_);
    XFlush(display_);
  }

  void frameChanged() override {
    if (!window_) return;
    const Rect& f = panel_->frame();
    XMoveResizeWindow(display_, window_, toPixels(f.x), toPixels(screenHeight() - f.y - f.height),
                      sizeInPixels(f.width), sizeInPixels(f.height));
    XFlush(display_);
  }

  void mouseHandlingChanged() override {
    if (!window_) return;
    dragging_ = false;
    if (!hasShape_) return;
    if (panel_->ignoresMouseEvents()) {
      // An empty input region: clicks reach whatever lies below.
      XShapeCombineRectangles(display_, window_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    } else {
      XShapeCombineMask(display_, window_, ShapeInput, 0, 0, None, ShapeSet);
    }
    XFlush(display_);
  }

  std::uint64_t windowNumber() const override { return window_; }

  std::optional<Rect> mainScreenFrame() const override {
    return Rect{0, 0, DisplayWidth(display_, screen_) / scale_, screenHeight()};
  }

 private:
  // The panel's geometry is in points; the window's in pixels of the display's scale.
  double screenHeight() const { return DisplayHeight(display_, screen_) / scale_; }
  int toPixels(double points) const { return static_cast<int>(std::lround(points * scale_)); }
  // The same size the compositor gives the frame, so that the frame fills the window.
  unsigned sizeInPixels(double points) const { return static_cast<unsigned>(std::max(1, pixelsFor(points, scale_))); }
  PixelRect wholeFrame() const { return {0, 0, compositor_.frame().width, compositor_.frame().height}; }

  void createWindow() {
    XVisualInfo info;
    Visual* visual = DefaultVisual(display_, screen_);
    int depth = DefaultDepth(display_, screen_);
    // A 32-bit visual lets a compositing manager blend the glass with what lies behind it.
    if (XMatchVisualInfo(display_, screen_, 32, TrueColor, &info)) {
      visual = info.visual;
      depth = 32;
    }
    Window root = RootWindow(display_, screen_);
    colormap_ = XCreateColormap(display_, root, visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.colormap = colormap_;
    attributes.border_pixel = 0;
    attributes.background_pixel = 0;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask;
    const Rect& f = panel_->frame();
    window_ = XCreateWindow(display_, root, toPixels(f.x), toPixels(screenHeight() - f.y - f.height),
                            sizeInPixels(f.width), sizeInPixels(f.height), 0, depth, InputOutput, visual,
                            CWOverrideRedirect | CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
    depth_ = depth;
    visual_ = visual;
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    XStoreName(display_, window_, "glimmerpane");
    XClassHint classHint{const_cast<char*>("glimmerpane"), const_cast<char*>("Glimmerpane")};
    XSetClassHint(display_, window_, &classHint);
    // The panel never takes the keyboard focus.
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(display_, window_, &hints);
    mouseHandlingChanged();
    XFlush(display_);
  }

  void paint(const PixelRect& area) {
    const Bitmap& frame = compositor_.frame();
    if (frame.width <= 0 || frame.height <= 0 || area.isEmpty()) return;
    // The bitmap's premultiplied 0xAARRGGBB pixels are what a 32-bit TrueColor visual expects.
    XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<std::uint32_t*>(frame.pixels.data())),
                                 static_cast<unsigned>(frame.width), static_cast<unsigned>(frame.height), 32, 0);
    if (!image) return;
    XPutImage(display_, window_, gc_, image, area.x, area.y, area.x, area.y, static_cast<unsigned>(area.width),
              static_cast<unsigned>(area.height));
    image->data = nullptr;  // the pixels belong to the compositor
    XDestroyImage(image);
  }

  void handle(XEvent& event) {
    switch (event.type) {
      case Expose:
        if (event.xexpose.count == 0) paint(wholeFrame());
        break;
      case ButtonPress:
        if (event.xbutton.button == Button1) press(event.xbutton);
        break;
      case MotionNotify:
        if (dragging_) follow(latestMotion(event.xmotion));
        break;
      case ButtonRelease:
        if (event.xbutton.button == Button1) dragging_ = false;
        break;
      default: break;
    }
  }

  void press(const XButtonEvent& button) {
    if (panel_->ignoresMouseEvents()) return;
    // Content coordinates grow upwards from the panel's lower left.
    Point inContent{button.x / scale_, panel_->frame().height - button.y / scale_};
    if (panel_->pressAt(inContent)) return;
    if (!panel_->isMovableByWindowBackground()) return;
    dragging_ = true;
    pressRoot_ = {static_cast<double>(button.x_root), static_cast<double>(button.y_root)};
    originAtPress_ = panel_->frame().origin();
  }

  // Only the newest of the queued motions matters for where the panel goes.
  XMotionEvent latestMotion(XMotionEvent motion) {
    XEvent next;
    while (XCheckTypedWindowEvent(display_, window_, MotionNotify, &next)) motion = next.xmotion;
    return motion;
  }

  void follow(const XMotionEvent& motion) {
    double dx = (motion.x_root - pressRoot_.x) / scale_;
    double dy = (motion.y_root - pressRoot_.y) / scale_;
    // X11's y grows downwards, the panel's upwards.
    panel_->userMovedTo({originAtPress_.x + dx, originAtPress_.y - dy});
  }

  Display* display_;
  int screen_;
  bool hasShape_ = false;
  std::optional<X11EventSource> events_;
  Panel* panel_ = nullptr;
  Window window_ = 0;
  Colormap colormap_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  GC gc_ = nullptr;
  double scale_ = 1;
  RetainedCompositor compositor_;
  bool mapped_ = false;
  bool dragging_ = false;
  Point pressRoot_;
  Point originAtPress_;
};

}  // namespace

std::unique_ptr<Presenter> makeX11Presenter() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  return std::make_unique<X11Presenter>(display);
}

}  // namespace gp
