// The trust list: read from the shipped file once, and the same list for Qt's sockets.
#include <gtest/gtest.h>
#include <tests_require.h>

#include <QSslCertificate>
#include <QSslSocket>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cloud/http/http_trust.h"
#include "system/paths.h"
#include "tests/cloud/cloud_test_support.h"

namespace {

// Checks that the trust list comes from the shipped PEM file and that a Qt socket set up with it
// accepts or refuses the gateway by its certificate. Both tests take their configuration from
// _context(): the first compares its authorities with those parsed from the file, the second uses
// it in real handshakes on the gateway's TLS port.
class HttpTrust : public cloud_testing::AloneGatewayTest {};

TEST_F(HttpTrust, ComesFromTheShippedList) {
  const std::filesystem::path shipped = paths::resource_path("cacert.pem");
  ASSERT_TRUE(std::filesystem::exists(shipped)) << "the build makes it";
  EXPECT_EQ(cloud::http::trust_source(), shipped.string());
  std::ifstream in(shipped);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto listed = QSslCertificate::fromData(QByteArray::fromStdString(text), QSsl::Pem);
  // A floor on the parsed list. fromData gives an empty list for text it can't read, and the size
  // comparison below would then say little about the file.
  EXPECT_GT(listed.size(), 100);
  const QSslConfiguration config = cloud::http::_context();
  EXPECT_EQ(config.peerVerifyMode(), QSslSocket::VerifyPeer);
  // The shipped list and the test backend's authority, nothing of the system's besides.
  const auto trusted = config.caCertificates();
  EXPECT_EQ(trusted.size(), listed.size() + 1);
  EXPECT_TRUE(trusted.contains(QSslCertificate(QByteArray::fromStdString(test_backend::Gateway::authority_pem()))));
}

TEST_F(HttpTrust, QtSocketsVerifyTheServerAgainstIt) {
  TESTS_REQUIRE(QSslSocket::supportsSsl(), "TLS backend of Qt");
  struct Case {
    test_backend::Certificate certificate;
    bool encrypted;
  };
  // The socket connects by address, so the Right certificate has to be valid for 127.0.0.1.
  for (const Case& c : {Case{test_backend::Certificate::Right, true}, Case{test_backend::Certificate::WrongName, false},
                        Case{test_backend::Certificate::Untrusted, false}}) {
    SCOPED_TRACE(static_cast<int>(c.certificate));
    gateway().set_certificate(c.certificate);
    QSslSocket socket;
    socket.setSslConfiguration(cloud::http::_context());
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), static_cast<quint16>(gateway().tls_port()));
    EXPECT_EQ(socket.waitForEncrypted(5000), c.encrypted) << socket.errorString().toStdString();
    socket.abort();
  }
}

}  // namespace
