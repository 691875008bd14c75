// A scriptable stand-in for the now-playing service, for tests only.
//
// It reads tunewhisk-fake.json next to itself:
//   {"clients": <any value; absent = none>, "spawn": [argv...],
//    "clientsDelayMs": delay of the client list, "clientsNever": never answer}
// "spawn" runs a command (and waits for it) before answering, the way a
// library may start a helper process.
// A client object may carry "script", which the fake follows for that client:
//   "player"        the player delivered (default: an empty dictionary)
//   "playerDelayMs" delay of the player answer      "playerNever" never answer
//   "noPath"        the player path cannot be made
//   "info"          the now-playing info delivered (default: none)
//   "infoDelayMs"   delay of the info answer        "infoNever"   never answer
// Built twice more with one entry point left out (TW_FAKE_WITHOUT_INFO,
// TW_FAKE_WITHOUT_PATH).
#include <dlfcn.h>

#include <fstream>
#include <string>
#include <vector>

#include "script_value.h"
#include "tunewhisk/clock.h"
#include "tunewhisk/main_queue.h"
#include "tunewhisk/service.h"

using tunewhisk::secondsSince1970;
using tunewhisk::Value;

namespace {

std::string scriptPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&scriptPath), &info) == 0 || info.dli_fname == nullptr) {
    return "";
  }
  std::string self = info.dli_fname;
  auto slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/tunewhisk-fake.json";
}

void spawnHelper(const nlohmann::json& command) {
  std::vector<std::string> words;
  for (const auto& word : command) {
    if (word.is_string()) words.push_back(word.get<std::string>());
  }
  if (words.empty()) return;
  std::vector<gchar*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The whole script; none when there is none.
Value readScript() {
  std::ifstream file(scriptPath());
  nlohmann::json script = nlohmann::json::parse(file, nullptr, false);
  if (!script.is_object()) return Value();
  if (script.contains("spawn")) spawnHelper(script["spawn"]);
  return tunewhisk::valueFromJson(script, secondsSince1970());
}

// Delivers `value` on the queue after delayMs, or never.
void answer(GMainContext* queue, const Value& script, const char* delayKey, const char* neverKey, TwHandler handler,
            void* userData, Value value) {
  if (script[neverKey].number() != nullptr && *script[neverKey].number() != 0) return;
  double delay = script[delayKey].number() != nullptr ? *script[delayKey].number() : 0;
  tunewhisk::post(
      queue, [handler, userData, value = std::move(value)] { handler(&value, userData); },
      static_cast<guint>(delay > 0 ? delay : 0));
}

}  // namespace

extern "C" {

TW_EXPORT void MRMediaRemoteGetNowPlayingClients(GMainContext* queue, TwHandler handler, void* userData) {
  Value script = readScript();
  answer(queue, script, "clientsDelayMs", "clientsNever", handler, userData, script["clients"]);
}

TW_EXPORT void MRMediaRemoteGetNowPlayingPlayerForClient(const Value* client, const void*, GMainContext* queue,
                                                         TwHandler handler, void* userData) {
  const Value& script = (*client)["script"];
  Value player = script["player"];
  if (!script.dictionary() || !script.dictionary()->contains("player")) {
    player = Value(tunewhisk::Dictionary{});
  }
  answer(queue, script, "playerDelayMs", "playerNever", handler, userData, std::move(player));
}

#ifndef TW_FAKE_WITHOUT_PATH
TW_EXPORT void MRPlayerPathCreate(const Value*, const Value* client, const Value*, Value* path) {
  const Value& script = (*client)["script"];
  if (script["noPath"].number() != nullptr && *script["noPath"].number() != 0) {
    *path = Value();
    return;
  }
  *path = Value(tunewhisk::Dictionary{{"script", script}});
}
#endif

#ifndef TW_FAKE_WITHOUT_INFO
TW_EXPORT void MRMediaRemoteGetNowPlayingInfoForPlayer(const Value* playerPath, const void*, GMainContext* queue,
                                                       TwHandler handler, void* userData) {
  const Value& script = (*playerPath)["script"];
  answer(queue, script, "infoDelayMs", "infoNever", handler, userData, script["info"]);
}
#endif

}  // extern "C"
