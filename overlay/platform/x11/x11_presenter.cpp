#include "platform/x11/x11_presenter.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/drawing/panel.h"
#include "platform/drawing/retained_compositor.h"
#include "platform/drawing/scene_drawing.h"
#include "platform/x11/compositor_presence.h"
#include "platform/x11/cover_sentinel.h"
#include "platform/x11/rounded_outline.h"
#include "platform/x11/stacking_query.h"
#include "platform/x11/x11_event_source.h"
#include "platform/x11/x_resources.h"

namespace gp {

namespace {

using namespace std::chrono_literals;

// After the X server went away: the first look for a new one, and the longest wait between looks.
constexpr auto kFirstReconnectDelay = 250ms;
constexpr auto kLongestReconnectDelay = 8s;

// Errors on the presenter's connection (a request on a window that went away during shutdown,
// say) are not worth ending the program for; other connections keep the handler they had.
Display* presenterDisplay = nullptr;
XErrorHandler previousHandler = nullptr;

int ignorePresenterErrors(Display* display, XErrorEvent* error) {
  if (display == presenterDisplay) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

// Xlib reports a lost server connection here before its exit handler runs; the program has
// nothing to say about it and carries on without that connection.
int ignoreLostConnection(Display*) { return 0; }

// The mark of windows that a lock-screen space keeps on top: other overlays, not covers.
constexpr const char* kKeptMark = "_GLIMMERPANE_KEPT_ON_TOP";

// No VisibilityNotify has come since the window was mapped.
constexpr int kVisibilityUnknown = -1;

// How long the panel must stay hidden on top of every window before it counts as hidden.
constexpr auto kHiddenFor = 400ms;

class X11Presenter : public Presenter {
 public:
  explicit X11Presenter(Display* display) {
    previousHandler = XSetErrorHandler(ignorePresenterErrors);
    XSetIOErrorHandler(ignoreLostConnection);
    connect(display);
  }

  ~X11Presenter() override {
    if (reconnectSource_) g_source_remove(reconnectSource_);
    if (lossSource_) g_source_remove(lossSource_);
    if (hiddenTimer_) g_source_remove(hiddenTimer_);
    disconnect();
    XSetErrorHandler(previousHandler);
  }

  void attach(Panel& panel) override {
    panel_ = &panel;
    if (display_) createWindow();
  }

  void orderFront() override {
    if (!window_) return;
    // Only the part of the frame that changed goes to the server; nothing when nothing did.
    PixelRect change;
    if (panel_->contentView()) change = compositor_.update(*panel_->contentView(), scale_);
    if (!mapped_) {
      lastMapSerial_ = NextRequest(display_);
      visibility_ = kVisibilityUnknown;
      cutToOutline();
      XMapRaised(display_, window_);
      if (sentinel_ && !composited()) sentinel_->showBelow(window_);
      change = wholeFrame();
    } else if (stackingChanged_) {
      // Only when another window was mapped or restacked since: nothing can be above otherwise.
      XRaiseWindow(display_, window_);
    }
    stackingChanged_ = false;
    if (repaintWhole_) change = wholeFrame();
    repaintWhole_ = false;
    mapped_ = true;
    paint(change);
    flush();
  }

  void orderOut() override {
    if (!window_) return;
    dragging_ = false;
    mapped_ = false;
    hiddenReported_ = false;
    panelAbove_ = 0;
    XUnmapWindow(display_, window_);
    if (sentinel_) sentinel_->hide();
    flush();
  }

  void frameChanged() override {
    if (!window_) return;
    const Rect& f = panel_->frame();
    unsigned width = sizeInPixels(f.width);
    unsigned height = sizeInPixels(f.height);
    int x = toPixels(f.x);
    int y = toPixels(screenHeight() - f.y - f.height);
    XMoveResizeWindow(display_, window_, x, y, width, height);
    if (sentinel_ && (x != windowX_ || y != windowY_)) sentinel_->moveTo(x, y);
    windowX_ = x;
    windowY_ = y;
    if (width != windowWidth_ || height != windowHeight_) {
      windowWidth_ = width;
      windowHeight_ = height;
      cutToOutline();
    }
    flush();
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
    flush();
  }

  // Without a server the panel keeps its last window number until a new window is made.
  std::uint64_t windowNumber() const override { return window_ ? window_ : lastWindow_; }

  std::optional<Rect> mainScreenFrame() const override {
    if (!display_) return screenFrame_;
    return Rect{0, 0, DisplayWidth(display_, screen_) / scale_, screenHeight()};
  }

 private:
  // The panel's geometry is in points; the window's in pixels of the display's scale.
  double screenHeight() const { return display_ ? DisplayHeight(display_, screen_) / scale_ : screenFrame_.height; }
  int toPixels(double points) const { return static_cast<int>(std::lround(points * scale_)); }
  // The same size the compositor gives the frame, so that the frame fills the window.
  unsigned sizeInPixels(double points) const {
    return static_cast<unsigned>(std::max(1, pixelsFor(points, scale_, kMaxFrameSide)));
  }
  PixelRect wholeFrame() const { return {0, 0, compositor_.frame().width, compositor_.frame().height}; }

  void connect(Display* display) {
    display_ = display;
    screen_ = DefaultScreen(display_);
    presenterDisplay = display_;
    lost_ = false;
    XSetIOErrorExitHandler(display_, &X11Presenter::connectionLost, this);
    int eventBase = 0;
    int errorBase = 0;
    hasShape_ = XShapeQueryExtension(display_, &eventBase, &errorBase);
    // xrdb changes the resources (Xft.dpi) on the root window; windows mapped or restacked there
    // may cover the panel.
    XSelectInput(display_, RootWindow(display_, screen_), PropertyChangeMask | SubstructureNotifyMask);
    compositorPresence_.emplace(display_, screen_);
    peerMark_ = XInternAtom(display_, kKeptMark, False);
    scale_ = readDisplayScale(display_);
    screenFrame_ = Rect{0, 0, DisplayWidth(display_, screen_) / scale_, screenHeight()};
    events_.emplace(display_, [this](XEvent& event) { handle(event); });
  }

  // Frees what the connection holds; after a loss nothing more is sent on it.
  void disconnect() {
    if (!display_) return;
    events_.reset();
    if (lost_ && sentinel_) sentinel_->forget();
    sentinel_.reset();
    if (!lost_) {
      if (gc_) XFreeGC(display_, gc_);
      if (window_) XDestroyWindow(display_, window_);
      if (colormap_) XFreeColormap(display_, colormap_);
    }
    XCloseDisplay(display_);
    presenterDisplay = nullptr;
    display_ = nullptr;
    if (window_) lastWindow_ = window_;
    window_ = 0;
    gc_ = nullptr;
    colormap_ = 0;
    dragging_ = false;
    mapped_ = false;
    hiddenReported_ = false;
    windowWidth_ = windowHeight_ = 0;
    compositorPresence_.reset();
  }

  void flush() {
    if (!lost_) XFlush(display_);
  }

  // Xlib's exit handler: runs inside whichever Xlib call found the server gone. Returning keeps
  // the process alive; the connection is dropped from the main loop, outside that call.
  static void connectionLost(Display*, void* self) {
    auto* presenter = static_cast<X11Presenter*>(self);
    presenter->lost_ = true;
    // Ahead of the connection's own source, which the dead socket keeps ready.
    if (!presenter->lossSource_) {
      presenter->lossSource_ = g_idle_add_full(G_PRIORITY_HIGH, &X11Presenter::dropLostConnection, self, nullptr);
    }
  }

  // The panel lives on in memory, as without a display, until a server can be reached again.
  static gboolean dropLostConnection(gpointer self) {
    auto* presenter = static_cast<X11Presenter*>(self);
    presenter->lossSource_ = 0;
    presenter->disconnect();
    presenter->reconnectDelay_ = kFirstReconnectDelay;
    presenter->scheduleReconnect();
    return G_SOURCE_REMOVE;
  }

  void scheduleReconnect() {
    reconnectSource_ = g_timeout_add(static_cast<guint>(reconnectDelay_.count()), &X11Presenter::tryReconnect, this);
  }

  // Looks for a server with a growing pause between looks; on one, the panel gets a new window
  // there and shows again if it was shown.
  static gboolean tryReconnect(gpointer self) {
    auto* presenter = static_cast<X11Presenter*>(self);
    presenter->reconnectSource_ = 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
      presenter->reconnectDelay_ =
          std::min(presenter->reconnectDelay_ * 2, std::chrono::milliseconds(kLongestReconnectDelay));
      presenter->scheduleReconnect();
      return G_SOURCE_REMOVE;
    }
    presenter->connect(display);
    presenter->createWindow();
    if (presenter->panel_->isVisible()) presenter->orderFront();
    if (presenter->panel_->windowReplaced) presenter->panel_->windowReplaced();
    return G_SOURCE_REMOVE;
  }

  // True for an unmap of the panel that this program did not ask for: it was shown, and the unmap
  // came after the server had mapped it.
  bool unmappedByAnother(const XUnmapEvent& unmap) const {
    return unmap.window == window_ && panel_->isVisible() && unmap.serial >= lastMapSerial_;
  }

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
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask |
                            StructureNotifyMask | VisibilityChangeMask;
    const Rect& f = panel_->frame();
    windowWidth_ = sizeInPixels(f.width);
    windowHeight_ = sizeInPixels(f.height);
    window_ = XCreateWindow(display_, root, toPixels(f.x), toPixels(screenHeight() - f.y - f.height), windowWidth_,
                            windowHeight_, 0, depth, InputOutput, visual,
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
    cutToOutline();
    // The server composites a window of another depth itself, and tells it nothing of what covers
    // it: a sentinel of the root's depth below its corner pixel, which the rounded cut leaves out,
    // does.
    if (depth != DefaultDepth(display_, screen_) && hasShape_) {
      sentinel_.emplace(display_, screen_, peerMark_);
      windowX_ = toPixels(f.x);
      windowY_ = toPixels(screenHeight() - f.y - f.height);
      sentinel_->moveTo(windowX_, windowY_);
    }
    flush();
  }

  // Without a compositing manager the window's transparent pixels show black: the window is cut
  // to the glass's rounded outline instead. With one, the glass's own alpha rounds the corners.
  void cutToOutline() {
    if (!window_ || !hasShape_) return;
    if (composited()) {
      XShapeCombineMask(display_, window_, ShapeBounding, 0, 0, None, ShapeSet);
      // Every window counts as unobscured then; the sentinel would only show a stale pixel.
      if (sentinel_) sentinel_->hide();
      visibility_ = kVisibilityUnknown;
      return;
    }
    double radius = 0;
    if (panel_->contentView() && panel_->contentView()->layer()) radius = panel_->contentView()->layer()->cornerRadius;
    std::vector<XRectangle> rects;
    for (const PixelRect& r :
         roundedOutline(static_cast<int>(windowWidth_), static_cast<int>(windowHeight_), radius * scale_)) {
      rects.push_back({static_cast<short>(r.x), static_cast<short>(r.y), static_cast<unsigned short>(r.width),
                       static_cast<unsigned short>(r.height)});
    }
    XShapeCombineRectangles(display_, window_, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()),
                            ShapeSet, YXBanded);
    if (sentinel_ && mapped_) followWithSentinel();
  }

  // The panel mapped and on top of the stacking, and yet nothing of it on screen: something
  // outside the root's children (the Composite overlay window) lies over it. Told once per
  // stretch of being hidden; it stays mapped, so it shows again by itself when uncovered.
  // A locker restacking its windows leaves the panel covered for a moment, until the keeper has
  // raised it again: only a panel still hidden after a short while counts.
  void checkHidden() {
    if (hiddenNow()) {
      if (!hiddenReported_ && !hiddenTimer_) {
        hiddenTimer_ = g_timeout_add(static_cast<guint>(kHiddenFor.count()), &X11Presenter::confirmHidden, this);
      }
    } else {
      hiddenReported_ = false;
    }
  }

  bool hiddenNow() {
    bool hidden = mapped_ && visibility_ == VisibilityFullyObscured && nothingShownAbove(display_, window_, peerMark_);
    return hidden && !lost_;
  }

  static gboolean confirmHidden(gpointer self) {
    auto* presenter = static_cast<X11Presenter*>(self);
    presenter->hiddenTimer_ = 0;
    if (!presenter->display_ || presenter->lost_) return G_SOURCE_REMOVE;
    if (presenter->sentinel_ && presenter->mapped_ && !presenter->composited()) presenter->followWithSentinel();
    if (presenter->hiddenNow() && !presenter->hiddenReported_ && presenter->panel_->didHide) {
      presenter->hiddenReported_ = true;
      presenter->panel_->didHide();
    }
    return G_SOURCE_REMOVE;
  }

  // Puts the sentinel back below the panel and takes what the server says of it there, before
  // anything is judged from its visibility (which still tells of its old place until then).
  void followWithSentinel() {
    sentinel_->showBelow(window_);
    XSync(display_, False);
    XEvent event;
    while (!lost_ && XCheckTypedWindowEvent(display_, sentinel_->window(), VisibilityNotify, &event)) {
      visibility_ = event.xvisibility.state;
    }
  }

  bool composited() const { return compositorPresence_ && compositorPresence_->present(); }

  // Another client's window mapped or restacked among the root's children: it may be above.
  void noteStacking(Window eventWindow, Window changed) {
    Window root = RootWindow(display_, screen_);
    if (eventWindow == root && changed != window_ && !(sentinel_ && changed == sentinel_->window())) {
      stackingChanged_ = true;
      othersRestacked_ = true;
    }
  }

  // Xft.dpi changed (xrdb): the window is drawn at the new scale, at the same place in points.
  void resourcesChanged() {
    double scale = readDisplayScale(display_);
    if (lost_ || scale == scale_) return;
    scale_ = scale;
    screenFrame_ = Rect{0, 0, DisplayWidth(display_, screen_) / scale_, screenHeight()};
    repaintWhole_ = true;
    frameChanged();
    if (panel_ && panel_->screenChanged) panel_->screenChanged();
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
        if (event.xbutton.button == Button1) release(event.xbutton);
        break;
      case UnmapNotify:
        // Another client (the stack keeper giving up, say) took the panel off the screen.
        if (unmappedByAnother(event.xunmap) && panel_->didLeaveScreen) panel_->didLeaveScreen();
        break;
      case VisibilityNotify:
        if (event.xvisibility.window != (sentinel_ ? sentinel_->window() : window_)) break;
        visibility_ = event.xvisibility.state;
        checkHidden();
        break;
      case MapNotify:
      case CirculateNotify: noteStacking(event.xany.window, event.xmap.window); break;
      case ConfigureNotify:
        noteStacking(event.xconfigure.event, event.xconfigure.window);
        if (event.xconfigure.event != window_) break;
        // Restacked (by the keeper, say): the sentinel follows, and the panel may be on top now
        // and still unseen. A pass's move or resize to where the panel is, with no other window
        // restacked since, changes nothing of that.
        if (event.xconfigure.above == panelAbove_ && !othersRestacked_) break;
        panelAbove_ = event.xconfigure.above;
        othersRestacked_ = false;
        if (sentinel_ && mapped_ && !composited()) followWithSentinel();
        if (visibility_ == VisibilityFullyObscured) checkHidden();
        break;
      case PropertyNotify:
        if (event.xproperty.atom == XA_RESOURCE_MANAGER) resourcesChanged();
        break;
      default:
        if (compositorPresence_ && compositorPresence_->handle(event)) cutToOutline();
        break;
    }
  }

  // Content coordinates grow upwards from the panel's lower left.
  Point inContent(const XButtonEvent& button) const {
    return {button.x / scale_, panel_->frame().height - button.y / scale_};
  }

  void press(const XButtonEvent& button) {
    if (panel_->ignoresMouseEvents()) return;
    if (panel_->pressAt(inContent(button))) return;
    if (!panel_->isMovableByWindowBackground()) return;
    dragging_ = true;
    pressRoot_ = {static_cast<double>(button.x_root), static_cast<double>(button.y_root)};
    originAtPress_ = panel_->frame().origin();
  }

  void release(const XButtonEvent& button) {
    dragging_ = false;
    panel_->releaseAt(inContent(button));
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

  Display* display_ = nullptr;
  int screen_ = 0;
  bool lost_ = false;          // the server went away; the connection waits to be dropped
  guint lossSource_ = 0;       // drops the lost connection from the main loop
  guint reconnectSource_ = 0;  // the next look for a server
  std::chrono::milliseconds reconnectDelay_ = kFirstReconnectDelay;
  Rect screenFrame_;                 // the last screen seen, kept while there is none
  Window lastWindow_ = 0;            // the window of the lost connection
  unsigned long lastMapSerial_ = 0;  // the request that last mapped the panel
  bool hasShape_ = false;
  std::optional<CompositorPresence> compositorPresence_;
  Atom peerMark_ = None;
  int visibility_ = kVisibilityUnknown;  // the last VisibilityNotify state of the panel (or its sentinel)
  bool hiddenReported_ = false;          // didHide ran and the panel has not been seen since
  bool stackingChanged_ = false;         // another window was mapped or restacked since the panel was raised
  std::optional<CoverSentinel> sentinel_;
  bool repaintWhole_ = false;  // the scale changed: the next showing paints every pixel
  unsigned windowWidth_ = 0;   // the window's size in pixels, as last asked for
  unsigned windowHeight_ = 0;
  int windowX_ = 0;  // and its place
  int windowY_ = 0;
  Window panelAbove_ = 0;  // the sibling the panel was last stacked right above
  bool othersRestacked_ = false;
  guint hiddenTimer_ =
      0;  // confirms that the panel stays hidden  // another window was mapped or restacked since the sentinel followed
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
