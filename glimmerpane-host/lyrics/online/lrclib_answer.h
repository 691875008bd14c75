#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gp::host {

// One HTTP exchange as it ended: a status and its body, or no usable answer and why.
struct HttpOutcome {
  int status = 0;     // 0 when no answer came
  std::string body;   // at most kMaxAnswerBytes
  std::string error;  // why there is no answer: cannot connect, timed out, too large...
};

// What a lyrics server said about one track.
struct OnlineAnswer {
  enum class Kind {
    Synced,        // timed LRC lyrics, in `lrc`
    Instrumental,  // the track has no words: it shows alone
    PlainOnly,     // lyrics without times, which cannot follow the song: as good as none
    NotFound,
    Failed,  // no usable answer (network, server error, malformed): asked again later
  };
  Kind kind = Kind::NotFound;
  std::string lrc;
  std::string reason;  // for Failed: why, in words for the user
};

// The answer of `/api/get`: one record, or 404.
OnlineAnswer readExactAnswer(const HttpOutcome& outcome);

// The answer of `/api/search`: an array of records; the one whose duration is closest to
// `durationS`, at most kSearchDurationSlackS away, with synced lyrics if any has them.
OnlineAnswer readSearchAnswer(const HttpOutcome& outcome, std::int64_t durationS);

// An answer larger than this is dropped unread.
inline constexpr std::size_t kMaxAnswerBytes = 1 << 20;
inline constexpr double kSearchDurationSlackS = 2;

}  // namespace gp::host
