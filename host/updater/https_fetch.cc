/*
 * Runs one blocking GET on a curl handle that lives for a single call. https_get sets up the
 * handle and a Transfer on its own stack, and curl_easy_perform hands each piece of the body to
 * on_body. on_body can only stop the transfer by a short return, so it leaves its reason in the
 * Transfer. https_get reads that reason before curl's own code, which would say no more than that
 * a write failed.
 */
#include "updater/https_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "context/constants.h"

namespace sorvane {
namespace {

// Fetches may start on several threads; call_once makes the others wait until the first has
// finished the global set-up.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What on_body gets as its user pointer. The three pointers are borrowed from https_get's locals
// and arguments, which outlive the transfer; body is moved out into the response at the end.
struct Transfer {
  CURL* curl = nullptr;
  const FetchRequest* request = nullptr;
  const ChunkFn* on_chunk = nullptr;
  std::string body{};
  long refused_status = 0;  // the write stopped on a non-success answer
  bool too_large = false;
};

long status_of(CURL* curl) {
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// Returning fewer bytes than were handed over makes libcurl end the transfer, which is how both
// refusals below work.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t length = size * count;
  // Redirects are followed before any body arrives, so this is the final answer.
  long status = status_of(t->curl);
  if (status < 200 || status > 299) {
    t->refused_status = status;
    return 0;
  }
  uint64_t cap = t->request->limits.max_bytes;
  // Tested before the append, so the body never grows past the cap. With a cap of 10 and 8 bytes
  // held, a chunk of 2 is kept, while a chunk of 3 would make 11 and is refused. A cap of 0 means
  // none.
  if (cap != 0 && t->body.size() + length > cap) {
    t->too_large = true;
    return 0;
  }
  if (*t->on_chunk) {
    curl_off_t announced = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    std::optional<uint64_t> total;
    // libcurl reports -1 for an unknown length, which becomes an empty total; an announced 0 stays
    // 0.
    if (announced >= 0) total = static_cast<uint64_t>(announced);
    (*t->on_chunk)(length, total);
  }
  t->body.append(data, length);
  return length;
}

// A connection that takes too long is kTimeout, not kConnect: libcurl gives the same code for the
// connect, low-speed and total limits.
FetchError::Kind kind_of(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_PROXY:
      return FetchError::Kind::kConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return FetchError::Kind::kTimeout;
    default:
      return FetchError::Kind::kOther;
  }
}

// The first of the desktop's proxies that libcurl speaks; none when the
// first usable answer is "direct://" or there is none.
std::optional<std::string> proxy_to_use(const std::vector<std::string>& proxies) {
  for (const std::string& p : proxies) {
    if (p.starts_with("direct://")) return std::nullopt;
    if (p.starts_with("socks://")) return "socks5://" + p.substr(8);
    // An entry with none of these prefixes is passed over and the next one is tried.
    for (std::string_view scheme : {"http://", "https://", "socks4://", "socks4a://", "socks5://", "socks5h://"}) {
      if (p.starts_with(scheme)) return p;
    }
  }
  return std::nullopt;
}

}  // namespace

std::variant<FetchResponse, FetchError> https_get(const FetchRequest& request, const ChunkFn& on_chunk) {
  init_curl_once();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return FetchError{FetchError::Kind::kOther, 0, "cannot start an HTTP request"};
  Transfer t{curl.get(), &request, &on_chunk};
  std::string accept = "Accept: " + request.accept;
  std::string agent = std::string(kProductName) + "/" + std::string(kAppVersion);
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(curl_slist_append(nullptr, accept.c_str()),
                                                                      curl_slist_free_all);
  // libcurl keeps pointers to this buffer, the header list and t rather than copies, so they must
  // stay in scope during the transfer. The buffer starts empty so that the end can tell whether
  // libcurl wrote a text.
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  // Needed besides the line above, since libcurl by default also follows redirects to plain http.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // Keeps libcurl from using signals for its time-outs, which a program with several threads must
  // not allow.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, request.limits.connect_timeout_s);
  // A limit of 0 would switch the low-speed check off, hence at least 1.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, std::max(request.limits.min_bytes_per_s, 1L));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, request.limits.low_speed_time_s);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, request.limits.total_timeout_s);
  if (request.limits.max_bytes != 0) {
    // Ends the request early when the announced length is already over the cap; on_body's count
    // covers answers that announce none.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.limits.max_bytes));
  }
  if (!request.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, request.ca_file.c_str());
  std::optional<std::string> proxy = proxy_to_use(request.proxies);
  if (proxy) curl_easy_setopt(c, CURLOPT_PROXY, proxy->c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);

  CURLcode code = curl_easy_perform(c);
  long status = status_of(c);
  // Two ways to see a refusal: a 404 with a page is stopped in on_body and leaves refused_status,
  // while a 404 without a body ends as CURLE_OK and shows only in the status.
  if (t.refused_status != 0 || (code == CURLE_OK && (status < 200 || status > 299))) {
    long refused = t.refused_status != 0 ? t.refused_status : status;
    return FetchError{FetchError::Kind::kStatus, refused, "status " + std::to_string(refused)};
  }
  if (t.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    return FetchError{FetchError::Kind::kOther, 0,
                      "the answer is larger than " + std::to_string(request.limits.max_bytes) + " bytes"};
  }
  if (code != CURLE_OK) {
    // The buffer's text is more specific than the general one for the code, but it can be empty.
    std::string text = error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(code));
    return FetchError{kind_of(code), 0, text};
  }
  return FetchResponse{status, std::move(t.body)};
}

}  // namespace sorvane
