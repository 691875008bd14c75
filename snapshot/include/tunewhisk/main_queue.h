// Posting work to a main context, the way every answer and completion of a
// snapshot reaches the thread that runs it.
#pragma once

#include <glib.h>

#include <functional>
#include <utility>

namespace tunewhisk {

// Runs `task` once on `queue`: on a later turn, never inside this call,
// after `delayMs` when given. Everything is posted at one priority, so tasks
// that become due together run in the order they were posted.
inline void post(GMainContext* queue, std::function<void()> task, guint delayMs = 0) {
  GSource* source = delayMs == 0 ? g_idle_source_new() : g_timeout_source_new(delayMs);
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, queue);
  g_source_unref(source);
}

}  // namespace tunewhisk
