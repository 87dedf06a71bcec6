#include "cloud/http/http_trust.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslSocket>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "cloud/cloud_error.h"
#include "system/diagnostics.h"
#include "system/paths.h"
#include "system/worker_threads.h"

namespace cloud::http {

namespace {

constexpr std::string_view SHIPPED_LIST = "cacert.pem";
constexpr std::string_view SYSTEM_STORE = "the system store";

// Adds every certificate of a PEM text; the count added. A worker whose owner is going stops
// between two certificates and sets `stopped`: parsing the whole list takes a second or more
// in a sanitized build on a busy machine, longer than a quitting owner waits.
int add_pem(X509_STORE* store, std::string_view pem, bool* stopped = nullptr) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (bio == nullptr) return 0;
  int added = 0;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, cert) == 1) ++added;
    X509_free(cert);
    if (stopped != nullptr && workers::stop_requested()) {
      *stopped = true;
      break;
    }
  }
  BIO_free(bio);
  // The read that found no further certificate left its complaint on this thread's queue.
  ERR_clear_error();
  return added;
}

struct Trust {
  X509_STORE* store = nullptr;
  std::string source;
  // The PEM text the list was read from (empty for the system store), for Qt's list.
  std::string pem;
  std::mutex qt_mutex;
  std::string extra;  // added by trust_extra
  bool qt_built = false;
  QList<QSslCertificate> qt_list;

  // Set when the reading was given up halfway: the list is then read again by the next caller.
  bool stopped = false;

  Trust() {
    store = X509_STORE_new();
    const std::string path = paths::resource_path(SHIPPED_LIST).string();
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (add_pem(store, text, &stopped) > 0 || stopped) {
      source = path;
      pem = std::move(text);
      return;
    }
    // An unreadable or empty list: the system's authorities instead.
    X509_STORE_free(store);
    store = X509_STORE_new();
    X509_STORE_set_default_paths(store);
    source = std::string(SYSTEM_STORE);
    diagnostics::logger("velora.cloud").warning("no certificate list at " + path + "; trusting the system store");
  }
};

Trust& trust() {
  static std::mutex reading;
  static Trust* kept = nullptr;  // lives to the end: connections may still run at exit
  std::lock_guard lock(reading);
  if (kept == nullptr) {
    auto made = std::make_unique<Trust>();
    if (made->stopped) {
      X509_STORE_free(made->store);
      // The caller's own call is being stopped anyway: it ends as a connection that failed.
      throw CloudError("Can't reach the server");
    }
    kept = made.release();
  }
  return *kept;
}

CURLcode share_store(CURL* /*handle*/, void* ssl_ctx, void* store) {
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), static_cast<X509_STORE*>(store));
  return CURLE_OK;
}

}  // namespace

void use_trust(CURL* handle, X509_STORE* store) {
  if (store == nullptr) store = trust().store;
  // No list file for curl to read on every connection: the store is handed in instead.
  curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &share_store);
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, store);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
}

QSslConfiguration _context() {
  Trust& t = trust();
  QList<QSslCertificate> list;
  {
    std::lock_guard lock(t.qt_mutex);
    if (!t.qt_built) {
      t.qt_list = t.source == SYSTEM_STORE ? QSslConfiguration::systemCaCertificates()
                                           : QSslCertificate::fromData(QByteArray::fromStdString(t.pem), QSsl::Pem);
      t.qt_list += QSslCertificate::fromData(QByteArray::fromStdString(t.extra), QSsl::Pem);
      t.qt_built = true;
    }
    list = t.qt_list;
  }
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setPeerVerifyMode(QSslSocket::VerifyPeer);
  // Setting the list also stops Qt from loading the system's authorities on demand.
  config.setCaCertificates(list);
  return config;
}

bool trust_extra(std::string_view pem) {
  Trust& t = trust();
  if (add_pem(t.store, pem) == 0) return false;
  std::lock_guard lock(t.qt_mutex);
  t.extra.append(pem).append("\n");
  t.qt_built = false;
  return true;
}

std::string trust_source() { return trust().source; }

}  // namespace cloud::http
