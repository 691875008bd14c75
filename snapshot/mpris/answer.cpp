#include "answer.h"

namespace tunewhisk::mpris {

namespace {

struct Pending {
  TwHandler handler;
  void* userData;
  Value value;
};

}  // namespace

void answerOn(GMainContext* queue, TwHandler handler, void* userData, Value value) {
  GSource* idle = g_idle_source_new();
  g_source_set_priority(idle, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      idle,
      [](gpointer data) -> gboolean {
        auto* pending = static_cast<Pending*>(data);
        pending->handler(&pending->value, pending->userData);
        return G_SOURCE_REMOVE;
      },
      new Pending{handler, userData, std::move(value)},
      [](gpointer data) { delete static_cast<Pending*>(data); });
  g_source_attach(idle, queue);
  g_source_unref(idle);
}

}  // namespace tunewhisk::mpris
