#include "core/emit.h"

#include <string>

#include "platform/system/platform.h"

namespace gp {

void emit(Platform& platform, const nlohmann::json& event) {
  std::string text;
  try {
    text = event.dump();
  } catch (const nlohmann::json::exception&) {
    return;  // e.g. a string that is not valid UTF-8
  }
  text += '\n';
  platform.writeOutput(text);
}

}  // namespace gp
