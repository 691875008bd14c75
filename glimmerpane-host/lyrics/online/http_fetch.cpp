#include "lyrics/online/http_fetch.h"

#include <libsoup/soup.h>

namespace gp::host {

namespace {

constexpr gsize kReadChunk = 64 * 1024;

// Words for the user about a failed exchange: the kinds the back-off treats alike, told apart.
std::string describeError(const GError* error) {
  if (error->domain == G_RESOLVER_ERROR) return std::string("the name was not found: ") + error->message;
  if (error->domain == G_TLS_ERROR) return std::string("TLS failed: ") + error->message;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return "no answer in time";
  return error->message;
}

}  // namespace

struct HttpFetcher::Request {
  HttpFetcher* owner = nullptr;  // none once the fetcher is gone: then nothing is reported
  Done done;
  SoupMessage* message = nullptr;
  GInputStream* body = nullptr;
  GCancellable* cancellable = g_cancellable_new();
  guint limitTimer = 0;
  HttpOutcome outcome;
  bool cancelled = false;  // by cancel(): an error of our own

  ~Request() {
    if (limitTimer) g_source_remove(limitTimer);
    g_clear_object(&body);
    g_clear_object(&message);
    g_object_unref(cancellable);
  }

  static void onSent(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Request*>(data);
    GError* error = nullptr;
    self->body = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    if (!self->body) {
      self->fail(error);
      g_error_free(error);
      return self->finish();
    }
    self->outcome.status = static_cast<int>(soup_message_get_status(self->message));
    goffset declared = soup_message_headers_get_content_length(soup_message_get_response_headers(self->message));
    if (declared > static_cast<goffset>(kMaxAnswerBytes)) return self->tooLarge();
    self->readMore();
  }

  void readMore() { g_input_stream_read_bytes_async(body, kReadChunk, G_PRIORITY_DEFAULT, cancellable, onRead, this); }

  static void onRead(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Request*>(data);
    GError* error = nullptr;
    GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (!chunk) {
      self->fail(error);
      g_error_free(error);
      return self->close();
    }
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
    if (size == 0) {
      g_bytes_unref(chunk);
      return self->close();
    }
    bool fits = self->outcome.body.size() + size <= kMaxAnswerBytes;
    if (fits) self->outcome.body.append(bytes, size);
    g_bytes_unref(chunk);
    if (!fits) return self->tooLarge();
    self->readMore();
  }

  void tooLarge() {
    outcome.error = "the answer is larger than 1 MB";
    outcome.body.clear();
    // Cancelled first, so that closing drops the connection instead of reading the rest.
    g_cancellable_cancel(cancellable);
    close();
  }

  void fail(const GError* error) {
    if (!outcome.error.empty()) return;
    outcome.body.clear();
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      outcome.error = cancelled ? "cancelled" : "no whole answer within 10 s";
    } else {
      outcome.error = describeError(error);
    }
  }

  // Closes the body asynchronously: a synchronous close (as dropping the stream would do) reads
  // the rest of the answer and could block the main loop.
  void close() {
    if (!outcome.error.empty()) g_cancellable_cancel(cancellable);
    g_input_stream_close_async(body, G_PRIORITY_DEFAULT, cancellable, onClosed, this);
  }

  static void onClosed(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Request*>(data);
    g_input_stream_close_finish(G_INPUT_STREAM(source), result, nullptr);
    self->finish();
  }

  void finish() {
    if (limitTimer) g_source_remove(limitTimer);
    limitTimer = 0;
    if (!outcome.error.empty()) outcome.status = 0;
    HttpFetcher* fetcher = owner;
    Done report = std::move(done);
    HttpOutcome result = std::move(outcome);
    if (fetcher) fetcher->request_ = nullptr;
    delete this;
    if (fetcher && report) report(std::move(result));
  }
};

HttpFetcher::HttpFetcher(const std::string& userAgent) {
  // The session's own timeout bounds connecting and each wait for bytes; the whole request has
  // its own limit below. Proxies follow the desktop's settings.
  session_ = soup_session_new_with_options("timeout", kConnectLimitS, "user-agent", userAgent.c_str(), nullptr);
}

HttpFetcher::~HttpFetcher() {
  if (request_) {
    request_->owner = nullptr;
    request_->cancelled = true;
    g_cancellable_cancel(request_->cancellable);
  }
  g_object_unref(session_);
}

bool HttpFetcher::fetch(const std::string& url, Done done) {
  if (request_) return false;
  auto* request = new Request;
  request->owner = this;
  request->done = std::move(done);
  request->message = soup_message_new("GET", url.c_str());
  request_ = request;
  if (!request->message) {
    // Reported from the main loop like every other outcome.
    request->outcome.error = "not a valid address";
    g_idle_add(
        [](gpointer data) -> gboolean {
          static_cast<Request*>(data)->finish();
          return G_SOURCE_REMOVE;
        },
        request);
    return true;
  }
  request->limitTimer = g_timeout_add(
      kRequestLimitMs,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<Request*>(data);
        self->limitTimer = 0;
        g_cancellable_cancel(self->cancellable);
        return G_SOURCE_REMOVE;
      },
      request);
  soup_session_send_async(session_, request->message, G_PRIORITY_DEFAULT, request->cancellable, Request::onSent,
                          request);
  return true;
}

void HttpFetcher::cancel() {
  if (!request_) return;
  request_->cancelled = true;
  g_cancellable_cancel(request_->cancellable);
}

}  // namespace gp::host
