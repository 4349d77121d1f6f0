/*
 * Registers a system-wide X11 hotkey by grabbing one keycode on the root window for each
 * Lock/NumLock variant of the modifiers. It then filters the root window's GDK events to detect
 * that key. Parsing turns the text into modifiers plus a keysym. grab() resolves the keycode,
 * installs the grabs and adds the filter. The destructor removes the filter and the grabs. The
 * filter receives `this` as its data, so the object must stay alive while registered.
 */
#include "platform/shortcut/global_shortcut.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#undef Status  // Xlib's macro; ours is zsw::Status

namespace zsw::platform {
namespace {

struct Combination {
  unsigned int modifiers = 0;
  KeySym keysym = NoSymbol;
};

// "Ctrl+Shift+K" splits on '+' into three parts: the first two become ControlMask|ShiftMask, and
// the last names the key. An empty string yields no parts and is rejected.
Result<Combination> parse_accelerator(const std::string& text) {
  Combination c;
  std::stringstream ss(text);
  std::string part;
  std::vector<std::string> parts;
  while (std::getline(ss, part, '+')) parts.push_back(part);
  if (parts.empty()) return Error{"empty shortcut"};
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string m = parts[i];
    std::transform(m.begin(), m.end(), m.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (m == "alt") c.modifiers |= Mod1Mask;
    else if (m == "ctrl" || m == "control") c.modifiers |= ControlMask;
    else if (m == "shift") c.modifiers |= ShiftMask;
    else if (m == "super" || m == "meta") c.modifiers |= Mod4Mask;
    else return Error{"unknown modifier " + parts[i] + " in shortcut " + text};
  }
  std::string key = parts.back();
  // A single-letter key is lowercased, so "K" and "k" name the same keysym.
  if (key.size() == 1) key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
  c.keysym = XStringToKeysym(key.c_str());
  if (c.keysym == NoSymbol) return Error{"unknown key " + parts.back() + " in shortcut " + text};
  return c;
}

// Finds which of the 8 modifier rows holds the Num_Lock keycode and returns that row's bit. The
// result is 0 when the keyboard has no Num_Lock key.
unsigned int numlock_mask(Display* dpy) {
  unsigned int mask = 0;
  XModifierKeymap* map = XGetModifierMapping(dpy);
  KeyCode numlock = XKeysymToKeycode(dpy, XK_Num_Lock);
  for (int mod = 0; mod < 8 && numlock; ++mod)
    for (int k = 0; k < map->max_keypermod; ++k)
      if (map->modifiermap[mod * map->max_keypermod + k] == numlock) mask = 1u << mod;
  XFreeModifiermap(map);
  return mask;
}

class X11Shortcut : public GlobalShortcut {
 public:
  X11Shortcut(GdkDisplay* display, Combination combo, ShortcutHandler handler)
      : display_(display), combo_(combo), handler_(std::move(handler)) {}

  // The filter is removed first, so no event reaches a half-destroyed object during ungrab.
  ~X11Shortcut() override {
    gdk_window_remove_filter(root(), &X11Shortcut::filter, this);
    ungrab();
  }

  Status grab() {
    Display* dpy = GDK_DISPLAY_XDISPLAY(display_);
    keycode_ = XKeysymToKeycode(dpy, combo_.keysym);
    if (keycode_ == 0) return Error{"the key of the shortcut is not on this keyboard"};
    Bool supported = False;
    // With detectable auto-repeat, a held key sends repeated presses without releases between
    // them, and the held_ flag in filter depends on that.
    XkbSetDetectableAutoRepeat(dpy, True, &supported);
    unsigned int num = numlock_mask(dpy);
    // The list holds 2 variants, or 4 with NumLock, so the grab fires whatever the lock states
    // are.
    variants_ = {0u, static_cast<unsigned int>(LockMask)};
    if (num) variants_.insert(variants_.end(), {num, num | LockMask});
    gdk_x11_display_error_trap_push(display_);
    for (unsigned int v : variants_)
      XGrabKey(dpy, keycode_, combo_.modifiers | v, GDK_WINDOW_XID(root()), False, GrabModeAsync, GrabModeAsync);
    // XSync forces any grab error to arrive while the trap is still pushed.
    XSync(dpy, False);
    int err = gdk_x11_display_error_trap_pop(display_);
    if (err != 0) {
      // Releases whichever variants were grabbed before the failure.
      ungrab();
      return Error{err == BadAccess ? "the shortcut is already registered by another program"
                                    : "the shortcut could not be registered (X error " + std::to_string(err) + ")"};
    }
    gdk_window_add_filter(root(), &X11Shortcut::filter, this);
    return ok_status();
  }

 private:
  GdkWindow* root() const { return gdk_screen_get_root_window(gdk_display_get_default_screen(display_)); }

  void ungrab() {
    Display* dpy = GDK_DISPLAY_XDISPLAY(display_);
    gdk_x11_display_error_trap_push(display_);
    for (unsigned int v : variants_) XUngrabKey(dpy, keycode_, combo_.modifiers | v, GDK_WINDOW_XID(root()));
    XSync(dpy, False);
    gdk_x11_display_error_trap_pop_ignored(display_);
  }

  static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto* self = static_cast<X11Shortcut*>(data);
    auto* ev = static_cast<XEvent*>(native);
    // Events for other keys pass on to GDK. Events for this key are consumed.
    if ((ev->type != KeyPress && ev->type != KeyRelease) || ev->xkey.keycode != self->keycode_)
      return GDK_FILTER_CONTINUE;
    if (ev->type == KeyRelease) {
      self->held_ = false;
      return GDK_FILTER_REMOVE;
    }
    // Lock-style bits are masked off before the exact comparison: Ctrl+Shift+K pressed with
    // NumLock on (Control|Shift|Mod2) reduces to Control|Shift and matches.
    unsigned int mods = ev->xkey.state & ~(LockMask | Mod2Mask | Mod3Mask | Mod5Mask);
    // A press with extra modifiers, or a repeat while the key is still held, is swallowed without
    // calling the handler.
    if (mods != self->combo_.modifiers || self->held_) return GDK_FILTER_REMOVE;
    self->held_ = true;  // repeats while held arrive as presses without releases
    self->handler_(static_cast<uint32_t>(ev->xkey.time));
    return GDK_FILTER_REMOVE;
  }

  GdkDisplay* display_;
  Combination combo_;
  ShortcutHandler handler_;
  KeyCode keycode_ = 0;
  std::vector<unsigned int> variants_;
  bool held_ = false;
};

}  // namespace

bool global_shortcuts_supported() {
  GdkDisplay* d = gdk_display_get_default();
  return d && GDK_IS_X11_DISPLAY(d);
}

Result<std::unique_ptr<GlobalShortcut>> register_global_shortcut(const std::string& accelerator,
                                                                 ShortcutHandler on_press) {
  // The display check comes first, so non-X11 displays fail before any parsing or grabbing.
  if (!global_shortcuts_supported()) return Error{"global shortcuts need an X11 display"};
  auto combo = parse_accelerator(accelerator);
  if (!combo) return Error{combo.error()};
  auto s = std::make_unique<X11Shortcut>(gdk_display_get_default(), *combo, std::move(on_press));
  if (auto g = s->grab(); !g) return Error{g.error()};
  return std::unique_ptr<GlobalShortcut>(std::move(s));
}

}  // namespace zsw::platform
