// The system CAs are found through the hashed certificate folder, and through the bundle
// file when the folder has no hashed names or SSL_CERT_FILE names a file: in each case a
// certificate issued by a CA kept there verifies, and one whose CA is kept nowhere does not.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"
#include "web/system_ca_store.h"

namespace {

namespace fs = std::filesystem;

const std::string kKeys = WEB_TEST_CA_DIR;  // the test CA (ca.pem) and a server it issued

X509* read_certificate(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return nullptr;
  X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  return certificate;
}

// The name c_rehash gives a CA in a certificate folder.
std::string hashed_name(const std::string& ca_path) {
  X509* ca = read_certificate(ca_path);
  char name[16];
  std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(ca));
  X509_free(ca);
  return name;
}

// Builds a store the client's way under the given settings and checks the server's chain.
bool server_verifies(const std::string& cert_dir, const std::string& cert_file) {
  ::setenv("SSL_CERT_DIR", cert_dir.c_str(), 1);
  if (cert_file.empty()) {
    ::unsetenv("SSL_CERT_FILE");
  } else {
    ::setenv("SSL_CERT_FILE", cert_file.c_str(), 1);
  }
  X509_STORE* store = X509_STORE_new();
  web::http::add_system_ca_certificates(store);
  X509* server = read_certificate(kKeys + "/server.pem");
  X509_STORE_CTX* context = X509_STORE_CTX_new();
  X509_STORE_CTX_init(context, store, server, nullptr);
  const bool verified = X509_verify_cert(context) == 1;
  X509_STORE_CTX_free(context);
  X509_free(server);
  X509_STORE_free(store);
  ::unsetenv("SSL_CERT_DIR");
  ::unsetenv("SSL_CERT_FILE");
  return verified;
}

class SystemCaStore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kKeys.empty()) GTEST_SKIP() << "built without a test CA";
    ASSERT_TRUE(hashed.ok() && plain.ok() && other.ok());
    fs::copy_file(kKeys + "/ca.pem", hashed.file(hashed_name(kKeys + "/ca.pem")));
    fs::copy_file(kKeys + "/ca.pem", plain.file("ca.pem"));
    // A bundle and a hashed folder that hold some other CA only: the server's own
    // certificate, which issued nothing.
    fs::copy_file(kKeys + "/server.pem", other.file("bundle.pem"));
    fs::copy_file(kKeys + "/server.pem", other.file(hashed_name(kKeys + "/server.pem")));
  }
  testsupport::TempFolder hashed{"ca-hashed"};
  testsupport::TempFolder plain{"ca-plain"};
  testsupport::TempFolder other{"ca-other"};
};

TEST_F(SystemCaStore, AHashedFolderIsEnoughWithoutTheBundle) {
  EXPECT_TRUE(server_verifies(hashed.path().string(), {}));
}

TEST_F(SystemCaStore, TheBundleIsReadWhenTheFolderHasNoHashedNames) {
  EXPECT_TRUE(server_verifies(plain.path().string(), plain.file("ca.pem")));
}

TEST_F(SystemCaStore, ANamedBundleIsReadBesideAUsableFolder) {
  EXPECT_TRUE(server_verifies(other.path().string(), plain.file("ca.pem")));
}

TEST_F(SystemCaStore, ACaKeptNowhereIsNotTrusted) {
  EXPECT_FALSE(server_verifies(other.path().string(), other.file("bundle.pem")));
  EXPECT_FALSE(server_verifies(plain.path().string(), other.file("bundle.pem")));
}

TEST(HashedCertificateFolder, OnlySubjectHashNamesCount) {
  testsupport::TempFolder folder{"ca-names"};
  ASSERT_TRUE(folder.ok());
  EXPECT_FALSE(web::http::has_hashed_certificates(folder.path().string()));
  EXPECT_FALSE(web::http::has_hashed_certificates(folder.file("missing")));
  for (const char* name : {"ca.pem", "1a2b3c4d.pem", "1a2b3c4g.0", "1a2b3c4d.", "1a2b3c4d0"}) {
    std::fclose(std::fopen(folder.file(name).c_str(), "w"));
  }
  EXPECT_FALSE(web::http::has_hashed_certificates(folder.path().string()));
  std::fclose(std::fopen(folder.file("1a2b3c4d.1").c_str(), "w"));
  EXPECT_TRUE(web::http::has_hashed_certificates(folder.path().string()));
}

}  // namespace
