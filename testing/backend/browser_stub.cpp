// Stands in for the system web browser in sign-in tests: given an address (as xdg-open is), it
// asks for it without following the redirect the answer gives, then visits the redirect's
// target as a browser tab would ("Sec-Fetch-Dest: document"). Given a second argument, it
// writes the page that visit showed to that file once it is whole (an answer that never came
// writes none). Exit status 0 when both were answered, 1 when either was not or the first gave
// no redirect, 2 without an address.
#include <curl/curl.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

size_t keep(char* data, size_t size, size_t count, void* page) {
  static_cast<std::string*>(page)->append(data, size * count);
  return size * count;
}

// One GET; the redirect target of its answer in `location` (empty without one), its body in
// `page`.
bool get(const std::string& url, const char* header, std::string* location, std::string* page) {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return false;
  curl_slist* headers = header != nullptr ? curl_slist_append(nullptr, header) : nullptr;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, page);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  if (headers != nullptr) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  const bool answered = curl_easy_perform(curl) == CURLE_OK;
  if (answered && location != nullptr) {
    char* target = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &target);
    *location = target != nullptr ? target : "";
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return answered;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <address>\n", argv[0]);
    return 2;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::string location;
  std::string first;
  std::string page;
  const bool ok = get(argv[1], nullptr, &location, &first) && !location.empty() &&
                  get(location, "Sec-Fetch-Dest: document", nullptr, &page);
  curl_global_cleanup();
  if (ok && argc > 2) {
    // Whole under its name at once: a reader never sees a part of it.
    const std::string part = std::string(argv[2]) + ".part";
    std::ofstream(part, std::ios::binary) << page;
    std::rename(part.c_str(), argv[2]);
  }
  return ok ? 0 : 1;
}
