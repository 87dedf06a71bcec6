// Test tooling: the manifest the codesign stand-in (bin/codesign) checks a bundle against, its
// "signature": the identifier, the team (none for an unsigned-by-a-team bundle), then every path
// below the bundle, sorted bytewise, with its kind, permission bits in octal and SHA-256 (a
// link's of its target text, a folder's "-"). Links are never followed.
#pragma once

#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace self_update_testing {

inline std::string sha256_hex(const std::string& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &length, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", md[i]);
    hex += two;
  }
  return hex;
}

inline const char* MANIFEST_PATH = "Contents/_CodeSignature/CodeResources";

// The manifest of the tree at `app` as it stands now.
inline std::string bundle_manifest(const std::filesystem::path& app, const std::string& identifier,
                                   const std::optional<std::string>& team) {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  for (fs::recursive_directory_iterator it(app), end; it != end; ++it) {
    const std::string path = it->path().lexically_relative(app).generic_string();
    if (path != "Contents/_CodeSignature" && path != MANIFEST_PATH) paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end());
  std::string text = "identifier\t" + identifier + "\n";
  if (team) text += "team\t" + *team + "\n";
  for (const std::string& path : paths) {
    struct stat st {};
    if (::lstat((app / path).c_str(), &st) != 0) throw std::runtime_error("lstat failed");
    char mode[16];
    std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(st.st_mode & 07777));
    std::string kind = "other", digest = "-";
    if (S_ISLNK(st.st_mode)) {
      kind = "link";
      digest = sha256_hex(fs::read_symlink(app / path).native());
    } else if (S_ISDIR(st.st_mode)) {
      kind = "folder";
    } else if (S_ISREG(st.st_mode)) {
      kind = "file";
      std::ifstream in(app / path, std::ios::binary);
      digest = sha256_hex(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    text += path + "\t" + kind + "\t" + mode + "\t" + digest + "\n";
  }
  return text;
}

// Signs the bundle at `app` as it stands now.
inline void sign_bundle(const std::filesystem::path& app, const std::string& identifier,
                        const std::optional<std::string>& team) {
  const std::string manifest = bundle_manifest(app, identifier, team);
  std::filesystem::create_directories(app / "Contents/_CodeSignature");
  std::ofstream(app / MANIFEST_PATH, std::ios::binary | std::ios::trunc) << manifest;
}

}  // namespace self_update_testing
