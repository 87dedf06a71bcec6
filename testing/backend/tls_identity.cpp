/*
 * Builds a handful of server certificates in memory, one for a client to accept and the others
 * each with a reason to be refused. make() issues two authorities, has them sign the leaves (one
 * leaf signs itself) and wraps each leaf in its own SSL_CTX; only the first authority's
 * certificate is handed out as PEM. tls_identity() runs this once and keeps the result for the
 * whole process. A failing step throws out of that call, and the next call starts afresh.
 */
#include "tls_identity.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace test_backend {

namespace {

// Plain pointers with no destructor: copies share them, so each pair is freed just once, by
// release() or by the server_context() that takes it over.
struct Issued {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};

// Does not return. OpenSSL's error queue belongs to the thread, so it is emptied here lest a later
// TLS call report this old error.
void fail(const char* what) {
  ERR_clear_error();
  throw std::runtime_error(std::string("test backend certificate: ") + what);
}

// The context names issuer and subject because values such as "hash" and "keyid:always" are worked
// out from those two certificates. X509_add_ext stores a copy, so the extension made here is
// freed.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr || X509_add_ext(cert, ext, -1) != 1) fail("extension");
  X509_EXTENSION_free(ext);
}

// A certificate named `common_name`, signed by `issuer` (itself when none is given): an
// authority when it has no alternative names, else a server's. Valid from an hour ago for 30
// days, or, when `expired`, for a day that ended yesterday.
Issued issue(const char* common_name, const Issued* issuer, const char* alt_names, long serial,
             bool expired = false) {
  Issued out;
  out.key = EVP_EC_gen("P-256");
  out.cert = X509_new();
  if (out.key == nullptr || out.cert == nullptr) fail("key");
  // Versions count from zero: 2 means X.509 v3, the one that may carry extensions.
  X509_set_version(out.cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(out.cert), serial);
  X509_gmtime_adj(X509_getm_notBefore(out.cert), expired ? -2L * 24 * 3600 : -3600);
  X509_gmtime_adj(X509_getm_notAfter(out.cert), expired ? -24L * 3600 : 30L * 24 * 3600);
  X509_set_pubkey(out.cert, out.key);
  X509_NAME* name = X509_get_subject_name(out.cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Orvane tests"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  // A certificate that signs itself takes its issuer name from its own subject, so the subject has
  // to be filled in before this.
  X509* signer = issuer != nullptr ? issuer->cert : out.cert;
  X509_set_issuer_name(out.cert, X509_get_subject_name(signer));
  // Hashes the public key, so the key must already be set. It also comes before the authority key
  // identifier below, which for a self-signed leaf is read from this same certificate.
  add_extension(out.cert, signer, NID_subject_key_identifier, "hash");
  if (alt_names == nullptr) {
    add_extension(out.cert, signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(out.cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add_extension(out.cert, signer, NID_authority_key_identifier, "keyid:always");
    add_extension(out.cert, signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(out.cert, signer, NID_key_usage, "critical,digitalSignature");
    add_extension(out.cert, signer, NID_ext_key_usage, "serverAuth");
    add_extension(out.cert, signer, NID_subject_alt_name, alt_names);
  }
  // Signed last, since the signature covers all the fields and extensions set above.
  if (X509_sign(out.cert, issuer != nullptr ? issuer->key : out.key, EVP_sha256()) == 0) fail("signature");
  return out;
}

void release(const Issued& issued) {
  X509_free(issued.cert);
  EVP_PKEY_free(issued.key);
}

// The context takes its own references to the leaf's key and certificate.
SSL_CTX* server_context(const Issued& leaf) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  // The certificate goes in before the key, so that OpenSSL checks the key against it.
  if (ctx == nullptr || SSL_CTX_use_certificate(ctx, leaf.cert) != 1 || SSL_CTX_use_PrivateKey(ctx, leaf.key) != 1) {
    fail("server context");
  }
  release(leaf);
  return ctx;
}

// The memory BIO owns the bytes `data` points to, so they are copied out before it is freed.
std::string pem_of(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return out;
}

TlsIdentity make() {
  const Issued authority = issue("Orvane test authority", nullptr, nullptr, 1);
  const Issued stranger = issue("Orvane unknown authority", nullptr, nullptr, 2);
  TlsIdentity id;
  id.authority_pem = pem_of(authority.cert);
  std::string right_names = "IP:127.0.0.1,IP:127.0.0.2,DNS:localhost";
  // Turns the list into entries: the first round cuts "feeds.test" at the comma and adds
  // ",DNS:feeds.test". The last name has no comma, so it is taken whole and `names` becomes empty,
  // which ends the loop.
  for (std::string_view names = TEST_NAMES; !names.empty();) {
    const std::size_t comma = names.find(',');
    right_names += ",DNS:" + std::string(names.substr(0, comma));
    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
  }
  id.right = server_context(issue("127.0.0.1", &authority, right_names.c_str(), 3));
  id.wrong_name = server_context(issue("wrong-name.example", &authority, "DNS:wrong-name.example", 4));
  id.untrusted = server_context(issue("127.0.0.1", &stranger, "IP:127.0.0.1,DNS:localhost", 5));
  id.expired = server_context(issue("127.0.0.1", &authority, "IP:127.0.0.1,DNS:localhost", 6, true));
  // No issuer, yet alternative names: it is signed by its own key but still marked as a server's
  // and not as an authority.
  id.self_signed = server_context(issue("127.0.0.1", nullptr, "IP:127.0.0.1,DNS:localhost", 7));
  // The authorities can go once the last leaf is signed; a leaf holds only the issuer's name and
  // signature.
  release(authority);
  release(stranger);
  return id;
}

}  // namespace

SSL_CTX* TlsIdentity::context(Certificate which) const {
  switch (which) {
    case Certificate::Right: return right;
    case Certificate::WrongName: return wrong_name;
    case Certificate::Untrusted: return untrusted;
    case Certificate::Expired: return expired;
    case Certificate::SelfSigned: return self_signed;
  }
  return right;
}

const TlsIdentity& tls_identity() {
  // Never deleted, so the contexts stay usable while other static objects are being destroyed.
  static const TlsIdentity* kept = new TlsIdentity(make());
  return *kept;
}

}  // namespace test_backend
