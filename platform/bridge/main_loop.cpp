/*
 * Queues the function as a one-shot idle source at default priority; the destroy notify frees the
 * heap copy once the source is removed.
 */
#include "platform/bridge/main_loop.h"

#include <glib.h>

namespace zsw::platform {

void post_to_main(std::function<void()> fn) {
  auto* heap = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

}  // namespace zsw::platform
