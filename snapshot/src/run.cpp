#include "run.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "one_per_player.h"
#include "output.h"
#include "pending_group.h"
#include "record.h"
#include "tunewhisk/clock.h"
#include "tunewhisk/main_queue.h"
#include "values.h"

namespace tunewhisk {

namespace {

struct Run;

// One client in flight; its address is the user data of its requests.
struct ClientRequest {
  Run* run;
  Value client;
  std::size_t index;  // in the client list
};

// Made once and kept until the process ends.
struct Run {
  GMainContext* queue;
  TwGetClients getClients;
  TwGetPlayerForClient getPlayer;
  TwGetInfoForPlayer getInfo;
  std::vector<ClientRequest> requests;
  std::vector<AnsweredRecord> results;
  PendingGroup* group = nullptr;  // made when the client list arrives
};

void onInfo(const Value* info, void* userData) {
  auto* request = static_cast<ClientRequest*>(userData);
  Run& run = *request->run;
  if (auto record = makeRecord(request->client, *info, secondsSince1970())) {
    double processId = number(property(request->client, "processIdentifier"));
    run.results.push_back({std::move(*record), request->index, processId});
  }
  run.group->leave();
}

// The player path for (client, player), through the factory that the
// service exports under the player-path class's name; none without it.
Value makePlayerPath(const Value& client, const Value& player) {
  Value path;
  auto make = reinterpret_cast<TwMakePlayerPath>(dlsym(RTLD_DEFAULT, TW_MAKE_PLAYER_PATH));
  if (make != nullptr) {
    const Value origin;
    make(&origin, &client, &player, &path);
  }
  return path;
}

void onPlayer(const Value* player, void* userData) {
  auto* request = static_cast<ClientRequest*>(userData);
  Run& run = *request->run;
  Value path = makePlayerPath(request->client, *player);
  if (path.isNone()) {
    run.group->leave();
    return;
  }
  run.getInfo(&path, nullptr, run.queue, onInfo, request);
}

void onClients(const Value* clients, void* userData) {
  auto* run = static_cast<Run*>(userData);
  const List* list = clients->list();
  if (list == nullptr) std::exit(1);
  if (run->group != nullptr) return;  // the list is taken only once

  std::size_t count = std::min(list->size(), clientLimit);
  run->group = new PendingGroup(run->queue);
  // Reserved up front: requests hand out their own addresses.
  run->requests.reserve(count);
  for (std::size_t i = 0; i < count; ++i) run->requests.push_back({run, (*list)[i], i});
  for (ClientRequest& request : run->requests) {
    run->group->enter();
    run->getPlayer(&request.client, nullptr, run->queue, onPlayer, &request);
  }
  run->group->notify([run] { writeAndExit(onePerPlayer(std::move(run->results))); });
}

// At the deadline the clients that have answered are written and those
// still silent are left out, so that one frozen player cannot cost the
// others their records. Without a client list there is nothing to write.
void armDeadline(Run* run) {
  post(
      run->queue,
      [run] {
        if (run->group == nullptr) std::exit(1);
        writeAndExit(onePerPlayer(std::move(run->results)));
      },
      budget::answersDueMs);
}

template <typename Function>
Function lookUp(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void runSnapshot(const std::string& servicePath) {
  // Global symbols, so that the lookups below find the service's functions
  // in the default namespace. A failed load shows up as missing functions.
  dlopen(servicePath.c_str(), RTLD_NOW | RTLD_GLOBAL);

  auto* run = new Run{};
  run->getClients = lookUp<TwGetClients>(TW_GET_CLIENTS);
  run->getPlayer = lookUp<TwGetPlayerForClient>(TW_GET_PLAYER_FOR_CLIENT);
  run->getInfo = lookUp<TwGetInfoForPlayer>(TW_GET_INFO_FOR_PLAYER);
  if (!run->getClients || !run->getPlayer || !run->getInfo) std::exit(1);

  run->queue = g_main_context_default();
  armDeadline(run);
  run->getClients(run->queue, onClients, run);

  GMainLoop* loop = g_main_loop_new(run->queue, FALSE);
  g_main_loop_run(loop);
  std::exit(1);  // the loop is never quit; the handlers end the process
}

}  // namespace tunewhisk
