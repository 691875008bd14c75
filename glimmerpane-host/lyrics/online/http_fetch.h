#pragma once
#include <functional>
#include <string>

#include "lyrics/online/lrclib_answer.h"

typedef struct _SoupSession SoupSession;

namespace gp::host {

// HTTP GETs on the GLib main loop with libsoup (TLS through glib-networking), one at a time. A
// connection has kConnectLimitS, every wait for bytes as long, and a whole request
// kRequestLimitMs; an answer over kMaxAnswerBytes is dropped as soon as it is seen to be.
class HttpFetcher {
 public:
  using Done = std::function<void(HttpOutcome)>;

  explicit HttpFetcher(const std::string& userAgent);
  // Cancels a running request; its `done` is not called.
  ~HttpFetcher();
  HttpFetcher(const HttpFetcher&) = delete;
  HttpFetcher& operator=(const HttpFetcher&) = delete;

  // Starts a GET of `url`; `done` is called once, from the main loop, never from within fetch().
  // False (and no call) while another request runs.
  bool fetch(const std::string& url, Done done);
  // Ends the running request at once; its `done` is called with an error.
  void cancel();
  bool busy() const { return request_ != nullptr; }

  struct Request;  // one GET and its body; its callbacks free it

 private:
  SoupSession* session_ = nullptr;
  Request* request_ = nullptr;
};

inline constexpr unsigned kConnectLimitS = 5;
inline constexpr unsigned kRequestLimitMs = 10000;

}  // namespace gp::host
