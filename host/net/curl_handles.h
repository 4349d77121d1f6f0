#pragma once
// Owners of libcurl's C handles. Every network call makes its own easy handle
// (a new client per call); nothing is pooled between calls.
#include <curl/curl.h>

#include <memory>
#include <string>

namespace zsw::net {

struct CurlEasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

// A new easy handle (libcurl's global state is set up on first use); null when
// libcurl cannot make one.
CurlEasy make_curl_easy();

// A header list handed to CURLOPT_HTTPHEADER; it must outlive the transfer.
class CurlSlist {
 public:
  CurlSlist() = default;
  CurlSlist(const CurlSlist&) = delete;
  CurlSlist& operator=(const CurlSlist&) = delete;
  CurlSlist(CurlSlist&& o) noexcept : head_(o.head_) { o.head_ = nullptr; }
  CurlSlist& operator=(CurlSlist&& o) noexcept {
    std::swap(head_, o.head_);
    return *this;
  }
  ~CurlSlist() { curl_slist_free_all(head_); }

  // False when libcurl is out of memory.
  bool append(const std::string& line) {
    curl_slist* next = curl_slist_append(head_, line.c_str());
    if (!next) return false;
    head_ = next;
    return true;
  }
  curl_slist* get() const { return head_; }

 private:
  curl_slist* head_ = nullptr;
};

// libcurl's text for a result code, preferring the detailed error buffer.
std::string curl_error_text(CURLcode code, const char* error_buffer);

}  // namespace zsw::net
