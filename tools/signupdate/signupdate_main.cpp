// sign-update --new-key <key file>: makes a signing key, kept only in that new file (mode
//     0600), and prints the public key for the program's "Update Key" setting.
// sign-update <payload> <key file> <update file>: writes the signed update file and prints
//     the public key it opens under.

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tools/assets/asset_file.h"
#include "tools/signupdate/update_signing.h"

namespace {

constexpr const char* kUsage =
    "usage: sign-update --new-key <key file>\n"
    "       sign-update <payload> <key file> <update file>\n";

// An empty file counts as success and leaves `bytes` empty, so a caller that needs content must
// test for that itself, as sign() does for the payload.
bool readAll(const char* file, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The file is created before the key, so a path that is already taken ends the call before any
// secret exists. The public key is printed only once the secret has been written, synced and
// closed.
int makeKey(const char* keyFile) {
    // A new file only: an existing key is never overwritten, and no one else may read it.
    const int fd = ::open(keyFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "sign-update: cannot make %s: %s\n", keyFile, std::strerror(errno));
        return 1;
    }
    signing::SecretKey key = signing::newSecretKey();
    std::string text = signing::secretKeyText(key);
    // A short write counts as a failure too: 128 digits and the line end make 129 bytes, and any
    // other result fails. The close stands apart from this chain so that the descriptor is
    // released even when the write fails.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // This has to come before the wipes below, because the public half is derived from the secret
    // bytes.
    const std::string publicKey = signing::publicKeyHex(key);
    sodium_memzero(text.data(), text.size());
    sodium_memzero(key.data(), key.size());
    // The partial file is removed here; left in place, it would make O_EXCL refuse the next
    // attempt at the same path.
    if (!written || !closed) {
        std::fprintf(stderr, "sign-update: cannot write %s\n", keyFile);
        ::unlink(keyFile);
        return 1;
    }
    std::printf("%s\n", publicKey.c_str());
    return 0;
}

int sign(const char* payloadFile, const char* keyFile, const char* updateFile) {
    std::vector<std::uint8_t> payload;
    if (!readAll(payloadFile, payload)) {
        std::fprintf(stderr, "sign-update: cannot read %s\n", payloadFile);
        return 1;
    }
    if (payload.empty()) {
        std::fprintf(stderr, "sign-update: %s is empty; the program starts no empty update\n", payloadFile);
        return 1;
    }
    std::vector<std::uint8_t> keyText;
    if (!readAll(keyFile, keyText)) {
        std::fprintf(stderr, "sign-update: cannot read %s\n", keyFile);
        return 1;
    }
    std::optional<signing::SecretKey> key =
        signing::parseSecretKey(std::string_view(reinterpret_cast<const char*>(keyText.data()), keyText.size()));
    // The parsed key is a separate array, so the text can be wiped now. Doing it before the test
    // below clears it on the failure path as well.
    sodium_memzero(keyText.data(), keyText.size());
    if (!key) {
        std::fprintf(stderr, "sign-update: %s holds no signing key (128 hexadecimal digits)\n", keyFile);
        return 1;
    }
    const std::vector<std::uint8_t> update = signing::signUpdate(payload, *key);
    const std::string publicKey = signing::publicKeyHex(*key);
    // Both uses of the key are over, so it is wiped before the file is written and neither outcome
    // of the write leaves it in this object.
    sodium_memzero(key->data(), key->size());
    // An empty update means that signing failed, since a signed one holds at least the 64
    // signature bytes; both failures share this message.
    if (update.empty() || !assets::writeFileAtomically(updateFile, update)) {
        std::fprintf(stderr, "sign-update: cannot write %s\n", updateFile);
        return 1;
    }
    std::printf("%s\n", publicKey.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--new-key") return makeKey(argv[2]);
    // A first argument that starts with a dash is taken for a mistyped option and gets the usage
    // text; a payload with such a name can be given as ./-name.
    if (argc == 4 && argv[1][0] != '-') return sign(argv[1], argv[2], argv[3]);
    std::fputs(kUsage, stderr);
    return 2;
}
