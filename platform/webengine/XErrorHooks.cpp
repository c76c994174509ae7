#include "platform/webengine/XErrorHooks.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>

namespace webengine {

namespace {

// Xlib's hooks for a broken connection, found at run time: the engine links no X library of its
// own (GTK brings libX11), and the exit hook is only in libX11 1.7 and later.
using IoErrorHandler = int (*)(Display*);
using IoErrorExitHandler = void (*)(Display*, void*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using SetIoErrorExitHandler = void (*)(Display*, IoErrorExitHandler, void*);

// Xlib's handler for a broken connection is one for the process and takes no context of ours, so
// what it needs to tell the private display from the others is kept here, once for the process.
struct IoErrorHandling {
  // The engine's own connection to its private display, whose end must not end the program.
  std::atomic<Display*> privateDisplay{nullptr};
  // The handler before ours (GDK's): any other display's end still ends the program as it did.
  std::atomic<IoErrorHandler> previousHandler{nullptr};
};
constinit IoErrorHandling g_ioErrorHandling;

int onIoError(Display* display) {
  // Returning hands the private display's end to its exit handler, which lets the program go on.
  if (display == g_ioErrorHandling.privateDisplay.load()) return 0;
  const IoErrorHandler previous = g_ioErrorHandling.previousHandler.load();
  return previous ? previous(display) : 0;
}

}  // namespace

void outliveDisplayEnd(GdkDisplay* display) {
  // Looked up once for the process, as the library they come from stays loaded with GTK.
  static void* const x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  static const auto setIoError = x11 ? reinterpret_cast<SetIoErrorHandler>(dlsym(x11, "XSetIOErrorHandler")) : nullptr;
  static const auto setIoErrorExit =
      x11 ? reinterpret_cast<SetIoErrorExitHandler>(dlsym(x11, "XSetIOErrorExitHandler")) : nullptr;
  static const auto unlock = x11 ? reinterpret_cast<void (*)(Display*)>(dlsym(x11, "XUnlockDisplay")) : nullptr;
  if (!setIoError || !setIoErrorExit || !unlock || !GDK_IS_X11_DISPLAY(display)) return;
  Display* connection = gdk_x11_display_get_xdisplay(display);
  g_ioErrorHandling.privateDisplay = connection;
  const IoErrorHandler before = setIoError(onIoError);
  if (before != onIoError) g_ioErrorHandling.previousHandler = before;
  // Returning marks the connection broken: Xlib answers every later call on it with a failure
  // and reads it no more. The engine learns of the end from its display server's exit. Before
  // this hook Xlib takes the connection's user lock for good (it expects the program to end next):
  // the hook gives it back, or the next thread to touch the connection (the GL library's clean-up
  // at the program's exit) waits for it forever.
  setIoErrorExit(
      connection,
      [](Display* broken, void*) {
        unlock(broken);
        // The connection's socket stays open (Xlib closes it with the display, which the engine
        // keeps), and a socket whose server has gone is always ready to read: GDK's source goes on
        // watching it, and the engine's loop woke at once each time, a core turning for good. The
        // number now names a counter nothing ever raises, which Xlib no longer reads.
        const int counter = eventfd(0, EFD_CLOEXEC);
        if (counter < 0) return;
        dup3(counter, ConnectionNumber(broken), O_CLOEXEC);
        close(counter);
      },
      nullptr);
}

void settleSelectionsOfEndedDisplay(GdkDisplay* display) {
  // Taking a selection, GTK first asks the display's server for the time (it sets a property of the
  // widget that holds its selections and waits for the server's word that it did); reading one, it
  // asks the server to send the owner's data. On a broken connection Xlib waits for that word by
  // reading the connection again and again, at once refused each time: the engine's thread turns
  // there for good. GTK keeps that widget as the display's data under this name (GTK 3) and makes
  // one, on the display's server, the first time a clipboard of the display is used. In its place
  // goes one that has no window on any server: GTK takes its selections without asking the time,
  // and a reading finds no owner. Selected text stays the page's own; only the display's other
  // clients, which have gone with it, would have read it.
  constexpr const char* kSelectionsWidget = "gtk-clipboard-widget";
  constexpr const char* kSettled = "tvapp-selections-settled";
  if (!GDK_IS_X11_DISPLAY(display) || g_object_get_data(G_OBJECT(display), kSettled)) return;
  GtkWidget* holder = gtk_invisible_new_for_screen(gdk_display_get_default_screen(display));
  // An invisible widget makes its window as it is made: let go of it (nothing is asked of the
  // server for that), and mark the widget made, as GTK hands only a made widget the selections.
  gtk_widget_unrealize(holder);
  gtk_widget_set_realized(holder, TRUE);
  // The widget that held them on the live server stays GTK's previous owner: the next selection
  // tells it it has lost the old one, which lets the engine's data for it go.
  g_object_set_data(G_OBJECT(display), kSelectionsWidget, holder);
  g_object_set_data(G_OBJECT(display), kSettled, holder);
}

}  // namespace webengine
